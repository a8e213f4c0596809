/*
 * Checks the autostart entry that a LoginItem writes, reads and removes, including whether its
 * Exec line really leads back to the program. Most tests give the item a temporary config folder
 * and look at the file it leaves there. For odd program paths the test copies its own executable
 * into such a folder and runs it with a special option; main() then writes the login item instead
 * of running the tests, and the parent reads the result. The exit code carries the success of
 * setEnabled() back.
 */
#include "platform/linux/LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Passed by execStartsTheProgramWherever() and recognised by main(); both must use the same text.
const char* enableIn = "--enable-login-item-in";

bool write(const QString& path, const QByteArray& text)
{
    // The autostart folder need not exist yet. If it cannot be made, opening the file fails and
    // false is returned.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class TestLoginItem : public QObject {
    Q_OBJECT

private slots:
    void followsTheUsersConfigFolder()
    {
        QTemporaryDir home;
        // The variable stays set for the rest of the run; the other tests pass their folder
        // explicitly and do not depend on it.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        QCOMPARE(LoginItem().path(), home.path() + u"/autostart/ramong.desktop"_s);
    }

    void onAndOff()
    {
        QTemporaryDir home;
        LoginItem item(home.path());
        QVERIFY(!item.enabled());

        QVERIFY(item.setEnabled(true));
        QVERIFY(item.enabled());
        QFile file(item.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nType=Application\n"));
        QVERIFY(text.contains("\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + '\n'));
        // Others may read it, as the session does; only the user may change it.
        QCOMPARE(file.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

        // Writing again replaces the file, also one the user had hidden.
        QVERIFY(write(item.path(), "[Desktop Entry]\nHidden=true\n"));
        // The file exists but is hidden, so enabled() has to look at the content and not just at
        // the file.
        QVERIFY(!item.enabled());
        QVERIFY(item.setEnabled(true));
        QVERIFY(item.enabled());

        QVERIFY(item.setEnabled(false));
        QVERIFY(!QFileInfo::exists(item.path()));
        QVERIFY(!item.enabled());
        // Switching off what is already off counts as success.
        QVERIFY(item.setEnabled(false));
    }

    // The state is read from the file, whoever wrote it last (the desktop's own settings
    // hide an entry instead of deleting it).
    void readsTheFilesState_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("an entry") << QByteArray("[Desktop Entry]\nType=Application\n") << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nHidden=true\n") << false;
        QTest::newRow("hidden, spaced") << QByteArray("[Desktop Entry]\nHidden = true\n") << false;
        // The value decides, not the mere presence of the key.
        QTest::newRow("not hidden") << QByteArray("[Desktop Entry]\nHidden=false\n") << true;
        // Only the main group counts; a search through the whole text would wrongly find this
        // line.
        QTest::newRow("hidden in another group")
            << QByteArray("[Desktop Entry]\nType=Application\n[Desktop Action x]\nHidden=true\n")
            << true;
        // The key must match as a whole, not by its beginning.
        QTest::newRow("a longer key") << QByteArray("[Desktop Entry]\nHiddenX=true\n") << true;
    }

    void readsTheFilesState()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, enabled);
        QTemporaryDir home;
        LoginItem item(home.path());
        QVERIFY(write(item.path(), text));
        QCOMPARE(item.enabled(), enabled);
    }

    // The session starts the program from the Exec line, which must give back its path
    // whatever the path holds. The shell reads double quotes as desktop entries do, so it
    // checks the line independently of the code that wrote it.
    void execStartsTheProgramWherever_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("written");
        QTest::newRow("plain") << u"bin"_s << true;
        QTest::newRow("blanks and quotes") << u"my \"own\" 'apps'"_s << true;
        QTest::newRow("shell characters") << u"a$HOME `x` \\b; c&d|e"_s << true;
        QTest::newRow("field codes") << u"100% %f %%"_s << true;
        // The item must refuse this path: the child exits with 1 and leaves nothing enabled.
        QTest::newRow("a line break") << u"two\nlines"_s << false;
    }

    void execStartsTheProgramWherever()
    {
        QFETCH(QString, folder);
        QFETCH(bool, written);
        QTemporaryDir root;
        const QString program = root.path() + u'/' + folder + u"/ramong"_s;
        QVERIFY(QDir().mkpath(QFileInfo(program).path()));
        // The entry names the running executable, so the program has to run from the odd folder
        // itself.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        const QString home = root.path() + u"/config"_s;
        // QProcess::execute() gives -2 when the program cannot start and -1 when it crashes, so
        // neither passes for the expected refusal of 1.
        QCOMPARE(QProcess::execute(program, {QString::fromUtf8(enableIn), home}), written ? 0 : 1);
        LoginItem item(home);
        QCOMPARE(item.enabled(), written);
        if (!written)
            return;

        QFile file(item.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString exec;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            if (line.startsWith(u"Exec="_s))
                exec = line.mid(5);
        }
        // A desktop entry's string escapes, then its field-code escape.
        exec.replace(u"\\\\"_s, u"\\"_s).replace(u"%%"_s, u"%"_s);
        // Four backslashes in the file are two by now, and the shell makes one of them inside
        // double quotes. Likewise "100%%" has become "100%".
        QProcess shell;
        // printf repeats its format for each argument, so a path split at a blank would give
        // "my|own|". One bar at the very end proves that it stayed a single argument.
        shell.start(u"/bin/sh"_s, {u"-c"_s, u"printf '%s|' "_s + exec});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), program + u'|');
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<bool>("on");
        QTest::newRow("a file where the folder goes") << u"file"_s << true;
        QTest::newRow("a read-only folder, on") << u"read-only"_s << true;
        QTest::newRow("a read-only folder, off") << u"read-only"_s << false;
    }

    void failuresAreReported()
    {
        QFETCH(QString, obstacle);
        QFETCH(bool, on);
        QTemporaryDir home;
        LoginItem item(home.path());
        const QString folder = QFileInfo(item.path()).path();
        if (obstacle == u"file") {
            // A plain file takes the place of the autostart folder, so the entry cannot be created
            // beneath it.
            QVERIFY(write(folder, "not a folder"));
        } else {
            if (geteuid() == 0)
                QSKIP("the superuser writes into read-only folders");
            // Switching off needs an entry to remove, written while the folder still allows it.
            if (!on)
                QVERIFY(item.setEnabled(true));
            QVERIFY(QDir().mkpath(folder));
            // Without the write right entries can be neither added nor removed, yet enabled() can
            // still read the file.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        const bool before = item.enabled();
        QVERIFY(!item.setEnabled(on));
        // A failed change must leave the state as it was: on for the "off" row, off for the other
        // two.
        QCOMPARE(item.enabled(), before);
        // The right to write is given back so that the temporary folder can be deleted.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// With the option, the copy of the test placed in an odd folder writes its login item.
int main(int argc, char** argv)
{
    // Needed before the option is handled, since applicationFilePath() depends on the application
    // object.
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], enableIn) == 0)
        return LoginItem(QString::fromLocal8Bit(argv[2])).setEnabled(true) ? 0 : 1;
    TestLoginItem test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_LoginItem.moc"
