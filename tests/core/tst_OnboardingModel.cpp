/*
 * Tests how the onboarding model finds command-line AI tools, tries them out and records a working
 * one in the store. Before each test, init() builds a temporary home, a settings file, a store and
 * a model that points to that store; cleanup() takes them down in reverse. Most tests install
 * shell scripts as tools, start scan(), connect() or autoConnect(), and spin the event loop until
 * the results arrive from worker threads. They then compare the model's states as text, the
 * store's contents and a log the scripts write. A release file, which slow scripts wait for, lets
 * a test hold one step open while another runs.
 */
#include "TestFiles.h"
#include "TestPlatform.h"
#include "core/Handoff.h"
#include "core/connect/OnboardingModel.h"
#include "core/todos/Store.h"
#include "core/tools/ToolSearch.h"
#include "platform/linux/TrustedPath.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Turns a state into one line of text, so that tables can hold expected states as plain strings
// and a failed comparison is readable. Only a failed state carries its message, as in "failed
// /fake/claude / 안 됨"; checking and notFound are shown without a path.
QString show(const ConnState& state)
{
    using K = ConnState::Kind;
    switch (state.kind) {
    case K::found:
        return u"found "_s + state.path;
    case K::testing:
        return u"testing "_s + state.path;
    case K::needsLogin:
        return u"needsLogin "_s + state.path;
    case K::ok:
        return u"ok "_s + state.path;
    case K::failed:
        return u"failed "_s + state.path + u" / "_s + state.message;
    case K::checking:
        return u"checking"_s;
    case K::notFound:
        return u"notFound"_s;
    }
    return {};
}

} // namespace

