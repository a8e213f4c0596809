/*
 * Works the settings panel from outside through its widgets: the typed reminder times, the
 * start-at-login switch, the AI row and the sync account row. Tests take a store, a SyncStatus and
 * a desktop from a PopupFixture and build a SettingsView on them, except the screenshots, which
 * use a whole MainView. They then act on the widgets and read back labels, signals and what the
 * fixture recorded. enter() puts the shared SyncStatus into a named state before the view is
 * built, while other tests change it afterwards to see the view follow. Widgets are found by type
 * or by exact text, so the Korean wording is part of what is checked.
 */
#include "PopupFixture.h"
#include "core/time/LocalTime.h"
#include "ui/common/MinuteClock.h"
#include "ui/common/Theme.h"
#include "ui/main/MainView.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/SyncRow.h"
#include <QStyle> // before ScreenShot.h, which uses it

#include "Contrast.h"
#include "ScreenShot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// QTest carries table values through the meta-type system, which is how a colour role and a list
// of task lists can be columns below.
Q_DECLARE_METATYPE(Theme::Color)
Q_DECLARE_METATYPE(QList<SyncStatus::TaskList>)

namespace {

// The times the fixture's store is expected to hold when a test has set none;
// commitStoresValidTimesOnEachOccasion compares with it before it commits.
const QString defaults = u"9:00,13:00,18:00"_s;

// Takes the first wrapping label in child order. The sync row's state line wraps too, so this
// works only while the times hint comes ahead of it in the view's tree.
QLabel* hintOf(const SettingsView& view)
{
    for (QLabel* label : view.findChildren<QLabel*>())
        if (label->wordWrap())
            return label;
    return nullptr;
}

// Takes the first check box below the view, so another one placed ahead of it would be picked
// instead.
QCheckBox* loginSwitch(const SettingsView& view)
{
    return view.findChild<QCheckBox*>();
}

// Filters by type first, then by exact text. With the default type both labels and buttons match;
// with QPushButton the label cast fails, so a label of the same text is passed over. Returns null
// when nothing in sight has the text.
template <typename Widget = QWidget>
Widget* visibleNamed(const QWidget& parent, const QString& text)
{
    for (Widget* widget : parent.findChildren<Widget*>()) {
        // isVisibleTo() asks whether the widget would show if the parent did, so a button can be
        // looked up before the view itself is shown.
        if (!widget->isVisibleTo(&parent))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->text() == text)
            return widget;
        if (auto* button = qobject_cast<QPushButton*>(widget); button && button->text() == text)
            return widget;
    }
    return nullptr;
}

// The connected row is expected to show this as list, user and bare host, "‘라몽’ 목록 · alice ·
// cal.example.com", without the path of the address.
const SyncStatus::Account account{u"https://cal.example.com/dav/"_s, u"alice"_s, u"라몽"_s};

// Two lists with different names, so their names alone are enough to tell them apart in the
// choice.
const QList<SyncStatus::TaskList> lists{{u"https://cal.example.com/dav/alice/home/"_s, u"집"_s},
                                        {u"https://cal.example.com/dav/alice/work/"_s, u"일"_s}};

