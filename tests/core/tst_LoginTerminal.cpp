#include "AppInfo.h"
#include "LoginTerminal.h"
#include "ProcessLauncher.h"
#include "TestFiles.h"
#include "TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString shell()
{
    return TestPlatform::launcher().loginShell();
}

} // namespace

class TestLoginTerminal : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_root;
    QString m_tmp;

private slots:
    void init()
    {
        m_tmp = m_root.path() + QStringLiteral("/tmp-") +
                QString::fromLatin1(QTest::currentTestFunction());
        QVERIFY(QDir().mkpath(m_tmp));
        qputenv("TMPDIR", QFile::encodeName(m_tmp));
        qunsetenv("TERMINAL");
    }

    void wholeScript()
    {
        const QString expected =
            u"#!"_s + shell() +
            QStringLiteral(" -l\n"
                           "clear\n"
                           "echo \"라몽 — Gemini CLI 로그인\"\n"
                           "echo \"로그인을 마치면 이 창을 닫고 라몽으로 돌아가 '다시 확인'을 "
                           "누르십시오.\"\n"
                           "echo\n"
                           "'/home/me/.local/bin/gemini'   # 열리면 Google 로그인 선택");
        QCOMPARE(LoginTerminal::loginScript(shell(), Provider::gemini,
                                            QStringLiteral("/home/me/.local/bin/gemini")),
                 expected);
    }

    void lastLine_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<std::optional<QString>>("path");
        QTest::addColumn<QString>("last");
        QTest::newRow("codex, bare name")
            << Provider::codex << std::optional<QString>() << QStringLiteral("'codex' login");
        QTest::newRow("claude, path")
            << Provider::claude << std::optional<QString>(u"/opt/homebrew/bin/claude"_s)
            << u"'/opt/homebrew/bin/claude'   # 열리면 /login 입력"_s;
        QTest::newRow("quote and blank")
            << Provider::codex << std::optional<QString>(u"/a b/it's/codex"_s)
            << u"'/a b/it'\\''s/codex' login"_s;
        QTest::newRow("name inside the path is not replaced")
            << Provider::codex << std::optional<QString>(u"/codex/codex"_s)
            << u"'/codex/codex' login"_s;
    }

    void lastLine()
    {
        QFETCH(Provider, provider);
        QFETCH(std::optional<QString>, path);
        QFETCH(QString, last);
        const std::optional<QString> script = LoginTerminal::loginScript(shell(), provider, path);
        QVERIFY(script);
        QCOMPARE(script->split(u'\n').constLast(), last);
        QCOMPARE(script->count(u'\n'), 5);
    }

    void webAndNoneWriteNothing()
    {
        for (Provider provider : {Provider::web, Provider::none}) {
            QVERIFY(!LoginTerminal::loginScript(shell(), provider, std::nullopt));
            LoginTerminal::openLoginTerminal(TestPlatform::workspace(), shell(), provider,
                                             QStringLiteral("/usr/bin/true"));
        }
        QVERIFY(QDir(m_tmp).isEmpty());
    }

    void secondCallReplacesTheFile()
    {
        const QString terminal = m_root.path() + QStringLiteral("/idle-terminal");
        QVERIFY(TestFiles::writeExecutable(terminal, "#!/bin/sh\nexit 0\n"));
        qputenv("TERMINAL", QFile::encodeName(terminal));

        LoginTerminal::openLoginTerminal(TestPlatform::workspace(), shell(), Provider::claude,
                                         QStringLiteral("/first/claude"));
        LoginTerminal::openLoginTerminal(TestPlatform::workspace(), shell(), Provider::claude,
                                         QStringLiteral("/second/claude"));

        const QString file = m_tmp + QStringLiteral("/Ramong-login-claude.command");
        QCOMPARE(QDir(m_tmp).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Ramong-login-claude.command")});
        QCOMPARE(QString::fromUtf8(TestFiles::readAll(file)),
                 *LoginTerminal::loginScript(shell(), Provider::claude,
                                             QStringLiteral("/second/claude")));
        QCOMPARE(QFile::permissions(file) & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }

    // The script runs in a terminal and must start exactly the quoted file, nothing else,
    // whatever its folder is called.
    void scriptRunsExactlyTheTool()
    {
        const QString work = m_root.path() + QStringLiteral("/work");
        const QString marker = m_root.path() + QStringLiteral("/ran");
        const QString toolDir = work + QStringLiteral("/it's a $(touch pwned1) `touch pwned2`");
        QVERIFY(QDir().mkpath(toolDir));
        const QString tool = toolDir + QStringLiteral("/codex");
        QVERIFY(TestFiles::writeExecutable(tool, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" +
                                                     QFile::encodeName(marker) + "'\n"));
        // A stand-in terminal that runs its command in the work folder, out of sight.
        const QString terminal = m_root.path() + QStringLiteral("/terminal");
        QVERIFY(TestFiles::writeExecutable(
            terminal, "#!/bin/sh\n[ \"$1\" = -e ] && shift\ncd '" + QFile::encodeName(work) +
                          "' && exec \"$@\" >/dev/null 2>&1 </dev/null\n"));
        qputenv("TERMINAL", QFile::encodeName(terminal));

        LoginTerminal::openLoginTerminal(TestPlatform::workspace(), shell(), Provider::codex, tool);

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
        QTRY_COMPARE(TestFiles::readAll(marker), QFile::encodeName(tool) + "\nlogin\n");
        QCOMPARE(QDir(work).entryList(QDir::Files), QStringList());
    }

    // A script that could not be written, for example because the name is taken in a shared
    // folder, or that was written through a link at its name, is not run.
    void unwrittenScriptIsNotRun()
    {
        const QString log = m_root.path() + QStringLiteral("/started");
        const QString terminal = m_root.path() + QStringLiteral("/logging-terminal");
        QVERIFY(TestFiles::writeExecutable(terminal, "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" +
                                                         QFile::encodeName(log) + "'\n"));
        qputenv("TERMINAL", QFile::encodeName(terminal));
        QVERIFY(QDir().mkpath(m_tmp + QStringLiteral("/Ramong-login-gemini.command")));
        // A link at the name would lead the write into a file that its maker chose.
        const QString elsewhere = m_root.path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/script"),
                            LoginTerminal::loginScriptPath(Provider::claude)));

        LoginTerminal::openLoginTerminal(TestPlatform::workspace(), shell(), Provider::gemini,
                                         std::nullopt);
        LoginTerminal::openLoginTerminal(TestPlatform::workspace(), shell(), Provider::claude,
                                         std::nullopt);
        LoginTerminal::openLoginTerminal(TestPlatform::workspace(), shell(), Provider::codex,
                                         std::nullopt);

        const QByteArray codexLine =
            QFile::encodeName(LoginTerminal::loginScriptPath(Provider::codex));
        QTRY_VERIFY(TestFiles::readAll(log).contains(codexLine));
        QTest::qWait(300);
        QCOMPARE(TestFiles::readAll(log), codexLine + "\n");
        // Nothing was written where the link leads, and no half-made script is left behind.
        QVERIFY(!QFile::exists(elsewhere + QStringLiteral("/script")));
        QCOMPARE(QDir(m_tmp).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Ramong-login-codex.command")});
    }
};

QTEST_GUILESS_MAIN(TestLoginTerminal)
#include "tst_LoginTerminal.moc"
