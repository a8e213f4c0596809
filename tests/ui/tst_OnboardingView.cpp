/*
 * Drives the onboarding window as a user would, by clicks and keys, and checks its rows, its
 * buttons, the stored settings and what it asks of the desktop. Each test gets a new temporary
 * HOME, in which it may install shell scripts as tools before showing the window, because showing
 * it starts the search. Results arrive through the event loop, so the tests check the immediate
 * state right after an action and then poll for the final one. Scripts that must hang wait for a
 * file that release() creates, which lets a test decide when they end.
 */
#include "FakeDesktop.h"
#include "TestPlatform.h"
#include "core/Handoff.h"
#include "core/connect/OnboardingModel.h"
#include "core/todos/Store.h"
#include "ui/onboarding/BusyIndicator.h"
#include "ui/onboarding/CLIRow.h"
#include "ui/onboarding/OnboardingView.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

// Its palettes need the style, which it does not include itself.
#include "Contrast.h"
#include "ScreenShot.h"

#include <optional>

using namespace Qt::StringLiterals;
using Kind = ConnState::Kind;

namespace {

QStringList texts(const QList<QPushButton*>& buttons)
{
    QStringList shown;
    for (const QPushButton* button : buttons)
        shown << button->text();
    return shown;
}

// Finds the first button with exactly this text, or null if there is none. Visibility is judged
// relative to the window, so a button in a folded part is skipped even though it exists. Pass a
// row to limit the search: "다시 확인" is a button of the window and also of a row that needs a login.
QPushButton* buttonNamed(const QWidget* in, const QString& text)
{
    for (QPushButton* button : in->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisibleTo(in->window()))
            return button;
    }
    return nullptr;
}

// A label that exists but is hidden does not count, so this can also show that something is still
// folded away.
bool showsText(const QWidget* in, const QString& text)
{
    for (const QLabel* label : in->findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisibleTo(in->window()))
            return true;
    }
    return false;
}

// Asks only whether the indicator is shown within its row, whatever the state of the window around
// it.
bool spins(const CLIRow* row)
{
    return row->findChild<BusyIndicator*>()->isVisibleTo(row);
}

} // namespace

// The real connection model and store behind the view, with shell scripts standing in for the
// tools in a temporary HOME's ~/.local/bin, where the model's search looks first.
class TestOnboardingView : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> m_root;
    // The fixtures are optionals so that init() can build them anew for each test and cleanup()
    // can destroy them in a chosen order. The view holds pointers to the model, store and desktop,
    // and the model and store point further down, so the users must go before what they use.
    std::optional<QSettings> m_settings;
    std::optional<Store> m_store;
    std::optional<OnboardingModel> m_model;
    std::optional<FakeDesktop> m_desktop;
    std::optional<OnboardingView> m_view;
    // Receives what the model would put on the clipboard, so the tests leave the real one alone.
    QString m_copied;

    QString root() const { return m_root->path(); }
    QString bin() const { return root() + u"/home/.local/bin"_s; }
    QString releasePath() const { return root() + u"/release"_s; }
    // Opening for writing creates the empty file, and its existence is the whole signal. Calling
    // it again does no harm, which lets cleanup() call it after a test that already did.
    void release() { QFile(releasePath()).open(QIODevice::WriteOnly); }

    // kind: "pass", "fail", "login"; "slow-…" first waits for release().
    QString install(Provider provider, QString kind)
    {
        // The script takes the name of the provider's tool in bin(), and its path is returned for
        // comparison with what the rows show. The path is empty if the file could not be opened.
        QByteArray body = "#!/bin/sh\n";
        if (kind.startsWith(u"slow-"_s)) {
            // Drops the five characters of "slow-", so "slow-pass" waits first and then behaves as
            // "pass".
            kind = kind.mid(5);
            body +=
                "while [ ! -e '" + QFile::encodeName(releasePath()) + "' ]; do sleep 0.05; done\n";
        }
        // "fail" and "login" both end with exit code 1 and differ only in the message on stderr,
        // so it is the message that makes the model report a needed login instead of a plain
        // failure. Any other kind is treated as "login".
        if (kind == u"pass"_s)
            body += "echo '연결됨'\n";
        else if (kind == u"fail"_s)
            body += "echo 'boom' >&2\nexit 1\n";
        else
            body += "echo 'please log in first' >&2\nexit 1\n";
        QFile file(bin() + u'/' + rawValue(provider));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(body);
        file.close();
        // A newly created file is not executable, and without this bit the script could not be run
        // as a tool.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file.fileName();
    }

    // Gives null for a provider without a row. The tests use the result directly, since they
    // expect a row for each tool they ask about.
    CLIRow* row(Provider provider) const
    {
        for (CLIRow* candidate : m_view->rows()) {
            if (candidate->provider() == provider)
                return candidate;
        }
        return nullptr;
    }

    // One entry per row, in the order of the rows, so a single comparison covers both their number
    // and their states.
    QList<Kind> kinds() const
    {
        QList<Kind> shown;
        for (const CLIRow* candidate : m_view->rows())
            shown << candidate->state().kind;
        return shown;
    }

    // Says only that no search is running; a row that is testing counts as settled. Poll it after
    // show(), which puts the rows into checking at once.
    bool settled() const { return !kinds().contains(Kind::checking); }

    QPushButton* autoButton() const { return buttonNamed(&*m_view, u"자동 연결"_s); }