// Puts the status in one of the states the row shows.
void enter(SyncStatus& sync, const QString& state, const QDateTime& now)
{
    // A fresh status already stands for this state, so nothing is set.
    if (state == u"not connected")
        return;
    if (state == u"connect failed") {
        sync.setConnecting();
        sync.setDisconnected(u"비밀번호가 맞지 않아요"_s, true);
        return;
    }
    // The remaining states all go through connecting, and each one returns as soon as its own
    // point is reached.
    sync.setConnecting();
    if (state == u"connecting")
        return;
    if (state == u"choosing") {
        sync.setChoosing(lists);
        return;
    }
    sync.setConnected(account, u"‘라몽’ 목록에 연결했어요"_s);
    // "synced" has no branch of its own: it is what is left when the state is neither "running"
    // nor "failed". "failed" also gets a last sync, so its problem has to win over a known sync
    // time in the row.
    if (state == u"running")
        sync.setRunning(true);
    else
        sync.setLastSync(now.addSecs(-120));
    if (state == u"failed")
        sync.setProblem(u"서버에 연결할 수 없어요"_s);
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. The fixture is built inside the slot, so no state carries over from one row to the next.
class TestSettingsView : public QObject {
    Q_OBJECT
private slots:
    // The colour tells three outcomes apart: secondary for times that can be read, orange for no
    // times at all, red for text that cannot be read.
    void hintDescribesTheTypedTimes_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<Theme::Color>("color");
        // Once read, these are the stored times again, so there is nothing to save and the hint
        // leaves out "Return으로 저장".
        QTest::newRow("same times, other spelling")
            << defaults << u"9:00, 13:00, 18:00"_s << u"매일 9:00 · 13:00 · 18:00에 알립니다."_s
            << Theme::Color::secondary;
        QTest::newRow("new times")
            << defaults << u"9, 13:30"_s << u"매일 9:00 · 13:30에 알립니다. Return으로 저장"_s
            << Theme::Color::secondary;
        // "8시 반" is half past eight, so it has to be read as 8:30.
        QTest::newRow("korean half hour")
            << defaults << u"8시 반"_s << u"매일 8:30에 알립니다. Return으로 저장"_s
            << Theme::Color::secondary;
        QTest::newRow("empty") << defaults << QString()
                               << u"정기 알림만 끕니다. 개별 예약은 유지됩니다."_s
                               << Theme::Color::orange;
        // Commas and blanks hold no time, so this counts as empty, not as invalid.
        QTest::newRow("separators only")
            << defaults << u" , ,"_s << u"정기 알림만 끕니다. 개별 예약은 유지됩니다."_s
            << Theme::Color::orange;
        // There is no hour 25. The hint then names the times still in force, or, in the next row,
        // says that the daily reminders are off.
        QTest::newRow("invalid, daily times on")
            << defaults << u"25:00"_s
            << u"9:00, 13:30처럼 입력하십시오. 현재 설정은 9:00 · 13:00 · 18:00입니다."_s
            << Theme::Color::red;
        QTest::newRow("invalid, daily times off")
            << QString() << u"25:00"_s
            << u"9:00, 13:30처럼 입력하십시오. 정기 알림이 꺼져 있습니다."_s << Theme::Color::red;
    }
    void hintDescribesTheTypedTimes()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, hint);
        QFETCH(Theme::Color, color);
        PopupFixture f;
        Store& store = f.open();
        // Set before the view is built, because the field is compared with it straight afterwards.
        QVERIFY(store.setTimes(stored));
        SettingsView view(&store, &f.sync, &f.desktop);
        QCOMPARE(view.timesField()->text(), stored);

        // Without this the typed text would be added to the stored times. In the "empty" row
        // nothing is typed, so clearing alone has to bring up the hint.
        view.timesField()->clear();
        typeInto(view.timesField(), typed);
        QLabel* label = hintOf(view);
        QVERIFY(label);
        QCOMPARE(label->text(), hint);
        // The role is resolved with the view's own palette, so the comparison holds in a light and
        // in a dark theme.
        QCOMPARE(label->palette().color(QPalette::WindowText), Theme::color(color, view.palette()));
        // Typing alone stores nothing.
        QCOMPARE(store.timesText(), stored);
    }

    // Store and field are separate columns because bad input splits them: "25:00" leaves the store
    // on the defaults while the field keeps the text to be corrected. Good input changes both, as
    // "9, 13:30" becomes "9:00,13:30" in each.
    void commitStoresValidTimesOnEachOccasion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("occasion");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("field");
        QTest::newRow("return normalises")
            << u"9, 13:30"_s << u"return"_s << u"9:00,13:30"_s << u"9:00,13:30"_s;
        QTest::newRow("korean phrase") << u"8시 반"_s << u"return"_s << u"8:30"_s << u"8:30"_s;
        QTest::newRow("empty turns daily off")
            << QString() << u"return"_s << QString() << QString();
        QTest::newRow("invalid keeps both") << u"25:00"_s << u"return"_s << defaults << u"25:00"_s;
        QTest::newRow("focus leaves the field")
            << u"8시 반"_s << u"focus"_s << u"8:30"_s << u"8:30"_s;
        QTest::newRow("panel hides") << u"8시 반"_s << u"hide"_s << u"8:30"_s << u"8:30"_s;
        QTest::newRow("host commits") << u"8시 반"_s << u"commit"_s << u"8:30"_s << u"8:30"_s;
        QTest::newRow("invalid on hiding") << u"25:00"_s << u"hide"_s << defaults << u"25:00"_s;
    }
    void commitStoresValidTimesOnEachOccasion()
    {
        QFETCH(QString, typed);
        QFETCH(QString, occasion);
        QFETCH(QString, stored);
        QFETCH(QString, field);
        PopupFixture f;
        Store& store = f.open();
        QWidget window;
        auto* view = new SettingsView(&store, &f.sync, &f.desktop, &window);
        // Focus can only leave the times field by going to another widget, which this one is there
        // to receive.
        auto* elsewhere = new QLineEdit(&window);
        elsewhere->move(0, 200);
        window.show();
        // In a window that is not active, setFocus() only notes the wish, and the "focus" row
        // would see no focus leave the field.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        view->timesField()->setFocus();
        view->timesField()->clear();
        typeInto(view->timesField(), typed);
        // Typing must not have stored anything yet, or the occasion below would prove nothing.
        QCOMPARE(store.timesText(), defaults);

        if (occasion == u"return")
            QTest::keyClick(view->timesField(), Qt::Key_Return);
        else if (occasion == u"focus")
            elsewhere->setFocus();
        else if (occasion == u"hide")
            view->hide();
        else
            view->commit();
        QCOMPARE(store.timesText(), stored);
        QCOMPARE(view->timesField()->text(), field);
    }

    // "shown" is the switch after the click and also the desktop's real state; the two must agree
    // whether or not the request worked.
    void loginSwitchShowsTheRealState_data()
    {
        QTest::addColumn<bool>("startsOn");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QList<bool>>("requests");
        QTest::newRow("on works") << false << false << true << QList<bool>{true};
        QTest::newRow("off works") << true << false << false << QList<bool>{false};
        // Put back, which is a change of its own: the opposite request runs once.
        QTest::newRow("on fails") << false << true << false << QList<bool>{true, false};
        // Starts on, the click asks for off, that fails, and putting the switch back asks for on:
        // {false, true}.
        QTest::newRow("off fails") << true << true << true << QList<bool>{false, true};
    }
    void loginSwitchShowsTheRealState()
    {
        QFETCH(bool, startsOn);
        QFETCH(bool, fails);
        QFETCH(bool, shown);
        QFETCH(QList<bool>, requests);
        PopupFixture f;
        Store& store = f.open();
        // Set before the view is built, since the switch must show this state from the start.
        f.desktop.loginOn = startsOn;
        f.desktop.loginFails = fails;
        SettingsView view(&store, &f.sync, &f.desktop);
        QCheckBox* login = loginSwitch(view);
        QCOMPARE(login->text(), u"로그인할 때 자동 실행"_s);
        QCOMPARE(login->isChecked(), startsOn);
        QVERIFY(f.desktop.loginRequests.isEmpty()); // showing the panel changes nothing

        login->click();
        QCOMPARE(login->isChecked(), shown);
        QCOMPARE(f.desktop.loginRequests, requests);
        QCOMPARE(f.desktop.loginOn, shown);
    }

    void aiRowNamesTheProviderAndOpensOnboarding()
    {
        PopupFixture f;
        Store& store = f.open();
        SettingsView view(&store, &f.sync, &f.desktop);
        // Searches afresh on each call, so it finds the new text even if the label was replaced.
        // Hidden labels count too, as this view is not shown.
        const auto shows = [&view](const QString& text) {
            for (QLabel* label : view.findChildren<QLabel*>())
                if (label->text() == text)
                    return true;
            return false;
        };
        QVERIFY(shows(u"AI 없이"_s));
        store.setProvider(Provider::gemini);
        QVERIFY(shows(u"Gemini CLI"_s));

        QSignalSpy onboarding(&view, &SettingsView::openOnboardingRequested);
        // Takes the first button of the view. The text is compared before the click, so a button
        // added ahead of it fails the test here and is not pressed by mistake.
        QPushButton* change = view.findChild<QPushButton*>();
        QCOMPARE(change->text(), u"AI 연결 바꾸기"_s);
        change->click();
        QCOMPARE(onboarding.count(), 1);
    }

    // Texts in "shown" must be in sight and enabled, unless "disabled" names them as well. An
    // empty "colored" skips the colour check.
    void syncRowShowsEachState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("shown");    // texts and buttons in sight
        QTest::addColumn<QStringList>("disabled"); // buttons in sight but off
        QTest::addColumn<QString>("colored");      // the state line's colour role, or none
        const QString last = u"마지막 동기화 "_s;
        // The connect button is in sight but off, because no field has been filled in yet.
        QTest::newRow("not connected")
            << u"not connected"_s << QStringList{u"연결"_s} << QStringList{u"연결"_s} << QString();
        QTest::newRow("connect failed")
            << u"connect failed"_s << QStringList{u"연결"_s, u"비밀번호가 맞지 않아요"_s}
            << QStringList{u"연결"_s} << u"red"_s;
        QTest::newRow("connecting") << u"connecting"_s << QStringList{u"연결"_s, u"연결하는 중…"_s}
                                    << QStringList{u"연결"_s} << u"secondary"_s;
        QTest::newRow("several lists")
            << u"choosing"_s
            << QStringList{u"이 서버에 할 일 목록이 여러 개 있어요. 동기화할 목록을 골라 주세요."_s,
                           u"이 목록과 연결"_s, u"취소"_s}
            << QStringList{} << u"secondary"_s;
        QTest::newRow("connected with last sync")
            << u"synced"_s
            << QStringList{u"‘라몽’ 목록 · alice · cal.example.com"_s, u"지금 동기화"_s,
                           u"연결 끊기"_s}
            << QStringList{} << u"secondary"_s;
        QTest::newRow("running") << u"running"_s
                                 << QStringList{u"동기화하는 중…"_s, u"지금 동기화"_s}
                                 << QStringList{u"지금 동기화"_s} << u"secondary"_s;
        QTest::newRow("failure") << u"failed"_s
                                 << QStringList{u"동기화하지 못했어요: 서버에 연결할 수 없어요"_s,
                                                u"지금 동기화"_s}
                                 << QStringList{} << u"red"_s;
    }
    void syncRowShowsEachState()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, disabled);
        QFETCH(QString, colored);
        PopupFixture f;
        // Midday: the last sync two minutes before is today's, whenever the test runs.
        Store& store = f.openAt(*LocalTime::at(QDate::currentDate(), 12, 0));
        enter(f.sync, state, store.now());
        SettingsView view(&store, &f.sync, &f.desktop);
        view.resize(368, view.sizeHint().height());
        view.show();
        for (const QString& text : shown) {
            QWidget* widget = visibleNamed(view, text);
            QVERIFY2(widget, qPrintable(text));
            QCOMPARE(widget->isEnabled(), !disabled.contains(text));
        }
        SyncRow* row = view.syncRow();
        // The server form belongs to these three states; the others show the choice of lists or
        // the account in its place.
        const bool form =
            state == u"not connected" || state == u"connect failed" || state == u"connecting";
        QCOMPARE(row->serverField()->isVisibleTo(&view), form);
        QCOMPARE(row->passwordField()->echoMode(), QLineEdit::Password);
        // The store's clock reads 12:00 and enter() sets the last sync 120 seconds earlier, hence
        // 11:58.
        if (state == u"synced") {
            QVERIFY(visibleNamed(view, u"마지막 동기화 오늘 11:58"_s));
        }
        if (!colored.isEmpty()) {
            // A failure stands out in red (deepened to read), anything else in the secondary ink.
            const QColor secondary = Theme::color(Theme::Color::secondary, view.palette());
            // One fitting label is enough, since other wrapped texts of the row may have another
            // ink.
            bool found = false;
            for (QLabel* label : row->findChildren<QLabel*>()) {
                if (!label->isVisibleTo(&view) || !label->wordWrap())
                    continue;
                const QColor ink = label->palette().color(QPalette::WindowText);
                // Tests for a red cast, not for the theme's exact red: with red at 200, green must
                // be below 100.
                const bool reddish = ink.red() > 2 * ink.green() && ink != secondary;
                found = found || (colored == u"red" ? reddish : ink == secondary);
            }
            QVERIFY(found);
        }
        // Every text of the row reads at 4.5:1 on the panel, in light and dark.
        Contrast::inLightAndDark(&view, [&](const QString& scheme) {
            for (QLabel* label : row->findChildren<QLabel*>())
                if (label->isVisibleTo(&view) && !label->text().isEmpty())
                    RUK_VERIFY_CONTRAST(label, 4.5, label->text(), scheme);
        });
    }

    // The form leaves the view in one signal with address, user and password, and the password
    // must not stay in the field after that.
    void connectHandsThePasswordOnOnce()
    {
        PopupFixture f;
        Store& store = f.open();
        SettingsView view(&store, &f.sync, &f.desktop);
        QSignalSpy requests(&view, &SettingsView::connectSyncRequested);
        SyncRow* row = view.syncRow();
        auto* connectButton = visibleNamed<QPushButton>(view, u"연결"_s);
        view.show();
        QVERIFY(!connectButton->isEnabled());
        // The blanks around the address are deliberate: the signal must carry it without them.
        typeInto(row->serverField(), u" http://127.0.0.1:5232/ "_s);
        QVERIFY(!connectButton->isEnabled()); // no user name yet
        typeInto(row->userField(), u"alice"_s);
        typeInto(row->passwordField(), u"비밀 암호"_s);
        QVERIFY(connectButton->isEnabled());
        // displayText() is what is drawn on screen, whereas text() would give the real password.
        QVERIFY(!row->passwordField()->displayText().contains(u"비밀"_s));

        // Return in the password field has to do the same as pressing the button.
        QTest::keyClick(row->passwordField(), Qt::Key_Return);
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first(),
                 (QList<QVariant>{u"http://127.0.0.1:5232/"_s, u"alice"_s, u"비밀 암호"_s}));
        QVERIFY(row->passwordField()->text().isEmpty());
        // While the helper connects, nothing can be sent twice.
        f.sync.setConnecting();
        QVERIFY(!connectButton->isEnabled() && !row->serverField()->isEnabled());
        // click() does nothing on a disabled button, so the count must stay at one.
        connectButton->click();
        QCOMPARE(requests.count(), 1);
    }

    void syncNowAndDisconnectAreOneSignalEach()
    {
        PopupFixture f;
        Store& store = f.open();
        enter(f.sync, u"synced"_s, store.now());
        SettingsView view(&store, &f.sync, &f.desktop);
        view.show();
        QSignalSpy now(&view, &SettingsView::syncNowRequested);
        QSignalSpy disconnect(&view, &SettingsView::disconnectSyncRequested);
        visibleNamed<QPushButton>(view, u"지금 동기화"_s)->click();
        QCOMPARE(now.count(), 1);

        // Asked first; "취소" keeps the account.
        f.desktop.answer = false;
        auto* disconnectButton = visibleNamed<QPushButton>(view, u"연결 끊기"_s);
        disconnectButton->click();
        QCOMPARE(f.desktop.asked.size(), 1);
        QCOMPARE(f.desktop.asked.first().text, u"동기화 연결을 끊을까요?"_s);
        QVERIFY(f.desktop.asked.first().destructive);
        QCOMPARE(disconnect.count(), 0);
        // The refusal before must not have been counted, so accepting now makes one signal in
        // total.
        f.desktop.answer = true;
        disconnectButton->click();
        QCOMPARE(disconnect.count(), 1);
    }

    // The lists on offer, and a new one of ours unless one has our name; the choice is one
    // signal, and so is leaving it, without a question.
    void aChoiceOfListsIsOneSignal_data()
    {
        QTest::addColumn<QList<SyncStatus::TaskList>>("offered");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("preselected");
        // None of the two lists has our name, so a third item offers to make one, and the first
        // list is preselected.
        QTest::newRow("two") << lists << QStringList{u"집"_s, u"일"_s, u"새 ‘라몽’ 목록 만들기"_s}
                             << 0;
        // "라몽" is among the lists, so no new one is offered and its index 1 is preselected. The
        // two called "할 일" get their paths added, as the name alone would not tell them apart.
        QTest::newRow("ours among them, and two of one name")
            << QList<SyncStatus::TaskList>{{u"https://c.example/a/t1/"_s, u"할 일"_s},
                                           {u"https://c.example/a/ramong/"_s, u"라몽"_s},
                                           {u"https://c.example/a/t2/"_s, u"할 일"_s}}
            << QStringList{u"할 일 (/a/t1/)"_s, u"라몽"_s, u"할 일 (/a/t2/)"_s} << 1;
    }
    void aChoiceOfListsIsOneSignal()
    {
        QFETCH(QList<SyncStatus::TaskList>, offered);
        QFETCH(QStringList, items);
        QFETCH(int, preselected);
        PopupFixture f;
        Store& store = f.open();
        SettingsView view(&store, &f.sync, &f.desktop);
        view.show();
        f.sync.setConnecting();
        // The lists arrive after the view is shown, so the row has to fill its choice from the
        // status change.
        f.sync.setChoosing(offered);
        QComboBox* choice = view.syncRow()->listChoice();
        QVERIFY(choice->isVisibleTo(&view));
        QStringList shown;
        for (int i = 0; i < choice->count(); ++i)
            shown.append(choice->itemText(i));
        QCOMPARE(shown, items);
        QCOMPARE(choice->currentIndex(), preselected);

        QSignalSpy chosen(&view, &SettingsView::syncListChosen);
        QSignalSpy left(&view, &SettingsView::disconnectSyncRequested);
        for (int i = 0; i < choice->count(); ++i) {
            choice->setCurrentIndex(i);
            emit f.sync.changed(); // a redraw keeps the pick
            QCOMPARE(choice->currentIndex(), i);
            visibleNamed<QPushButton>(view, u"이 목록과 연결"_s)->click();
            QCOMPARE(chosen.count(), i + 1);
            // An item past the offered lists is the new list and is sent as an empty address: with
            // two lists, indexes 0 and 1 carry their href and index 2 carries none.
            QCOMPARE(chosen.last().first().toString(),
                     i < offered.size() ? offered.at(i).href : QString());
        }
        visibleNamed<QPushButton>(view, u"취소"_s)->click();
        QCOMPARE(left.count(), 1);
        QVERIFY(f.desktop.asked.isEmpty());
    }

    // With the panel open over midnight, "오늘" becomes "어제"; closed, no timer waits for it.
    void theLastSyncTurnsToYesterdayAtMidnight()
    {
        const QDate today = QDate::currentDate();
        // 23:59:59.5 leaves half a second to midnight, so the test need not wait long. The last
        // sync, 120 seconds earlier, reads 23:57.
        QDateTime now = LocalTime::at(today, 23, 59)->addMSecs(59500);
        PopupFixture f;
        // The clock reads the variable by reference, so assigning to it later moves the store's
        // time. It is declared ahead of the fixture and therefore outlives it.
        Store& store = f.open(StoreParts{nullptr, [&now] { return now; }, {}});
        enter(f.sync, u"synced"_s, now);
        SettingsView view(&store, &f.sync, &f.desktop);
        view.show();
        QVERIFY(visibleNamed(view, u"마지막 동기화 오늘 23:57"_s));
        // Jumps to 00:00:01.5 of the next day without telling the view, which has to notice on its
        // own while events run.
        now = now.addSecs(2);
        QTRY_VERIFY_WITH_TIMEOUT(visibleNamed(view, u"마지막 동기화 어제 23:57"_s), 3000);
        view.hide();
        for (const QTimer* timer : view.syncRow()->findChildren<QTimer*>())
            QVERIFY(!timer->isActive());
    }

    // The popup with the settings open, in each of the row's states: it must fit the popup.
    void syncRowScreenshots()
    {
        if (!ScreenShot::wanted())
            QSKIP("RUK_SCREENSHOT_DIR is not set");
        for (const QString& state : {u"not connected"_s, u"connect failed"_s, u"connecting"_s,
                                     u"choosing"_s, u"synced"_s, u"failed"_s}) {
            PopupFixture f;
            Store& store = f.open();
            store.add(u"보고서 마무리"_s, false, std::nullopt);
            store.add(u"장보기"_s, false, std::nullopt);
            MinuteClock clock;
            enter(f.sync, state, store.now());
            MainView view(&store, &clock, &f.desktop, &f.sync);
            view.setHotKeyText(u"Ctrl+Alt+P"_s);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            view.toggleSettings();
            // This state is pictured with the form filled in; the other states are left as enter()
            // made them.
            if (state == u"not connected") {
                SyncRow* row = view.findChild<SyncRow*>();
                typeInto(row->serverField(), u"https://cal.example.com/dav/"_s);
                typeInto(row->userField(), u"alice"_s);
                typeInto(row->passwordField(), u"secret"_s);
            }
            // The panel must leave the list room: every control of the row inside the view.
            SyncRow* row = view.findChild<SyncRow*>();
            // Puts the row's rectangle into the view's coordinates; if the row stuck out on one
            // side, contains() would fail.
            const QRect place(row->mapTo(&view, QPoint()), row->size());
            QVERIFY2(view.rect().contains(place), qPrintable(state));
            // Blanks become hyphens in the name, as in "main-settings-sync-not-connected".
            ScreenShot::save(&view, u"main-settings-sync-"_s + QString(state).replace(u' ', u'-'));
        }
    }
};

QTEST_MAIN(TestSettingsView)
#include "tst_SettingsView.moc"
