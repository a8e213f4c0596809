#include "RealApp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The real app on a real X server: a connect link, from the first start's command line or
// handed over by a later start, asks the user before anything is run or stored.
class TestConnectLinkApp : public QObject {
    Q_OBJECT
private:
    // Onboarding not done: the link may come with the very first start.
    std::unique_ptr<RealApp> m_app;

    QString tool() const { return m_app->home() + u"/.local/bin/claude"_s; }
    QString marker() const { return m_app->home() + u"/tool-ran"_s; }

    // The alert of the running copy, focused, answered with one key.
    bool answerAlert(const QString& key)
    {
        const QString window = m_app->waitForWindow(u"^라몽$"_s);
        if (window.isEmpty())
            return false;
        xdotool({u"windowfocus"_s, u"--sync"_s, window});
        // A question that comes up on its own takes no key in its first second.
        QTest::qWait(1300);
        xdotool({u"key"_s, key});
        return true;
    }

    QString storedProvider()
    {
        QSettings settings(m_app->settingsFile(), QSettings::IniFormat);
        return settings.value(u"provider"_s).toString();
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            QSKIP("needs an X server and xdotool");
    }

    void init()
    {
        m_app = std::make_unique<RealApp>(RealApp::Home::fresh);
        m_app->environment().insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        QDir().mkpath(m_app->home() + u"/.local/bin"_s);
        QFile script(tool());
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ncat >/dev/null\ntouch '" + QFile::encodeName(marker()) +
                     "'\necho 연결됨\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    }

    void cleanup() { m_app.reset(); }

    void confirmedLinkFromALaterStartConnectsTheTool()
    {
        QVERIFY(m_app->start());
        QVERIFY(m_app->handOff({u"ramong://connect?provider=claude&path="_s + tool()}));
        QVERIFY(!QFile::exists(marker()));

        QVERIFY2(answerAlert(u"Return"_s), "no confirmation alert appeared");
        QTRY_COMPARE_WITH_TIMEOUT(storedProvider(), u"claude"_s, 10000);
        QVERIFY(QFile::exists(marker()));
        QSettings settings(m_app->settingsFile(), QSettings::IniFormat);
        QCOMPARE(settings.value(u"providerPath"_s).toString(), tool());
    }

    void cancelledLinkOnTheCommandLineRunsAndStoresNothing()
    {
        QVERIFY(m_app->launch({u"ruk://connect?provider=claude"_s}));
        QVERIFY2(answerAlert(u"Escape"_s), "no confirmation alert appeared");
        // Fixed on purpose: nothing may run or be stored after the cancel, and the app keeps
        // running; there is no event to wait for.
        QTest::qWait(1000);
        QVERIFY(m_app->isRunning());
        QVERIFY(!QFile::exists(marker()));
        QVERIFY(storedProvider().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestConnectLinkApp)
#include "tst_ConnectLinkApp.moc"
