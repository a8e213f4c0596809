/*
 * Checks which terminal program is chosen to run a command, and with which arguments. Dummy
 * scripts in a private folder, which is the whole PATH, decide what counts as installed. init()
 * makes that folder and clears TERMINAL; each row then installs its programs, may set TERMINAL,
 * and compares what terminalCommand() returns.
 */
#include "TestFiles.h"
#include "platform/Workspace.h"
#include "platform/linux/TerminalCommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestWorkspace : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_root;
    QString m_bin;

    // A failed QVERIFY returns from install() only: the row is marked as failed, but its caller
    // goes on.
    void install(const QString& name, const QByteArray& body = "exit 0\n")
    {
        QVERIFY(TestFiles::writeExecutable(m_bin + u'/' + name, "#!/bin/sh\n" + body));
    }

private slots:
    void init()
    {
        // m_root is shared by all rows, so each needs a folder of its own or it would find the
        // programs of earlier rows. The row "gnome" gets "bin-gnometerminalOrder".
        m_bin = m_root.path() + u"/bin-"_s + QString::fromLatin1(QTest::currentDataTag());
        m_bin += QString::fromLatin1(QTest::currentTestFunction());
        QVERIFY(QDir().mkpath(m_bin));
        // PATH is replaced, not extended, so terminals installed on the machine are not found.
        qputenv("PATH", QFile::encodeName(m_bin));
        qunsetenv("TERMINAL");
    }

    void terminalOrder_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("terminal");
        QTest::addColumn<QStringList>("command"); // program name, then its arguments

        // Listed from least to most preferred, so mid(0, n) drops the favourites: mid(0, 4) ends
        // with gnome-terminal, which must then win over konsole, xfce4-terminal and xterm.
        const QStringList all{
            u"xterm"_s,          u"xfce4-terminal"_s,      u"konsole"_s,
            u"gnome-terminal"_s, u"x-terminal-emulator"_s, u"xdg-terminal-exec"_s};
        QTest::newRow("$TERMINAL first") << (all + QStringList{u"foot"_s}) << u"foot"_s
                                         << QStringList{u"foot"_s, u"-e"_s, u"S"_s};
        // TERMINAL names a program that is not on the PATH, so the choice falls back to what is
        // installed.
        QTest::newRow("$TERMINAL missing")
            << QStringList{u"xterm"_s} << u"foot"_s << QStringList{u"xterm"_s, u"-e"_s, u"S"_s};
        QTest::newRow("xdg-terminal-exec")
            << all << u""_s << QStringList{u"xdg-terminal-exec"_s, u"S"_s};
        QTest::newRow("debian alternative")
            << all.mid(0, 5) << u""_s << QStringList{u"x-terminal-emulator"_s, u"-e"_s, u"S"_s};
        QTest::newRow("gnome") << all.mid(0, 4) << u""_s
                               << QStringList{u"gnome-terminal"_s, u"--"_s, u"S"_s};
        QTest::newRow("konsole") << all.mid(0, 3) << u""_s
                                 << QStringList{u"konsole"_s, u"-e"_s, u"S"_s};
        QTest::newRow("xfce") << all.mid(0, 2) << u""_s
                              << QStringList{u"xfce4-terminal"_s, u"-x"_s, u"S"_s};
        QTest::newRow("xterm") << all.mid(0, 1) << u""_s
                               << QStringList{u"xterm"_s, u"-e"_s, u"S"_s};
        QTest::newRow("none") << QStringList{} << u""_s << QStringList{};
    }

    void terminalOrder()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, terminal);
        QFETCH(QStringList, command);
        for (const QString& name : installed)
            install(name);
        if (!terminal.isEmpty())
            qputenv("TERMINAL", QFile::encodeName(terminal));
        // The expected program is its full path in this row's folder. The "none" row has no first
        // element to change, hence the check.
        if (!command.isEmpty())
            command.first() = m_bin + u'/' + command.first();

        QCOMPARE(terminalCommand(QStringLiteral("S")), command);
        if (command.isEmpty())
            QVERIFY(!Workspace::create()->openInTerminal(QStringLiteral("S")));
    }
};

QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_Workspace.moc"
