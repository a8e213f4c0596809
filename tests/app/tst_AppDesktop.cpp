#include "app/AppDesktop.h"
#include "platform/ProcessLauncher.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// Where no terminal program can be started, the user is told how to log in by hand.
class TestAppDesktop : public QObject {
    Q_OBJECT
private slots:
    void noTerminalShowsTheCommandToRun()
    {
        QTemporaryDir home;
        // Nothing on PATH, no $TERMINAL: every terminal of the list is missing.
        qputenv("PATH", home.filePath(u"empty"_s).toLocal8Bit());
        qunsetenv("TERMINAL");
        // The command names the script by its path, here with markup in a folder name.
        const QString runtime = home.filePath(u"<b>run"_s);
        QVERIFY(QDir().mkdir(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        const std::unique_ptr<ProcessLauncher> launcher = ProcessLauncher::create();
        AppDesktop desktop(*launcher);

        QString shown;
        bool selectable = false;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            auto* label = box->findChild<QLabel*>(u"qt_msgbox_label"_s);
            selectable = label && (label->textInteractionFlags() & Qt::TextSelectableByMouse) &&
                         box->textFormat() == Qt::PlainText;
            box->accept();
        });
        desktop.openLoginTerminal(Provider::claude, u"/opt/tools/claude"_s);
        QVERIFY2(shown.startsWith(u"터미널을 열지 못했어요"_s), qPrintable(shown));
        // The command to run by hand, shown as plain text and selectable.
        QVERIFY2(shown.contains(u"sh '"_s + runtime), qPrintable(shown));
        QVERIFY(selectable);
    }

    // Session settings list the autostart entry by its name: the app's, not its folder's.
    void theLoginEntryBearsTheAppsName()
    {
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        const std::unique_ptr<ProcessLauncher> launcher = ProcessLauncher::create();
        AppDesktop desktop(*launcher);
        QVERIFY(desktop.setStartsAtLogin(true));
        QFile entry(config.filePath(u"autostart/ramong.desktop"_s));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
        QVERIFY2(lines.contains(u"Name=라몽"_s), qPrintable(lines.join(u'|')));
    }
};

QTEST_MAIN(TestAppDesktop)
#include "tst_AppDesktop.moc"