private slots:
    // Qt Test calls this before each test function and before each data row, so no settings or
    // scripts carry over from one to the next.
    void init()
    {
        m_root.emplace();
        QVERIFY(QDir().mkpath(bin()));
        // The environment has to point into the temporary directory before the model is built and
        // searches, or the tools and settings of the person running the tests would be found.
        qputenv("HOME", QFile::encodeName(root() + u"/home"_s));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root() + u"/data"_s));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root() + u"/config"_s));
        m_settings.emplace(root() + u"/settings.ini"_s, QSettings::IniFormat);
        m_store.emplace(root() + u"/data"_s, &*m_settings);
        m_model.emplace(&*m_store, TestPlatform::toolSearch(), TestPlatform::connectionCheck());
        // Must come before the first click on the copy button, so that no test reaches the system
        // clipboard.
        m_model->setClipboard([this](const QString& text) { m_copied = text; });
        m_desktop.emplace();
        m_view.emplace(&*m_model, &*m_store, &*m_desktop);
    }

    void cleanup()
    {
        // Comes first so that a script still waiting can exit, even when a failed check left the
        // test before its own release().
        release();
        m_view.reset();
        m_model.reset();
        m_store.reset();
        m_settings.reset();
        // Waits for tasks still in the pool before the directory is deleted, so none of them works
        // on files that are disappearing.
        Handoff::pool()->waitForDone();
        m_root.reset();
    }

    void rowsGoFromTheSearchThroughTheTest()
    {
        const QString claude = install(Provider::claude, u"pass"_s);
        const QString codex = install(Provider::codex, u"login"_s);
        const QString gemini = install(Provider::gemini, u"fail"_s);
        QCOMPARE(m_view->size(), QSize(560, 680));

        m_view->show(); // showing the window searches
        // show() has started the searches, but the event loop has not run since, so no result can
        // have arrived and the comparison does not depend on timing.
        QCOMPARE(kinds(), QList<Kind>(3, Kind::checking));
        for (CLIRow* each : m_view->rows()) {
            QCOMPARE(each->detail(), u"찾는 중…"_s);
            QVERIFY(spins(each));
            QVERIFY(each->actions().isEmpty());
        }
        // Automatic connection has nothing to work with until the search ends, so its button is
        // off meanwhile.
        QVERIFY(!autoButton()->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        // A search only finds the files and does not run the connection test, so the scripts that
        // will fail look the same as the one that will pass.
        QCOMPARE(kinds(), QList<Kind>(3, Kind::found));
        QVERIFY(autoButton()->isEnabled());
        for (const auto& [provider, path] :
             {std::pair{Provider::claude, claude}, std::pair{Provider::codex, codex},
              std::pair{Provider::gemini, gemini}}) {
            QCOMPARE(row(provider)->detail(), path);
            QVERIFY(!spins(row(provider)));
            QCOMPARE(texts(row(provider)->actions()), QStringList{u"연결"_s});
            QVERIFY(row(provider)->accessibleName().startsWith(displayName(provider)));
        }

        // The three tests are started one after the other without waiting, so they overlap. Each
        // row must change within the click itself and lose its buttons, so a second click cannot
        // start another test of the same tool.
        for (CLIRow* each : m_view->rows()) {
            each->actions().first()->click();
            QCOMPARE(each->state().kind, Kind::testing);
            QCOMPARE(each->detail(), u"연결 확인 중… (최대 1~2분)"_s);
            QVERIFY(spins(each));
            QVERIFY(each->actions().isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!kinds().contains(Kind::testing), 30000);

        QCOMPARE(row(Provider::claude)->state(), ConnState::ok(claude));
        QCOMPARE(row(Provider::claude)->detail(), u"연결됨 · "_s + claude);
        QCOMPARE(texts(row(Provider::claude)->actions()), QStringList{u"다시 테스트"_s});
        QCOMPARE(row(Provider::codex)->state(), ConnState::needsLogin(codex));
        QCOMPARE(row(Provider::codex)->detail(), u"로그인이 필요해요"_s);
        QCOMPARE(texts(row(Provider::codex)->actions()),
                 (QStringList{u"로그인"_s, u"다시 확인"_s}));
        // Only the kind is compared here, as the failed state also carries a message; the next
        // check reads that message, the script's stderr, from the row.
        QCOMPARE(row(Provider::gemini)->state().kind, Kind::failed);
        QCOMPARE(row(Provider::gemini)->detail(), u"boom"_s);
        QCOMPARE(texts(row(Provider::gemini)->actions()), QStringList{u"연결"_s});
        // Claude is the only tool whose test passed, so it becomes the provider although the other
        // two were tried as well.
        QCOMPARE(m_store->provider(), Provider::claude);
        QVERIFY(showsText(&*m_view, u"지금 쓰는 AI: Claude Code"_s));

        // The login goes to the fake desktop, which records it. The exact path of the found tool
        // must be passed along, not just the provider.
        buttonNamed(row(Provider::codex), u"로그인"_s)->click();
        QCOMPARE(m_desktop->logins,
                 (QList<std::pair<Provider, QString>>{{Provider::codex, codex}}));
        ScreenShot::save(&*m_view, u"onboarding-tested"_s);

        // "다시 확인" tests the same path again.
        buttonNamed(row(Provider::codex), u"다시 확인"_s)->click();
        // Seeing testing first is what gives the wait below its meaning: the row was in needsLogin
        // before the click, so polling alone could pass on the old state.
        QCOMPARE(row(Provider::codex)->state(), ConnState::testing(codex));
        QTRY_COMPARE_WITH_TIMEOUT(row(Provider::codex)->state(), ConnState::needsLogin(codex),
                                  20000);
    }

    void missingToolsOfferTheirInstallationPages_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QUrl>("page");
        QTest::newRow("claude") << Provider::claude << u"Claude Pro/Max 구독"_s
                                << QUrl(u"https://docs.claude.com/en/docs/claude-code/setup"_s);
        QTest::newRow("codex")
            << Provider::codex << u"ChatGPT Plus/Pro 구독"_s
            << QUrl(u"https://github.com/openai/codex#installing-and-running-codex-cli"_s);
        QTest::newRow("gemini")
            << Provider::gemini << u"Google 계정 (무료 한도)"_s
            << QUrl(u"https://github.com/google-gemini/gemini-cli#-installation"_s);
    }

    // Nothing is installed in this test, so each search ends in notFound and the row offers the
    // installation page instead of a connection.
    void missingToolsOfferTheirInstallationPages()
    {
        QFETCH(Provider, provider);
        QFETCH(QString, plan);
        QFETCH(QUrl, page);
        m_view->show();
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        QCOMPARE(row(provider)->state(), ConnState::notFound());
        QCOMPARE(row(provider)->detail(), u"설치되지 않음 · "_s + plan);
        QCOMPARE(texts(row(provider)->actions()), QStringList{u"설치 방법"_s});

        row(provider)->actions().first()->click();
        QCOMPARE(m_desktop->opened, QList<QUrl>{page});

        // With nothing to try, automatic connection says so at once.
        QVERIFY(showsText(&*m_view, u"이 컴퓨터에 설치된 AI를 찾아 연결합니다."_s));
        // No event loop runs between the click and the checks, so the answer has to be there when
        // click() returns, and no automatic run may be left open.
        autoButton()->click();
        QVERIFY(showsText(&*m_view,
                          u"설치된 AI CLI를 찾지 못했어요. 아래에서 설치하거나 웹 AI를 쓰세요."_s));
        QVERIFY(!m_model->autoRunning());
    }

    void automaticConnectionKeepsTheWindowResponsive()
    {
        // Passes in the end, but not before release(), so the automatic run is certain to be still
        // going during the checks in between.
        const QString claude = install(Provider::claude, u"slow-pass"_s);
        m_view->show();
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        auto* box = m_view->findChildren<BusyIndicator*>().first(); // the box's, made first
        QVERIFY(!box->isVisibleTo(&*m_view));

        autoButton()->click();
        QVERIFY(box->isVisibleTo(&*m_view));
        QVERIFY(!autoButton()->isEnabled());
        QCOMPARE(row(Provider::claude)->state(), ConnState::testing(claude));

        // The stand-in hangs; the window still answers, and "다시 확인" searches anew around it.
        // Fixed on purpose: the test must not end in this time.
        QTest::qWait(300);
        // The row of the tool under test has no buttons now, so this finds the window's own
        // button. The new search must leave the running test alone, while the rows without a tool
        // go back to checking.
        buttonNamed(&*m_view, u"다시 확인"_s)->click();
        QCOMPARE(row(Provider::claude)->state(), ConnState::testing(claude));
        QCOMPARE(row(Provider::codex)->state(), ConnState::checking());
        QVERIFY(!autoButton()->isEnabled());
        // The spy shows that Return is handled while the script still hangs, and that one key
        // press asks for the end exactly once.
        QSignalSpy done(&*m_view, &OnboardingView::doneRequested);
        QTest::keyClick(&*m_view, Qt::Key_Return);
        QCOMPARE(done.size(), 1);

        release();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->autoRunning(), 20000);
        QVERIFY(!box->isVisibleTo(&*m_view));
        // The mark is drawn, not a colour emoji that shows as an empty box without its font.
        QVERIFY(showsText(&*m_view, u"Claude Code에 연결됐어요!"_s));
        const auto marks = m_view->findChildren<QLabel*>();
        // The mark is recognised by its accessible name and must hold a picture, because a label
        // with a null pixmap would be visible but empty.
        QVERIFY(std::any_of(marks.begin(), marks.end(), [&](const QLabel* label) {
            return label->accessibleName() == u"연결됨"_s && label->isVisibleTo(&*m_view) &&
                   !label->pixmap().isNull();
        }));
        for (const QLabel* label : marks)
            QVERIFY2(!label->text().contains(QChar(0x2705)), qPrintable(label->text()));
        ScreenShot::save(&*m_view, u"onboarding-auto-connected"_s);
        QCOMPARE(row(Provider::claude)->state(), ConnState::ok(claude));
    }

    void aHangingSearchLeavesTheWindowUsable()
    {
        // With no tool in the usual folders the search asks the login shell, whose start-up
        // files here wait for release().
        const QByteArray wait =
            "while [ ! -e '" + QFile::encodeName(releasePath()) + "' ]; do sleep 0.05; done\n";
        // As a login shell, bash reads the first of its profile files that it finds, while a plain
        // sh reads .profile. Writing both makes either shell wait.
        for (const char* profile : {"/home/.bash_profile", "/home/.profile"}) {
            QFile file(root() + QLatin1StringView(profile));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(wait) == wait.size());
        }
        m_view->show();
        // Fixed on purpose: the searches wait for release(), so none may end in this time.
        QTest::qWait(300);
        QCOMPARE(kinds(), QList<Kind>(3, Kind::checking));
        QVERIFY(!autoButton()->isEnabled());

        // Choosing a web AI and closing the window must work in the middle of a search. Closing
        // alone does not mark onboarding as finished.
        buttonNamed(&*m_view, u"웹 AI 쓰기"_s)->click();
        QCOMPARE(m_store->provider(), Provider::web);
        QVERIFY(m_view->close());
        QVERIFY(!m_store->onboarded());

        // The window is closed but not destroyed, so late results still reach its rows; the
        // scripts only delayed the search, which then finds no tool.
        release();
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        QCOMPARE(kinds(), QList<Kind>(3, Kind::notFound));
    }

    void onlyDoneMarksOnboarding()
    {
        QSignalSpy done(&*m_view, &OnboardingView::doneRequested);
        m_view->show();
        QVERIFY(m_view->close());
        QVERIFY(!m_store->onboarded());
        QCOMPARE(done.size(), 0);

        // Return is "완료" wherever the focus is: a button clicked before (the login
        // button would open a second terminal) is not pressed again.
        m_view->show();
        // Key presses go to the focus widget, and there is one only while the window is active.
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&*m_view));
        QPushButton* copy = buttonNamed(&*m_view, u"프롬프트 복사"_s);
        QTest::mouseClick(copy, Qt::LeftButton);
        // Set explicitly because a click does not give a button the focus on every platform.
        copy->setFocus(Qt::MouseFocusReason);
        QVERIFY(buttonNamed(&*m_view, u"복사됨 ✓"_s));
        // Emptied so that a second press of the copy button by the Return key below would show up
        // as new text.
        m_copied.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(m_copied.isEmpty());
        QVERIFY(m_store->onboarded());
        QCOMPARE(done.size(), 1);
        // Reads through a separate QSettings object, which shows that the value went into the
        // settings under this key and is not just held by the store.
        QVERIFY(QSettings(root() + u"/settings.ini"_s, QSettings::IniFormat)
                    .value(u"onboarded"_s)
                    .toBool());
    }

    void copyingShowsItsConfirmationForTwoSeconds()
    {
        m_view->show();
        buttonNamed(&*m_view, u"프롬프트 복사"_s)->click();
        QCOMPARE(m_copied, OnboardingModel::setupPrompt());
        QVERIFY(buttonNamed(&*m_view, u"복사됨 ✓"_s));
        // The limit is twice the two seconds, which leaves room for a slow machine. The button is
        // looked up by its first label again, so the wait ends when that text is back.
        QTRY_VERIFY_WITH_TIMEOUT(buttonNamed(&*m_view, u"프롬프트 복사"_s), 4000);
    }

    void thePromptOpensSelectable()
    {
        m_view->show();
        auto* disclosure = m_view->findChild<QToolButton*>();
        QCOMPARE(disclosure->text(), u"프롬프트 보기"_s);
        // Only a visible label counts, so the prompt may already exist in the folded part.
        QVERIFY(!showsText(&*m_view, OnboardingModel::setupPrompt()));
        disclosure->click();
        QVERIFY(showsText(&*m_view, OnboardingModel::setupPrompt()));
        for (const QLabel* label : m_view->findChildren<QLabel*>()) {
            if (label->text() == OnboardingModel::setupPrompt())
                QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        }
        ScreenShot::save(&*m_view, u"onboarding-prompt"_s,
                         [this] { QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000); });
    }

    void webChoicesWriteOnlyTheProvider()
    {
        // Starts from a provider with a path, so that the checks at the end can tell whether the
        // web choices touched the path.
        m_store->setProvider(Provider::codex);
        m_store->setProviderPath(u"/x/codex"_s);
        m_view->show();
        QVERIFY(showsText(&*m_view, u"지금 쓰는 AI: Codex (ChatGPT)"_s));

        // The picker stores the web target whatever the provider is.
        QCOMPARE(m_store->webTarget(), WebTarget::chatgpt);
        // The text has to match exactly, so this is the picker's segment and not something
        // labelled "Claude Code". Picking a target leaves the provider at codex.
        buttonNamed(&*m_view, u"Claude"_s)->click();
        QCOMPARE(m_store->webTarget(), WebTarget::claude);
        QCOMPARE(m_store->provider(), Provider::codex);
        QCOMPARE(QSettings(root() + u"/settings.ini"_s, QSettings::IniFormat)
                     .value(u"webTarget"_s)
                     .toString(),
                 u"claude"_s);
        buttonNamed(&*m_view, u"ChatGPT"_s)->click();
        QCOMPARE(m_store->webTarget(), WebTarget::chatgpt);
        // The other direction: a change made in the store must move the picker, and with it
        // exactly one segment stays checked.
        m_store->setWebTarget(WebTarget::claude);
        QVERIFY(buttonNamed(&*m_view, u"Claude"_s)->isChecked());
        QVERIFY(!buttonNamed(&*m_view, u"ChatGPT"_s)->isChecked());

        buttonNamed(&*m_view, u"웹 AI 쓰기"_s)->click();
        QCOMPARE(m_store->provider(), Provider::web);
        QVERIFY(showsText(&*m_view, u"지금 쓰는 AI: 웹 AI (ChatGPT · Claude)"_s));
        buttonNamed(&*m_view, u"AI 없이 쓰기"_s)->click();
        QCOMPARE(m_store->provider(), Provider::none);
        QVERIFY(showsText(&*m_view, u"지금 쓰는 AI: AI 없이"_s));
        // Switching to the web and then to no AI has replaced the provider twice, yet the path set
        // at the start is still there for a return to the tool.
        QCOMPARE(m_store->providerPath(), u"/x/codex"_s);
        QVERIFY(!m_store->onboarded());
    }

    void theKeyboardReachesEveryControlInOrder()
    {
        // With just this tool present the rows offer "연결", "설치 방법" and "설치 방법", which fixes the
        // expected tab order below.
        install(Provider::claude, u"pass"_s);
        m_view->show();
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&*m_view));
        QCOMPARE(QApplication::focusWidget(), buttonNamed(&*m_view, u"완료"_s));

        // From "완료" the focus goes round the window once, top to bottom.
        QStringList visited;
        // The bound ends the loop if the focus never gets back to "완료". The expected round takes
        // 11 steps, well under 30.
        for (int step = 0; step < 30; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            const QString name =
                QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name);
            // Recorded before any key is sent to the control, since pressing the copy button
            // changes its label.
            visited << name;
            if (name == u"프롬프트 복사"_s)
                QTest::keyClick(focused, Qt::Key_Space); // Space presses the focused button
            if (name == u"ChatGPT"_s) {
                // The picker is one stop; the arrow keys choose within it.
                QTest::keyClick(focused, Qt::Key_Right);
                // The arrow moved both the focus and the choice. The next Tab then has to leave
                // the picker, so "Claude" does not appear in the visited list.
                QCOMPARE(m_store->webTarget(), WebTarget::claude);
            }
            if (name == u"완료"_s)
                break;
        }
        QCOMPARE(visited,
                 (QStringList{u"자동 연결"_s, u"다시 확인"_s, u"연결"_s, u"설치 방법"_s,
                              u"설치 방법"_s, u"프롬프트 복사"_s, u"프롬프트 보기"_s,
                              u"웹 AI 쓰기"_s, u"ChatGPT"_s, u"AI 없이 쓰기"_s, u"완료"_s}));
        QCOMPARE(m_copied, OnboardingModel::setupPrompt());
        // A screen reader hears which tool a row's button acts on.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(buttonNamed(row(Provider::codex), u"설치 방법"_s))
                ->text(QAccessible::Description),
            u"Codex (ChatGPT): 설치되지 않음 · ChatGPT Plus/Pro 구독"_s);

        // The prompt, once open, is next after its disclosure and can be selected by keys.
        buttonNamed(&*m_view, u"웹 AI 쓰기"_s)->setFocus();
        // Shift+Tab steps back from the web button to the disclosure, Space opens it, and Tab must
        // then land on the prompt instead of returning to the web button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QAccessible::queryAccessibleInterface(QApplication::focusWidget())
                     ->text(QAccessible::Name),
                 u"프롬프트"_s);

        // The Tab reason makes the focus look as if the keyboard had brought it there, which is
        // what this picture is meant to show.
        buttonNamed(&*m_view, u"다시 확인"_s)->setFocus(Qt::TabFocusReason);
        ScreenShot::save(&*m_view, u"onboarding-focus"_s);
        m_view->findChild<QToolButton*>()->click(); // the prompt folds away again
        // The arrow key chose this segment earlier, so it is the one that takes the focus when the
        // keyboard enters the picker.
        buttonNamed(&*m_view, u"Claude"_s)->setFocus(Qt::TabFocusReason);
        ScreenShot::save(&*m_view, u"onboarding-focus-picker"_s);
    }

    // On a 1024×600 screen the window is shorter than its content: the sections scroll and
    // the bottom bar with "완료" stays in the window.
    void aShortScreenScrollsTheSectionsAndKeepsDone()
    {
        // Leaves 568 pixels, less than the 680 the window starts with, so it must shrink. With 900
        // there is room enough and the full size comes back unchanged.
        const QSize fitted = OnboardingView::fittedSize(600 - 32);
        QVERIFY(fitted.height() < OnboardingView::fullSize.height());
        QCOMPARE(OnboardingView::fittedSize(900), OnboardingView::fullSize);
        m_view->resize(fitted);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*m_view));
        // A layout can force a window to be larger than asked. The height is checked again after
        // showing to see that the content's minimum did not do so.
        QCOMPARE(m_view->height(), fitted.height());
        QPushButton* done = buttonNamed(&*m_view, u"완료"_s);
        // The button's corner is translated into window coordinates, as its own position is
        // relative to its parent. The whole rectangle must lie inside, not just a part of it.
        const QRect shown(done->mapTo(&*m_view, QPoint()), done->size());
        QVERIFY2(m_view->rect().contains(shown), qPrintable(u"%1,%2 %3x%4"_s.arg(shown.x())
                                                                .arg(shown.y())
                                                                .arg(shown.width())
                                                                .arg(shown.height())));
        auto* scroll = m_view->findChild<QScrollArea*>();
        // A scroll range above zero means the content is taller than its viewport, so the sections
        // did not get squeezed to fit.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        ScreenShot::save(&*m_view, u"onboarding-short-screen"_s);
    }

    // Text on its background reads at 4.5:1 in both schemes, the white on the prominent
    // "자동 연결" and on the chosen segment included; secondary text is told from primary.
    void textKeepsItsContrastInLightAndDark()
    {
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(&*m_view));
        // The automatic button is disabled during the search, and disabled text has other colours,
        // so the measurement waits until it is enabled.
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        QPushButton* chosen = buttonNamed(&*m_view, u"ChatGPT"_s);
        QVERIFY(chosen->isChecked());
        QLabel* current = nullptr;
        QLabel* note = nullptr;
        QLabel* autoText = nullptr;
        for (QLabel* label : m_view->findChildren<QLabel*>()) {
            if (label->text().startsWith(u"지금 쓰는 AI"))
                current = label;
            else if (label->text().startsWith(u"웹 AI를 선택하면"))
                note = label;
            else if (label->text().startsWith(u"이 컴퓨터에"))
                autoText = label;
        }
        // The labels are found by how their text begins. If a wording changes, this fails here
        // instead of passing a null label to the measurements.
        QVERIFY(current && note && autoText);
        Contrast::inLightAndDark(&*m_view, [&](const QString& scheme) {
            RUK_VERIFY_CONTRAST(autoButton(), 4.5, u"자동 연결"_s, scheme);
            RUK_VERIFY_CONTRAST(chosen, 4.5, u"the chosen segment"_s, scheme);
            RUK_VERIFY_CONTRAST(current, 4.5, u"the bottom bar's secondary text"_s, scheme);
            RUK_VERIFY_CONTRAST(note, 4.5, u"the caption under the web AI"_s, scheme);
            RUK_VERIFY_CONTRAST(autoText, 4.5, u"the secondary text in the tinted box"_s, scheme);
            RUK_VERIFY_CONTRAST(buttonNamed(&*m_view, u"다시 확인"_s), 4.5, u"a link"_s, scheme);
        });
    }

    void longMessagesKeepToTwoRows()
    {
        const QString message =
            u"연결 테스트가 실패했어요: "_s + u"아주 긴 오류 메시지 "_s.repeated(30);
        CLIRow lone(Provider::gemini, &*m_model, &*m_desktop);
        // The width decides where the text wraps and how much of it fits, so it is fixed before
        // the state is set.
        lone.resize(480, lone.sizeHint().height());
        lone.show();
        lone.setState(ConnState::failed(u"/x/gemini"_s, message));
        // Lets pending layout and resize events run, so the label has its final width when it is
        // measured below.
        QApplication::processEvents();

        // The row keeps the complete message and shortens only what the label shows; the tooltip
        // further down has the full text too.
        QCOMPARE(lone.detail(), message);
        const QLabel* shown = nullptr;
        for (const QLabel* label : lone.findChildren<QLabel*>()) {
            if (label->text().startsWith(u"연결 테스트가"_s))
                shown = label;
        }
        QVERIFY(shown);
        QVERIFY(shown->text().endsWith(u"…"_s));
        // One line break means two rows, but either of them could still wrap, which the height
        // comparison at the end rules out.
        QCOMPARE(shown->text().count(u'\n'), 1);
        QCOMPARE(shown->toolTip(), message);
        const QFontMetrics metrics(shown->font());
        // Measures the text wrapped at the label's real width; 10000 is merely a height large
        // enough not to limit it. A row that wrapped would make the result taller than the two
        // short lines it is compared with.
        const auto height = [&](const QString& text) {
            return metrics.boundingRect(QRect(0, 0, shown->width(), 10000), Qt::TextWordWrap, text)
                .height();
        };
        QCOMPARE(height(shown->text()), height(u"가\n가"_s));
    }

    void screenshotsOfEveryRowState()
    {
        // The pictures are for people and there is nothing to check without them, so an ordinary
        // run reports the test as skipped.
        if (!ScreenShot::wanted())
            QSKIP("RUK_SCREENSHOT_DIR is not set");
        m_view->show();
        // A result that arrived later would overwrite the states set by hand below, so the
        // searches must be over first.
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        // Every state, straight into the rows, for people to look at.
        const QList<std::pair<QString, QList<ConnState>>> sets = {
            {u"onboarding-checking"_s, QList<ConnState>(3, ConnState::checking())},
            {u"onboarding-found"_s,
             {ConnState::found(u"/home/user/.local/bin/claude"_s), ConnState::notFound(),
              ConnState::testing(u"/usr/local/bin/gemini"_s)}},
            {u"onboarding-results"_s,
             {ConnState::ok(u"/home/user/.local/bin/claude"_s),
              ConnState::needsLogin(u"/usr/local/bin/codex"_s),
              ConnState::failed(u"/usr/local/bin/gemini"_s,
                                u"Gemini CLI가 응답하지 않았어요. 네트워크 연결과 설치 상태를 "
                                "확인한 뒤 다시 시도하세요. 같은 문제가 계속되면 터미널에서 "
                                "gemini를 직접 실행해 오류를 확인하세요."_s)}},
        };
        for (const auto& [name, states] : sets) {
            // States are matched to rows by position, so a set may not hold more states than there
            // are rows; at() asserts on a bad index in debug builds. Each set here has three.
            for (qsizetype i = 0; i < states.size(); ++i)
                m_view->rows().at(i)->setState(states.at(i));
            ScreenShot::save(&*m_view, name);
        }
    }
};

QTEST_MAIN(TestOnboardingView)
#include "tst_OnboardingView.moc"
