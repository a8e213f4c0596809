/*
 * Tests how a connect link becomes a provider request and what the app then does with it. The
 * parse table checks the link text alone. The open tests run a ConnectLink against a real model
 * and store in a temporary folder, with small shell scripts as the tools and a scripted user
 * interface that records each alert and answers it. Handling goes on after open() returns, so the
 * tests wait for the idle signal, and for connection tests still running, before they look at the
 * store or the log of runs.
 */
#include "TestPlatform.h"
#include "core/Handoff.h"
#include "core/connect/ConnectLink.h"
#include "core/connect/OnboardingModel.h"
#include "core/todos/Store.h"
#include "platform/linux/TrustedPath.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Answers the alerts as a user would and writes down what was shown.
class AnsweringUi : public ConnectLinkUi {
public:
    // Everything shown, in order, so one comparison checks both the texts and the sequence of
    // alerts.
    QStringList events;
    bool answer = true;
    // Runs after the alert is recorded and before its answer is returned, so a test can act while
    // the alert is still open.
    std::function<void()> whileShown;

    void showOnboarding() override { events << u"show"_s; }
    bool confirm(const QString& message, const QString& informativeText) override
    {
        events << u"confirm "_s + message + u" | "_s + informativeText;
        if (whileShown)
            whileShown();
        return answer;
    }
    void notFound(const QString& message, const QString& informativeText) override
    {
        events << u"notFound "_s + message + u" | "_s + informativeText;
        if (whileShown)
            whileShown();
    }
};

using Request = ConnectLink::Request;

} // namespace