// Stand-in tools are shell scripts in a temporary HOME's ~/.local/bin; each logs when its test
// starts and ends, so the order and overlap of tests can be read back.
class TestOnboardingModel : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> m_root;
    // Optional so that each test gets fresh objects. The store holds a pointer to the settings and
    // the model one to the store, so they must be built in this order and destroyed in the
    // opposite one.
    std::optional<QSettings> m_settings;
    std::optional<Store> m_store;
    std::optional<OnboardingModel> m_model;

    // Dereferences m_root, so this and the path helpers built on it work only between init() and
    // the end of cleanup(). Table functions run before init() and must not call them.
    QString root() const { return m_root->path(); }
    QString bin() const { return root() + u"/home/.local/bin"_s; }
    QString toolPath(Provider provider) const { return bin() + u'/' + rawValue(provider); }
    QString logPath() const { return root() + u"/log"_s; }
    QString releasePath() const { return root() + u"/release"_s; }

    // kind: "pass", "fail", "login"; "slow-…" waits for release() first.
    QString install(Provider provider, QString kind)
    {
        const QByteArray name = rawValue(provider).toUtf8();
        // The script's first act is to log its start, before any waiting, so a test can wait for
        // that line to know that the tool is really running.
        QByteArray body =
            "#!/bin/sh\necho 'start " + name + "' >> '" + QFile::encodeName(logPath()) + "'\n";
        // Strips the five characters of "slow-" and leaves the plain kind for the choice below:
        // "slow-fail" waits for the release file and then behaves as "fail".
        if (kind.startsWith(u"slow-"_s)) {
            kind = kind.mid(5);
            body +=
                "while [ ! -e '" + QFile::encodeName(releasePath()) + "' ]; do sleep 0.05; done\n";
        }
        // The end is logged before the script prints its result or exits, so once the model
        // reports an outcome, both log lines are already there to be compared. The short sleep
        // gives each run some length, so that tests running side by side would show up as
        // interleaved lines.
        body += "sleep 0.1\necho 'end " + name + "' >> '" + QFile::encodeName(logPath()) + "'\n";
        if (kind == u"pass"_s)
            body += "echo '연결됨'\n";
        else if (kind == u"fail"_s)
            body += "echo 'boom' >&2\nexit 1\n";
        else
            body += "echo 'please log in first' >&2\nexit 1\n";
        // The script takes the file name of the provider's raw value in ~/.local/bin. An empty
        // string comes back when it could not be written, which callers can check.
        const QString file = toolPath(provider);
        return TestFiles::writeExecutable(file, body) ? file : QString();
    }

    // Opening for writing creates the file, and its mere existence ends the wait loops. It stays
    // until the temporary root is removed, so slow scripts started later in the same test no
    // longer wait.
    void release() { QFile(releasePath()).open(QIODevice::WriteOnly); }

    QStringList log() const
    {
        // A missing file gives an empty list: until some script has run there is no log, and tests
        // rely on that to show that nothing was run.
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // True once each command-line provider has an entry that is no longer checking. The entry must
    // be looked for first, since a provider that was neither scanned nor connected has none. A
    // provider in the testing state counts as settled, so this can turn true while a tool is still
    // being tried.
    bool scanSettled() const
    {
        for (Provider provider : cliCases()) {
            if (!m_model->states().contains(provider) ||
                m_model->state(provider).kind == ConnState::Kind::checking)
                return false;
        }
        return true;
    }

    // One line per provider in the order of cliCases(), which the tables here write as claude,
    // codex, gemini.
    QStringList shownStates() const
    {
        QStringList shown;
        for (Provider provider : cliCases())
            shown << show(m_model->state(provider));
        return shown;
    }

    // Sets up an existing connection directly in the store, without running a test through the
    // model. A path of nullopt means that none is stored.
    void store(Provider provider, const std::optional<QString>& path)
    {
        m_store->setProvider(provider);
        m_store->setProviderPath(path);
    }

    // Turns the placeholder HOME/ into the temporary home, for table rows written in advance.
    QString expand(QString text) const { return text.replace(u"HOME/"_s, root() + u"/home/"_s); }

private slots:
    // The environment is pointed at the temporary root before the store and model are built, so
    // searches look in the test's own home and not in that of the user running the tests.
    void init()
    {
        m_root.emplace();
        QVERIFY(QDir().mkpath(bin()));
        qputenv("HOME", QFile::encodeName(root() + u"/home"_s));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root() + u"/data"_s));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root() + u"/config"_s));
        m_settings.emplace(root() + u"/settings.ini"_s, QSettings::IniFormat);
        m_store.emplace(root() + u"/data"_s, &*m_settings);
        m_model.emplace(&*m_store, TestPlatform::toolSearch(), TestPlatform::connectionCheck());
    }

    // Also runs after a test that stopped early at a failed check, so it can't assume that
    // release() was called. The pool is drained before the root is deleted because running scripts
    // still read the release file and write the log there.
    void cleanup()
    {
        // No stand-in may be left waiting; the pool is drained when the test ends.
        release();
        m_model.reset();
        m_store.reset();
        m_settings.reset();
        Handoff::pool()->waitForDone();
        m_root.reset();
    }

    void scan_data()
    {
        // Paths are written with HOME/ because this function runs before init() has made the
        // temporary root; the test expands them.
        QTest::addColumn<QStringList>("installed"); // providers with a passing stand-in
        QTest::addColumn<QString>("storedProvider");
        QTest::addColumn<QString>("storedPath"); // empty: none stored
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("nothing installed")
            << QStringList{} << u"none"_s << QString()
            << QStringList{u"notFound"_s, u"notFound"_s, u"notFound"_s};
        QTest::newRow("installed tools are found")
            << QStringList{u"claude"_s, u"gemini"_s} << u"none"_s << QString()
            << QStringList{u"found HOME/.local/bin/claude"_s, u"notFound"_s,
                           u"found HOME/.local/bin/gemini"_s};
        // The connected tool's stored path is trusted, even when the file is gone.
        QTest::newRow("stored codex with a missing file")
            << QStringList{u"claude"_s} << u"codex"_s << u"/x/codex"_s
            << QStringList{u"found HOME/.local/bin/claude"_s, u"ok /x/codex"_s, u"notFound"_s};
        QTest::newRow("stored claude at its found place")
            << QStringList{u"claude"_s} << u"claude"_s << u"HOME/.local/bin/claude"_s
            << QStringList{u"ok HOME/.local/bin/claude"_s, u"notFound"_s, u"notFound"_s};
        // Here a tool path is stored but the provider is web. The path alone must not mark claude
        // as connected, so its row reads found and not ok.
        QTest::newRow("web provider shows found")
            << QStringList{u"claude"_s, u"codex"_s, u"gemini"_s} << u"web"_s
            << u"HOME/.local/bin/claude"_s
            << QStringList{u"found HOME/.local/bin/claude"_s, u"found HOME/.local/bin/codex"_s,
                           u"found HOME/.local/bin/gemini"_s};
    }

    void scan()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, storedProvider);
        QFETCH(QString, storedPath);
        QFETCH(QStringList, expected);
        for (const QString& name : installed)
            install(*providerFromRaw(name), u"pass"_s);
        store(*providerFromRaw(storedProvider),
              storedPath.isEmpty() ? std::nullopt : std::optional<QString>(expand(storedPath)));

        // The comparison right after the call shows that scan() marks each provider as checking
        // before it returns. Results come in only while the event loop runs, which the waiting
        // macro below does.
        m_model->scan();
        QCOMPARE(shownStates(), (QStringList{u"checking"_s, u"checking"_s, u"checking"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(scanSettled(), 20000);

        // Expands the table's text now that the root is known: "ok HOME/.local/bin/claude" becomes
        // "ok " followed by the root and /home/.local/bin/claude. Text without HOME/, such as "ok
        // /x/codex", stays as it is.
        for (QString& line : expected)
            line = expand(line);
        QCOMPARE(shownStates(), expected);
        QVERIFY(log().isEmpty()); // searching never runs a tool
    }

    // The settings file is outside input: a hand edit, or another program, can name any file in
    // it. Its tool path must pass the same check as a link's path before it runs for every
    // to-do; one that fails counts as no tool, and the file keeps what it says.
    void storedToolPathIsCheckedWhenSettingsAreRead_data()
    {
        QTest::addColumn<QString>("stored"); // HOME/ for the temporary home
        QTest::addColumn<QString>("loosen"); // a file made writable by others, if any
        QTest::addColumn<bool>("connected");
        QTest::newRow("the found tool") << u"HOME/.local/bin/claude"_s << QString() << true;
        // The text ends in /claude, but C file functions stop at the NUL and would reach the
        // script named evil, which the test creates. A check of the name alone would pass it.
        QTest::newRow("NUL before the name")
            << u"HOME/.local/bin/evil"_s + QChar(0) + u"/claude"_s << QString() << false;
        // An executable claude does exist in this folder, so the refusal comes from the path and
        // not from a missing file.
        QTest::newRow("line feed in a folder")
            << u"HOME/.local/b\nin/claude"_s << QString() << false;
        QTest::newRow("file others may change")
            << u"HOME/.local/bin/claude"_s << u"HOME/.local/bin/claude"_s << false;
        // A codex script is installed at this path, but the stored provider is claude, so the file
        // name doesn't fit the provider.
        QTest::newRow("another tool's name") << u"HOME/.local/bin/codex"_s << QString() << false;
        // /proc/self/cwd leads to the current folder, which the test sets to the tools' folder.
        // The path therefore reaches the real claude script, and it is the route that gets it
        // refused.
        QTest::newRow("through the process's own folder")
            << u"/proc/self/cwd/claude"_s << QString() << false;
        QTest::newRow("missing file") << u"HOME/.local/bin/gone/claude"_s << QString() << false;
    }
    void storedToolPathIsCheckedWhenSettingsAreRead()
    {
        QFETCH(QString, stored);
        QFETCH(QString, loosen);
        QFETCH(bool, connected);
        QVERIFY(!install(Provider::claude, u"pass"_s).isEmpty());
        QVERIFY(!install(Provider::codex, u"pass"_s).isEmpty());
        QVERIFY(TestFiles::writeExecutable(bin() + u"/evil"_s, "#!/bin/sh\necho evil\n"));
        QVERIFY(TestFiles::writeExecutable(root() + u"/home/.local/b\nin/claude"_s,
                                           "#!/bin/sh\necho evil\n"));
        // Sets the read, write and execute bits for owner, user, group and others on the named
        // file, which makes it writable by anyone.
        if (!loosen.isEmpty())
            QVERIFY(QFile::setPermissions(expand(loosen), QFile::Permissions(0x7777)));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(bin()));
        // Restores the folder on every way out, including a failed check that returns early.
        // Otherwise later tests would start in a folder that cleanup() has deleted.
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        {
            // Plays the part of the hand edit. The inner scope matters: the QSettings destructor
            // writes its changes out, so the values are in place before the store below is built
            // from them.
            QSettings settings(root() + u"/edited.ini"_s, QSettings::IniFormat);
            settings.setValue(u"provider"_s, u"claude"_s);
            settings.setValue(u"providerPath"_s, expand(stored));
        }
        QSettings settings(root() + u"/edited.ini"_s, QSettings::IniFormat);
        StoreParts parts;
        parts.toolCheck = [](Provider provider, const QString& path) {
            return acceptsTrusted(provider, path, &TrustedPath::isTrustedFile);
        };
        Store store(root() + u"/data"_s, &settings, parts);
        // A refused path doesn't clear the provider: it still reads claude, while usesCLI() is
        // false and the path is nullopt. The last comparison shows that the settings keep the
        // stored text either way.
        QCOMPARE(store.provider(), Provider::claude);
        QCOMPARE(store.usesCLI(), connected);
        QCOMPARE(store.providerPath(), connected ? std::optional(expand(stored)) : std::nullopt);
        QCOMPARE(settings.value(u"providerPath"_s).toString(), expand(stored));

        // Carries the outcome through to the model: an accepted path shows claude as ok, while a
        // refused one leaves it merely found, by the search in the temporary home.
        OnboardingModel model(&store, TestPlatform::toolSearch(), TestPlatform::connectionCheck());
        model.scan();
        QTRY_VERIFY_WITH_TIMEOUT(model.state(Provider::claude).kind != ConnState::Kind::checking,
                                 20000);
        QCOMPARE(model.state(Provider::claude).kind,
                 connected ? ConnState::Kind::ok : ConnState::Kind::found);
    }

    void scanLeavesARunningTestAlone()
    {
        // The slow script can't finish before release(), so the test is certain to be running
        // still when the scan starts and when its search ends.
        const QString claude = install(Provider::claude, u"slow-pass"_s);
        m_model->connect(Provider::claude, claude);
        m_model->scan();
        // connect() moves claude to testing before it returns, and the scan then marks only the
        // other two as checking.
        QCOMPARE(shownStates(),
                 (QStringList{u"testing "_s + claude, u"checking"_s, u"checking"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(scanSettled(), 20000);
        QCOMPARE(show(m_model->state(Provider::claude)), u"testing "_s + claude);

        release();
        QTRY_COMPARE_WITH_TIMEOUT(show(m_model->state(Provider::claude)), u"ok "_s + claude, 20000);
    }

    void searchStillRunningLeavesALaterTestsResultAlone()
    {
        // A tool outside the usual folders makes the search ask the login shell, whose start-up
        // waits; meanwhile a connect link's tool is tested and passes.
        const QString elsewhere = root() + u"/elsewhere"_s;
        QVERIFY(QDir().mkpath(elsewhere));
        const QString gemini = elsewhere + u"/gemini"_s;
        // QFile::copy keeps the permissions, so the copy can be run. Removing the original leaves
        // gemini only in a folder that the usual search doesn't cover.
        QVERIFY(QFile::copy(install(Provider::gemini, u"pass"_s), gemini));
        QVERIFY(QFile::remove(toolPath(Provider::gemini)));
        const QByteArray wait = "while [ ! -e '" + QFile::encodeName(releasePath()) +
                                "' ]; do sleep 0.05; done\necho searched >> '" +
                                QFile::encodeName(logPath()) + "'\n";
        // Bash reads .bash_profile and then skips .profile, while other sh-like shells read
        // .profile. Writing both makes the login shell wait whichever of these it is.
        for (const char* profile : {"/home/.bash_profile", "/home/.profile"}) {
            QFile file(root() + QLatin1StringView(profile));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(wait) == wait.size());
        }

        // The order matters: the search must have begun before the connection test, so that its
        // answer is the older one. Since release() comes later, gemini passes while the search is
        // still held up.
        m_model->scan();
        m_model->connect(Provider::gemini, gemini);
        QTRY_COMPARE_WITH_TIMEOUT(show(m_model->state(Provider::gemini)), u"ok "_s + gemini, 20000);

        release();
        QTRY_VERIFY_WITH_TIMEOUT(scanSettled(), 20000);
        // gemini is already ok, so scanSettled() doesn't wait for its search. Draining the pool
        // lets that search finish, and processing events delivers what it posted to this thread;
        // only then could a late result overwrite the state.
        Handoff::pool()->waitForDone();
        QCoreApplication::processEvents();
        // Shows that the login shell was really asked; without this the final comparison could
        // hold because no slow search took place.
        QVERIFY(log().contains(u"searched"_s));
        // The search found nothing on the login shell's path, but the passed test stands.
        QCOMPARE(show(m_model->state(Provider::gemini)), u"ok "_s + gemini);
    }

    void connect_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected"); // PATH stands for the tool's path
        QTest::addColumn<bool>("passed");
        QTest::newRow("pass") << u"pass"_s << u"ok PATH"_s << true;
        QTest::newRow("fail") << u"fail"_s << u"failed PATH / boom"_s << false;
        QTest::newRow("login") << u"login"_s << u"needsLogin PATH"_s << false;
    }

    void connect()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QFETCH(bool, passed);
        const QString path = install(Provider::gemini, kind);
        // Stores another connection first, so that a failing test can be seen to leave it
        // untouched. The spy is made afterwards and doesn't count this setup.
        store(Provider::codex, u"/x/codex"_s);
        QSignalSpy providerChanges(&*m_store, &Store::providerChanged);
        QList<bool> results;
        bool onMainThread = true;

        m_model->connect(Provider::gemini, path, [&](bool ok) {
            results << ok;
            // The test object lives on the main thread, so thread() names it. The flag can only go
            // from true to false, so one call on another thread is enough to fail the check below.
            onMainThread = onMainThread && QThread::currentThread() == thread();
        });
        QCOMPARE(show(m_model->state(Provider::gemini)), u"testing "_s + path);
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 20000);

        QCOMPARE(results.first(), passed);
        QVERIFY(onMainThread);
        QCOMPARE(show(m_model->state(Provider::gemini)), expected.replace(u"PATH"_s, path));
        // The store is written only by a passing test.
        QCOMPARE(m_store->provider(), passed ? Provider::gemini : Provider::codex);
        QCOMPARE(m_store->providerPath(), passed ? path : u"/x/codex"_s);
        QCOMPARE(providerChanges.size(), passed ? 1 : 0);
        // Reads the provider through a second settings object on the same file, to show that the
        // change went beyond the store's own fields.
        QSettings persisted(root() + u"/settings.ini"_s, QSettings::IniFormat);
        QCOMPARE(persisted.value(u"provider"_s).toString(), passed ? u"gemini"_s : u"codex"_s);
        // No scan took place, so only the provider that was connected has an entry.
        QCOMPARE(m_model->states().keys(), QList<Provider>{Provider::gemini});
    }

    void statesFollowTheGivenSearchAndTest_data()
    {
        // An enum kind travels through the table as an int; -1 matches no case in the check's
        // switch and so falls through to success.
        QTest::addColumn<int>("answer"); // -1: passes; else the AIError kind it fails with
        QTest::addColumn<QString>("expected");
        QTest::newRow("passes") << -1 << u"ok /fake/claude"_s;
        QTest::newRow("needs login")
            << int(AIError::Kind::needsLogin) << u"needsLogin /fake/claude"_s;
        QTest::newRow("fails") << int(AIError::Kind::failed) << u"failed /fake/claude / 안 됨"_s;
        QTest::newRow("times out") << int(AIError::Kind::timeout)
                                   << u"failed /fake/claude / 응답이 너무 오래 걸려서 멈췄어요."_s;
    }
    void statesFollowTheGivenSearchAndTest()
    {
        // No tool on the disk at all: the model's states come from the parts it was given.
        QFETCH(int, answer);
        QFETCH(QString, expected);
        const auto search = [](Provider provider) -> std::optional<QString> {
            if (provider == Provider::claude)
                return u"/fake/claude"_s;
            return std::nullopt;
        };
        // Plays the tool's answer without starting a process. The value is captured by copy, so
        // the check doesn't depend on the test function's locals.
        const auto check = [answer](Provider provider, const QString&) {
            switch (answer) {
            case int(AIError::Kind::needsLogin):
                return RunResult::failure(AIError::needsLogin(provider));
            case int(AIError::Kind::failed):
                return RunResult::failure(AIError::failed(u"안 됨"_s));
            case int(AIError::Kind::timeout):
                return RunResult::failure(AIError::timeout());
            }
            return RunResult::success(u"연결됨"_s);
        };
        // Replaces the model from init(), which is destroyed first; the new one works on the same
        // store.
        m_model.emplace(&*m_store, search, check);
        m_model->scan();
        QTRY_VERIFY(scanSettled());
        QCOMPARE(shownStates(),
                 (QStringList{u"found /fake/claude"_s, u"notFound"_s, u"notFound"_s}));

        QSignalSpy connection(&*m_store, &Store::connectionChanged);
        bool done = false;
        m_model->connect(Provider::claude, u"/fake/claude"_s, [&](bool) { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(show(m_model->state(Provider::claude)), expected);
        // The store starts without a connection, so a pass signals one change and turns usesCLI()
        // on, while each kind of failure leaves both as they were.
        QCOMPARE(connection.count(), answer < 0 ? 1 : 0);
        QCOMPARE(m_store->usesCLI(), answer < 0);
    }

    void successLeavesOneConnectedRow()
    {
        const QString gemini = install(Provider::gemini, u"pass"_s);
        // No file exists at this path. claude shows as ok only because the store names it as the
        // connected tool.
        store(Provider::claude, u"/a/claude"_s);
        m_model->scan();
        QTRY_VERIFY_WITH_TIMEOUT(scanSettled(), 20000);
        QCOMPARE(show(m_model->state(Provider::claude)), u"ok /a/claude"_s);

        bool done = false;
        m_model->connect(Provider::gemini, gemini, [&](bool) { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);

        // Connecting gemini takes the ok away from claude, which falls back to found and keeps its
        // path. Thus only the tool that the store now names reads as connected.
        QCOMPARE(shownStates(),
                 (QStringList{u"found /a/claude"_s, u"notFound"_s, u"ok "_s + gemini}));
        QCOMPARE(m_store->provider(), Provider::gemini);
        QCOMPARE(m_store->providerPath(), gemini);
    }

    void autoConnect_data()
    {
        QTest::addColumn<QStringList>("kinds"); // claude, codex, gemini; "" = not installed
        QTest::addColumn<QStringList>("tested");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("connected");

        // gemini would pass as well, but it is missing from the tested list because the attempt
        // ends at codex.
        QTest::newRow("claude fails, codex passes")
            << QStringList{u"fail"_s, u"pass"_s, u"pass"_s} << QStringList{u"claude"_s, u"codex"_s}
            << u"✅ Codex (ChatGPT)에 연결됐어요!"_s << u"codex"_s;
        // One tool that needs a login is enough to choose the login message over the general
        // failure message, even when the others failed for another reason.
        QTest::newRow("every one fails, gemini needs a login")
            << QStringList{u"fail"_s, u"fail"_s, u"login"_s}
            << QStringList{u"claude"_s, u"codex"_s, u"gemini"_s}
            << u"Gemini CLI 로그인이 필요해요. '로그인' 버튼을 누르세요."_s << u"none"_s;
        QTest::newRow("two need a login")
            << QStringList{u"login"_s, u""_s, u"login"_s} << QStringList{u"claude"_s, u"gemini"_s}
            << u"Claude Code, Gemini CLI 로그인이 필요해요. '로그인' 버튼을 누르세요."_s
            << u"none"_s;
        QTest::newRow("every one fails without a login problem")
            << QStringList{u"fail"_s, u"fail"_s, u"fail"_s}
            << QStringList{u"claude"_s, u"codex"_s, u"gemini"_s}
            << u"연결에 실패했어요. 각 항목의 오류를 확인하세요."_s << u"none"_s;
        QTest::newRow("first one passes")
            << QStringList{u"pass"_s, u"pass"_s, u""_s} << QStringList{u"claude"_s}
            << u"✅ Claude Code에 연결됐어요!"_s << u"claude"_s;
    }

    void autoConnect()
    {
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, tested);
        QFETCH(QString, message);
        QFETCH(QString, connected);
        for (int i = 0; i < 3; ++i) {
            // The table's order must match cliCases(), since the index picks the provider. An
            // empty kind installs nothing, and the scan then leaves that provider out of the
            // attempt.
            if (!kinds[i].isEmpty())
                install(cliCases()[i], kinds[i]);
        }
        m_model->scan();
        QTRY_VERIFY_WITH_TIMEOUT(scanSettled(), 20000);
        QSignalSpy running(&*m_model, &OnboardingModel::autoRunningChanged);

        // Returns while the first test is still to come: running is already true and there is no
        // message until the attempt ends.
        m_model->autoConnect();
        QVERIFY(m_model->autoRunning());
        QCOMPARE(m_model->autoMessage(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->autoRunning(), 60000);

        // Two signals: one when the attempt starts and one when it ends, however many tools were
        // tried in between.
        QCOMPARE(running.size(), 2);
        QCOMPARE(m_model->autoMessage(), message);
        QCOMPARE(rawValue(m_store->provider()), connected);
        // One test after another, in the fixed order, stopping at the first that passes.
        QStringList expectedLog;
        // Each tool's start must be followed directly by its own end. If claude and codex
        // overlapped, the log would hold both starts before the first end and the comparison would
        // fail.
        for (const QString& name : tested)
            expectedLog << u"start "_s + name << u"end "_s + name;
        QCOMPARE(log(), expectedLog);
    }

    void autoConnectWithNothingFound()
    {
        m_model->scan();
        QTRY_VERIFY_WITH_TIMEOUT(scanSettled(), 20000);
        QSignalSpy running(&*m_model, &OnboardingModel::autoRunningChanged);

        // With no candidate the answer is there when the call returns. The attempt never counts as
        // running, so no change is signalled.
        m_model->autoConnect();

        QCOMPARE(m_model->autoMessage(),
                 u"설치된 AI CLI를 찾지 못했어요. 아래에서 설치하거나 웹 AI를 쓰세요."_s);
        QVERIFY(!m_model->autoRunning());
        QCOMPARE(running.size(), 0);
    }

    // A tool found while automatic connection runs is not added to the running attempt.
    void autoConnectKeepsItsFirstCandidates()
    {
        install(Provider::claude, u"slow-fail"_s);
        m_model->scan();
        QTRY_VERIFY_WITH_TIMEOUT(scanSettled(), 20000);
        m_model->autoConnect();
        // Waits until claude's script is running, and held, so that codex surely appears after the
        // candidates were chosen.
        QTRY_VERIFY(log().contains(u"start claude"_s));

        const QString codex = install(Provider::codex, u"pass"_s);
        m_model->scan();
        QTRY_COMPARE_WITH_TIMEOUT(show(m_model->state(Provider::codex)), u"found "_s + codex,
                                  20000);
        release();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->autoRunning(), 20000);

        // codex would have passed, so a failure message together with a log that names only claude
        // shows that it was not tried.
        QCOMPARE(m_model->autoMessage(), u"연결에 실패했어요. 각 항목의 오류를 확인하세요."_s);
        QCOMPARE(log(), (QStringList{u"start claude"_s, u"end claude"_s}));
    }

    void resultsForAGoneModelAreDropped()
    {
        const QString claude = install(Provider::claude, u"slow-pass"_s);
        bool called = false;
        m_model->connect(Provider::claude, claude, [&](bool) { called = true; });
        // Adds running searches to the running test, so that both kinds of late result can meet a
        // model that is gone.
        m_model->scan();
        QTRY_VERIFY(log().contains(u"start claude"_s));
        m_model.reset();
        // Quitting waits for the global pool only, so a test still running must not be on it.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(0));
        release();
        QTRY_VERIFY_WITH_TIMEOUT(log().contains(u"end claude"_s), 20000);
        // Lets the finished test hand over its result and any posted event be delivered. Without
        // these two steps the callback check could pass merely because it came too early.
        Handoff::pool()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!called);
        // The script succeeded, yet the store keeps no provider: with the model gone, nothing
        // records the pass.
        QCOMPARE(m_store->provider(), Provider::none);
    }

    void copyPromptTurnsBackTwoSecondsAfterTheFirstClick()
    {
        QStringList clipboard;
        // Collects the copied texts in a list instead of using a system clipboard, which this test
        // program without a GUI doesn't have.
        m_model->setClipboard([&clipboard](const QString& text) { clipboard << text; });
        QSignalSpy copied(&*m_model, &OnboardingModel::copiedChanged);
        QElapsedTimer clock;

        clock.start();
        m_model->copyPrompt();
        QVERIFY(m_model->copied());
        // A second copy this far in: the flag's time starts again from it.
        QTest::qWait(800);
        m_model->copyPrompt();
        QVERIFY(m_model->copied());
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->copied(), 5000);
        // Reset by the first click's timer; the second click's would come at 2.8 seconds.
        QVERIFY2(clock.elapsed() < 2600, qPrintable(QString::number(clock.elapsed())));

        QCOMPARE(clipboard,
                 (QStringList{OnboardingModel::setupPrompt(), OnboardingModel::setupPrompt()}));
        // The second copy finds the flag already set and so signals no change, although its text
        // does reach the clipboard.
        QCOMPARE(copied.size(), 2); // true, then false
    }
};

// Creates a QCoreApplication, which gives the event loop that the waits need without requiring a
// display. The moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestOnboardingModel)
#include "tst_OnboardingModel.moc"