class TestConnectLink : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> m_root;
    // Declared in the order they depend on each other: the store points to the settings and the
    // model to the store. cleanup() takes them down in reverse.
    std::optional<QSettings> m_settings;
    std::optional<Store> m_store;
    std::optional<OnboardingModel> m_model;

    QString root() const { return m_root->path(); }
    QString logPath() const { return root() + u"/log"_s; }

    void writeTool(const QString& path, QFile::Permissions permissions)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script appends the path it was started by to the log, then prints a reply. One run
        // therefore adds one line, which lets runs() tell which copy of a tool was started and how
        // often.
        file.write("#!/bin/sh\necho \"$0\" >> '" + QFile::encodeName(logPath()) +
                   "'\necho '연결됨'\n");
        file.close();
        QVERIFY(file.setPermissions(permissions));
    }

    // ROOT/ and HOME/ in table rows stand for the temporary folders.
    QString expand(QString text) const
    {
        // With a root of /tmp/x, HOME/.local/bin/claude becomes /tmp/x/home/.local/bin/claude. The
        // table functions need the placeholders because the root differs for each row. A relative
        // path such as opt/claude has none and stays as it is.
        return text.replace(u"HOME/"_s, root() + u"/home/"_s).replace(u"ROOT/"_s, root() + u'/');
    }

    QStringList runs() const
    {
        QFile file(logPath());
        // The log appears with the first run of a tool, so no file means that nothing was started.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    bool testsFinished() const
    {
        // True as well when there are no states, so a cancelled or ignored link does not keep the
        // caller waiting.
        for (const ConnState& state : m_model->states()) {
            if (state.kind == ConnState::Kind::testing)
                return false;
        }
        return true;
    }

private slots:
    // Qt Test calls this before each test function and each table row, so every row starts with a
    // new folder, an empty store and no installed tools.
    void init()
    {
        m_root.emplace();
        // Both variables point into the temporary folder, which keeps the tool search and the
        // stored data away from the real home.
        qputenv("HOME", QFile::encodeName(root() + u"/home"_s));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root() + u"/data"_s));
        QVERIFY(QDir().mkpath(root() + u"/home/.local/bin"_s));
        const auto executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // Tools a link may offer, outside the places the search looks at.
        for (const QString& name : {u"claude"_s, u"codex"_s, u"gemini"_s, u"tool"_s})
            writeTool(root() + u"/opt/"_s + name, executable);
        // The right name without the execute bit, for the row where the offered file can't be run.
        writeTool(root() + u"/plain/claude"_s, QFile::ReadOwner | QFile::WriteOwner);
        // A tool in a folder that anybody may write: anybody could replace it later.
        writeTool(root() + u"/open/claude"_s, executable);
        // Each hex digit is one of Qt's four groups (owner, user, group, other), and 7 grants
        // read, write and execute. Only the folder is opened up; the script inside keeps its
        // owner-only permissions.
        QVERIFY(QFile::setPermissions(root() + u"/open"_s, QFileDevice::Permissions(0x7777)));
        m_settings.emplace(root() + u"/settings.ini"_s, QSettings::IniFormat);
        m_store.emplace(root() + u"/data"_s, &*m_settings);
        m_model.emplace(&*m_store, TestPlatform::toolSearch(), TestPlatform::connectionCheck());
    }

    void cleanup()
    {
        m_model.reset();
        // Work still in the pool may use the store or the folder, so it has to end before either
        // goes. The model goes first because it holds a pointer to the store.
        Handoff::pool()->waitForDone();
        m_store.reset();
        m_settings.reset();
        m_root.reset();
    }

    void parse_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<std::optional<Request>>("expected");
        const auto request = [](Provider provider, const QString& path = {}) {
            // An empty path becomes no path, so a row for "path=" and a row without the item
            // expect the same request.
            return std::optional<Request>(
                Request{provider, path.isEmpty() ? std::nullopt : std::optional<QString>(path)});
        };
        const std::optional<Request> ignored;

        QTest::newRow("ramong") << u"ramong://connect?provider=claude&path=/a/claude"_s
                                << request(Provider::claude, u"/a/claude"_s);
        QTest::newRow("ruk") << u"ruk://connect?provider=codex&path=/a/codex"_s
                             << request(Provider::codex, u"/a/codex"_s);
        QTest::newRow("no path") << u"ramong://connect?provider=gemini"_s
                                 << request(Provider::gemini);
        // An empty value still counts as the first path, so the later one is not used to fill the
        // gap.
        QTest::newRow("empty first path wins")
            << u"ramong://connect?provider=gemini&path=&path=/a/gemini"_s
            << request(Provider::gemini);
        QTest::newRow("first provider wins")
            << u"ramong://connect?provider=codex&provider=web"_s << request(Provider::codex);
        // Percent codes are decoded once and a bare plus is not turned into a space: %20 gives a
        // space, %2B a plus, and %26 an ampersand that belongs to the path instead of starting a
        // new item.
        QTest::newRow("decoded, plus kept")
            << u"ramong://connect?provider=claude&path=/a%20b/c+d%2Be%26f/claude"_s
            << request(Provider::claude, u"/a b/c+d+e&f/claude"_s);
        QTest::newRow("path after host, fragment, other items")
            << u"ramong://connect/more?x=1&provider=codex#frag"_s << request(Provider::codex);
        QTest::newRow("upper-case provider")
            << u"ramong://connect?provider=Claude&path=/a/claude"_s << ignored;
        QTest::newRow("web") << u"ramong://connect?provider=web"_s << ignored;
        QTest::newRow("none") << u"ramong://connect?provider=none"_s << ignored;
        // The first provider decides even when it is refused; a valid one behind it does not
        // rescue the link.
        QTest::newRow("first provider refused")
            << u"ramong://connect?provider=web&provider=claude"_s << ignored;
        QTest::newRow("provider without value")
            << u"ramong://connect?provider&path=/a"_s << ignored;
        QTest::newRow("no provider") << u"ramong://connect?path=/a/claude"_s << ignored;
        QTest::newRow("no query") << u"ramong://connect"_s << ignored;
        QTest::newRow("other scheme") << u"https://connect?provider=claude"_s << ignored;
        // QUrl turns schemes and hosts into lower case, so this row and the upper-case host row
        // need a check on the text as it was given.
        QTest::newRow("upper-case scheme") << u"RAMONG://connect?provider=claude"_s << ignored;
        QTest::newRow("other host") << u"ramong://connected?provider=claude"_s << ignored;
        QTest::newRow("upper-case host") << u"ramong://Connect?provider=claude"_s << ignored;
        // Without the two slashes, connect is the path of the URL and the host is empty.
        QTest::newRow("no host") << u"ramong:connect?provider=claude"_s << ignored;
        QTest::newRow("not a link") << u"--onboarding"_s << ignored;
    }

    void parse()
    {
        QFETCH(QString, link);
        QFETCH(std::optional<Request>, expected);
        QCOMPARE(ConnectLink::parse(link), expected);
    }

    void open_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("installed"); // in ~/.local/bin, where the search finds them
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("connected"); // the stored path afterwards; empty: none

        // Builds the exact alert text. The full path stands last, after a blank line, so the user
        // sees which program would be run.
        const auto confirm = [](const QString& name, const QString& path) {
            return u"confirm "_s + name +
                   u"에 연결할까요? | 라몽이 할 일마다 아래 프로그램을 실행해 처리 방법을 "
                   u"받아옵니다.\n\n"_s +
                   path;
        };
        const QString claude = u"Claude Code"_s;
        const QString notFound =
            u"notFound Claude Code을(를) 찾지 못했어요 | 설치 후 다시 시도하세요."_s;

        // A copy is installed in the searched folder too, which shows that a usable offered path
        // is taken before the search's result.
        QTest::newRow("offered path, confirmed")
            << QStringList{u"ramong://connect?provider=claude&path=ROOT/opt/claude"_s}
            << QStringList{u"claude"_s} << true
            << QStringList{u"show"_s, confirm(claude, u"ROOT/opt/claude"_s)}
            << u"ROOT/opt/claude"_s;
        QTest::newRow("offered path, cancelled")
            << QStringList{u"ramong://connect?provider=claude&path=ROOT/opt/claude"_s}
            << QStringList{} << false
            << QStringList{u"show"_s, confirm(claude, u"ROOT/opt/claude"_s)} << QString();
        QTest::newRow("ruk scheme")
            << QStringList{u"ruk://connect?provider=claude&path=ROOT/opt/claude"_s} << QStringList{}
            << true << QStringList{u"show"_s, confirm(claude, u"ROOT/opt/claude"_s)}
            << u"ROOT/opt/claude"_s;
        // ROOT/opt/tool exists and is executable, but its file name is not that of the provider's
        // tool, so the offer is passed over and the search decides.
        QTest::newRow("path of another tool: the search's result")
            << QStringList{u"ramong://connect?provider=claude&path=ROOT/opt/tool"_s}
            << QStringList{u"claude"_s} << true
            << QStringList{u"show"_s, confirm(claude, u"HOME/.local/bin/claude"_s)}
            << u"HOME/.local/bin/claude"_s;
        QTest::newRow("path of another tool, nothing found")
            << QStringList{u"ramong://connect?provider=claude&path=ROOT/opt/codex"_s}
            << QStringList{} << true << QStringList{u"show"_s, notFound} << QString();
        QTest::newRow("relative path")
            << QStringList{u"ramong://connect?provider=claude&path=opt/claude"_s}
            << QStringList{u"claude"_s} << true
            << QStringList{u"show"_s, confirm(claude, u"HOME/.local/bin/claude"_s)}
            << u"HOME/.local/bin/claude"_s;
        QTest::newRow("not executable")
            << QStringList{u"ramong://connect?provider=claude&path=ROOT/plain/claude"_s}
            << QStringList{} << true << QStringList{u"show"_s, notFound} << QString();
        QTest::newRow("empty first path, valid second")
            << QStringList{u"ramong://connect?provider=claude&path=&path=ROOT/opt/claude"_s}
            << QStringList{} << true << QStringList{u"show"_s, notFound} << QString();
        QTest::newRow("no path") << QStringList{u"ramong://connect?provider=gemini"_s}
                                 << QStringList{u"gemini"_s} << true
                                 << QStringList{u"show"_s, confirm(u"Gemini CLI"_s,
                                                                   u"HOME/.local/bin/gemini"_s)}
                                 << u"HOME/.local/bin/gemini"_s;
        // The name check would pass, while the file check and the launch stop at the NUL.
        QTest::newRow("NUL in the path: the search's result")
            << QStringList{u"ramong://connect?provider=claude&path=ROOT/opt/tool%00/claude"_s}
            << QStringList{u"claude"_s} << true
            << QStringList{u"show"_s, confirm(claude, u"HOME/.local/bin/claude"_s)}
            << u"HOME/.local/bin/claude"_s;
        QTest::newRow("folder others may write: the search's result")
            << QStringList{u"ramong://connect?provider=claude&path=ROOT/open/claude"_s}
            << QStringList{u"claude"_s} << true
            << QStringList{u"show"_s, confirm(claude, u"HOME/.local/bin/claude"_s)}
            << u"HOME/.local/bin/claude"_s;
        // A link that parse() refuses leaves no trace: not even the onboarding window is shown,
        // although the tool is installed.
        QTest::newRow("upper-case provider")
            << QStringList{u"ramong://connect?provider=Claude&path=ROOT/opt/claude"_s}
            << QStringList{u"claude"_s} << true << QStringList{} << QString();
        QTest::newRow("web") << QStringList{u"ramong://connect?provider=web"_s} << QStringList{}
                             << true << QStringList{} << QString();
        // Each link is answered before the next is looked at, even when the first needs a search.
        QTest::newRow("two links in one delivery")
            << QStringList{u"ramong://connect?provider=codex"_s,
                           u"ramong://connect?provider=claude&path=ROOT/opt/claude"_s}
            << QStringList{u"codex"_s} << true
            << QStringList{u"show"_s, confirm(u"Codex (ChatGPT)"_s, u"HOME/.local/bin/codex"_s),
                           u"show"_s, confirm(claude, u"ROOT/opt/claude"_s)}
            << QString();
    }

    void open()
    {
        QFETCH(QStringList, links);
        QFETCH(QStringList, installed);
        QFETCH(bool, answer);
        QFETCH(QStringList, events);
        QFETCH(QString, connected);
        for (const QString& name : installed)
            writeTool(root() + u"/home/.local/bin/"_s + name,
                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (QString& link : links)
            link = expand(link);
        AnsweringUi ui;
        ui.answer = answer;
        ConnectLink handler(&*m_model, &ui, &TrustedPath::isTrustedFile);
        // The spy must exist before open(), or an idle signal sent during that call would be
        // missed.
        QSignalSpy idle(&handler, &ConnectLink::idle);

        handler.open(links);

        // Idle is expected once for the whole delivery, not once for each link.
        QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 20000);
        for (QString& event : events)
            event = expand(event);
        QCOMPARE(ui.events, events);
        // A confirmed connection is tested in the background and may outlast idle. The store and
        // the log are final only after that.
        QTRY_VERIFY_WITH_TIMEOUT(testsFinished(), 20000);
        // Which of two connections is stored depends on timing, so the connected column is not
        // used for this row.
        if (links.size() > 1) {
            // Both were confirmed and tested; whichever passed last is the one in force.
            QCOMPARE(m_model->states().size(), 2);
            QVERIFY(m_store->provider() == Provider::codex ||
                    m_store->provider() == Provider::claude);
            return;
        }
        if (connected.isEmpty()) {
            QCOMPARE(m_store->providerPath(), std::nullopt);
            QVERIFY(runs().isEmpty()); // nothing was run without a confirmation
            return;
        }
        QCOMPARE(m_store->providerPath(), expand(connected));
        // Exactly one line: the confirmed path was run once, and no other copy of the tool was
        // started.
        QCOMPARE(runs(), QStringList{expand(connected)});
    }

    // One delivery can carry as many links as the hand-off holds; each would be a search and
    // a modal alert. Repeats are merged, and past a handful the rest are dropped with one line.
    void floodOfLinksIsMergedAndBounded()
    {
        AnsweringUi ui;
        ui.answer = false;
        ConnectLink handler(&*m_model, &ui, &TrustedPath::isTrustedFile);
        QStringList links;
        for (int i = 0; i < 1500; ++i)
            links << expand(u"ramong://connect?provider=claude&path=ROOT/opt/claude"_s);
        // Twenty different paths, so none can be merged. None of these files exists and codex is
        // not installed, so each one handled ends in a not-found alert.
        for (int i = 0; i < 20; ++i)
            links << expand(u"ramong://connect?provider=codex&path=ROOT/opt/%1/codex"_s.arg(i));
        QSignalSpy idle(&handler, &ConnectLink::idle);
        // The merged claude link takes one place and leaves maxQueued - 1 for the codex links. If
        // maxQueued were 8, 7 of the 20 would fit and 13 would be dropped.
        const qsizetype dropped = 20 - (ConnectLink::maxQueued - 1);
        // Has to be set before open(), with the exact text and count. Qt Test fails the function
        // if the message never comes.
        QTest::ignoreMessage(
            QtWarningMsg,
            u"라몽: 연결 링크가 너무 많아 %1개를 무시했어요."_s.arg(dropped).toUtf8().constData());

        handler.open(links);

        QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, 60000);
        // One confirmation for the repeated link, the other waiting places for the first others.
        const qsizetype shown = ConnectLink::maxQueued;
        // Two events for each link handled: the window, then either the claude confirmation or a
        // codex not-found alert.
        QCOMPARE(ui.events.size(), 2 * shown);
        QCOMPARE(ui.events.count(u"show"_s), shown);
        QVERIFY(ui.events[1].endsWith(expand(u"ROOT/opt/claude"_s)));
        QVERIFY(runs().isEmpty());
    }

    // A link that arrives while an alert waits for its answer is looked at afterwards.
    void linkArrivingDuringAnAlertWaits()
    {
        AnsweringUi ui;
        ui.answer = false;
        ConnectLink handler(&*m_model, &ui, &TrustedPath::isTrustedFile);
        const QString first = expand(u"ramong://connect?provider=claude&path=ROOT/opt/claude"_s);
        const QString second = expand(u"ruk://connect?provider=codex&path=ROOT/opt/codex"_s);
        bool sent = false;
        // The second link's alert calls this as well; the flag keeps it from sending the link
        // again.
        ui.whileShown = [&] {
            if (sent)
                return;
            sent = true;
            handler.open({second});
            QTest::qWait(100); // the alert's own event loop keeps running
            // Still only the window and the alert of the first link, although the second was
            // delivered and the event loop has run.
            QCOMPARE(ui.events.size(), 2);
        };
        QSignalSpy idle(&handler, &ConnectLink::idle);

        handler.open({first});

        // A single idle covers both links: the one that arrived during the alert joins the same
        // round, and its two events follow the first two.
        QTRY_COMPARE(idle.size(), 1);
        QCOMPARE(ui.events.size(), 4);
        QVERIFY(ui.events[1].startsWith(u"confirm Claude Code"_s));
        QVERIFY(ui.events[3].startsWith(u"confirm Codex (ChatGPT)"_s));
    }
};

QTEST_GUILESS_MAIN(TestConnectLink)
#include "tst_ConnectLink.moc"
