/*
 * Drives the popup's main view as a user would, with keys, clicks and input method events, and
 * checks both what it shows and what reaches the store. Most tests open a store through a fixture,
 * show a view on it, act, then compare the to-dos, the header line or the emitted signals.
 * Settings a test depends on are written before the store is opened, while changes made through
 * the store afterwards must show in the open view. The last test saves pictures of typical states
 * and is skipped unless a screenshot directory is set.
 */
#include "PopupFixture.h"
#include "core/AppInfo.h"
#include "core/time/QuickReminder.h"
#include "ui/common/AppHeader.h"
#include "ui/common/MinuteClock.h"
#include "ui/main/ComposerField.h"
#include "ui/main/MainView.h"
#include <QStyle> // before ScreenShot.h, which uses it

#include "Contrast.h"
#include "ScreenShot.h"
#include "ui/settings/SettingsView.h"
#include "ui/todos/TodoListView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Lets the enum travel through a test table as a QVariant, which addColumn and QFETCH need. It has
// to stand outside any namespace.
Q_DECLARE_METATYPE(Provider)

namespace {

QStringList textsOf(const QList<Todo>& todos)
{
    QStringList texts;
    for (const Todo& todo : todos)
        texts.append(todo.text);
    return texts;
}

// A local wall-clock moment on a fixed day, as the store's and the labels' arithmetic takes it.
QDateTime localAt(int hour, int minute = 0)
{
    // Built in local time and then converted, so labels read the same hour in whatever time zone
    // the tests run.
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute)).toUTC();
}

// Makes a to-do without going through a store, for tables that are filled before any store exists.
// Only a done one gets a completion time, an hour after its creation.
Todo todoNamed(const QString& text, bool done = false,
               std::optional<QDateTime> remindAt = std::nullopt)
{
    Todo todo;
    todo.id = QUuid::createUuid();
    todo.text = text;
    todo.createdAt = localAt(8);
    todo.done = done;
    if (done)
        todo.doneAt = localAt(9);
    todo.remindAt = remindAt;
    return todo;
}

// Matches the visible text or the accessible name, so a button without text is found as well. The
// template argument narrows the search to one class; the result is null when nothing matches.
template <typename Button = QAbstractButton>
Button* buttonNamed(const QWidget& view, const QString& text)
{
    for (Button* button : view.findChildren<Button*>())
        if (button->text() == text || button->accessibleName() == text)
            return button;
    return nullptr;
}

// Compares the whole text, so a label that merely contains it does not count. Null when there is
// none.
QLabel* labelShowing(const QWidget& view, const QString& text)
{
    for (QLabel* label : view.findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// One popup's content on a real store, shown and active so that focus and shortcuts work.
struct Popup : PopupFixture {
    // Declared before the view, so it is destroyed after it: the view holds a pointer to the
    // clock. The fixture's own members, being in the base, outlive both.
    MinuteClock clock;
    std::unique_ptr<MainView> view;

    // Builds a new view on an open store and returns once the window is up, since focus checks
    // made earlier would fail at random. A second call replaces the first view.
    MainView& show(Store& opened)
    {
        view = std::make_unique<MainView>(&opened, &clock, &desktop, &sync);
        view->show();
        // Screenshots run under a bare X server, where no window manager activates windows.
        bool ready = false;
        if (ScreenShot::wanted()) {
            // Under a bare X server no window manager activates windows: the focus would
            // not show.
            ready = QTest::qWaitForWindowExposed(view.get());
            QApplication::setActiveWindow(view.get());
        } else {
            ready = QTest::qWaitForWindowActive(view.get());
        }
        // Only a warning, because QVERIFY returns without a value and cannot be used in a function
        // that returns a reference.
        if (!ready)
            qWarning("the view was not shown");
        return *view;
    }
    MainView& show() { return show(open()); }
    // A command-line AI is connected: new to-dos may ask for a guide.
    Store& openWithCli()
    {
        // Chosen before opening, so the view is built with the AI line already offering its
        // switch.
        chooseProvider(u"claude"_s);
        return open();
    }
    ComposerField* field() const { return view->findChild<ComposerField*>(); }
    // Found by the ending of its text, as the part before it changes with the typed phrase, such
    // as "내일 07:30에 알림". Null while no check box ends that way, so callers check the pointer
    // first.
    QCheckBox* preview() const
    {
        for (QCheckBox* box : view->findChildren<QCheckBox*>())
            if (box->text().endsWith(u"에 알림"))
                return box;
        return nullptr;
    }
    bool showsButton(const QString& text) const
    {
        QAbstractButton* button = buttonNamed(*view, text);
        // Asks whether the button is hidden inside the view, whatever the window itself is doing.
        // A button that does not exist counts as not shown.
        return button && button->isVisibleTo(view.get());
    }
    QString subtitle() const { return view->findChild<AppHeader*>()->subtitle(); }
};

} // namespace

class TestMainView : public QObject {
    Q_OBJECT
private slots:

    void phraseBecomesAReminderFromTheMomentOfReturn()
    {
        Popup p;
        Store& store = p.open();
        p.show(store);
        ComposerField* field = p.field();
        QVERIFY(field->hasFocus());
        typeInto(field, u"10분 뒤 전화하기"_s);

        QCheckBox* preview = p.preview();
        QVERIFY(preview && preview->isVisibleTo(p.view.get()));
        QVERIFY(preview->isChecked());
        QCOMPARE(preview->toolTip(), u"끄면 시간 표현도 원문 그대로 저장합니다."_s);
        const QDateTime shown = QDateTime::currentDateTimeUtc();
        // The label is worked out from the same ten minutes the phrase names, 600 seconds after
        // now.
        QCOMPARE(preview->text(), QuickReminder::label(shown.addSecs(600), shown) + u"에 알림"_s);

        // The due time counts from Return and not from the typing, so the clock is read on both
        // sides of the key press and the stored time has to fall between.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(600);
        QTest::keyClick(field, Qt::Key_Return);
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(600);
        // The time phrase is cut from the text and only the task remains.
        QCOMPARE(textsOf(store.todos()), QStringList{u"전화하기"_s});
        const std::optional<QDateTime> remindAt = store.todos().first().remindAt;
        QVERIFY(remindAt);
        // The second of slack lets a time stored without milliseconds pass: Return at 10:00:05.400
        // may be kept as 10:10:05, just below the lower bound of 10:10:05.400.
        QVERIFY(*remindAt >= before.addSecs(-1) && *remindAt <= after);
        // The composer is ready for the next entry at once: empty, focused and without a preview.
        QVERIFY(field->text().isEmpty());
        QVERIFY(field->hasFocus());
        QVERIFY(!preview->isVisibleTo(p.view.get()));
    }

    // The header, the preview and the added reminder count from the store's clock, so the
    // whole view follows one "now".
    void theViewTakesNowFromTheStoresClock()
    {
        Popup p;
        p.settings->setValue(u"timesText"_s, u"9:00,13:00,18:00"_s);
        // At 10:00 the 9:00 reminder is past, so the header has to name 13:00.
        const QDateTime now = localAt(10);
        Store& store = p.openAt(now);
        // Daily times only count towards the header while something is open, so one plain to-do is
        // needed.
        store.add(u"보고서"_s, false, std::nullopt);
        p.show(store);
        QCOMPARE(p.subtitle(), u"다음 알림  "_s + QuickReminder::label(localAt(13), now));
        typeInto(p.field(), u"10분 뒤 전화하기"_s);
        QCOMPARE(p.preview()->text(), QuickReminder::label(now.addSecs(600), now) + u"에 알림"_s);
        QTest::keyClick(p.field(), Qt::Key_Return);
        // Compared exactly, without the slack a running clock would need: 10:00 plus 600 seconds
        // is 10:10. The new to-do stands first in the list.
        QCOMPARE(store.todos().first().remindAt, std::optional(now.addSecs(600)));
    }

    // The preview of a day without a time uses the user's first daily time; a repeat says so.
    void previewUsesTheDailyTimesAndNamesTheRepeat()
    {
        Popup p;
        p.settings->setValue(u"timesText"_s, u"7:30,20:00"_s);
        p.show();
        typeInto(p.field(), u"내일 회의"_s);
        QVERIFY(p.preview());
        // No hour was typed, so the first of the two daily times fills in.
        QCOMPARE(p.preview()->text(), u"내일 07:30에 알림"_s);
        p.field()->clear();
        typeInto(p.field(), u"매주 월요일 10시 회의"_s);
        QVERIFY(p.preview());
        // Here the phrase names its own hour, which wins over the daily 7:30.
        QCOMPARE(p.preview()->text(), u"매주 월요일 10:00에 알림"_s);
    }

    // An empty `added` stands for an entry that is refused, and the test then also expects a
    // disabled add button.
    void entryWithoutAReminder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("switchOff");
        QTest::addColumn<bool>("previewShown");
        QTest::addColumn<QStringList>("added");
        // With the preview off the phrase is ordinary text, so the whole sentence becomes the
        // to-do.
        QTest::newRow("preview switched off")
            << u"10분 뒤 전화하기"_s << true << true << QStringList{u"10분 뒤 전화하기"_s};
        QTest::newRow("no time phrase") << u"회의"_s << false << false << QStringList{u"회의"_s};
        QTest::newRow("blanks only") << u"   "_s << false << false << QStringList{};
    }
    void entryWithoutAReminder()
    {
        QFETCH(QString, typed);
        QFETCH(bool, switchOff);
        QFETCH(bool, previewShown);
        QFETCH(QStringList, added);
        Popup p;
        Store& store = p.open();
        p.show(store);
        typeInto(p.field(), typed);
        QCheckBox* preview = p.preview();
        // The preview may be missing or just hidden; both count as not shown. A row that switches
        // it off expects it shown, so the pointer is valid by the time it is clicked.
        QCOMPARE(preview != nullptr && preview->isVisibleTo(p.view.get()), previewShown);
        QCOMPARE(buttonNamed(*p.view, u"할 일 추가"_s)->isEnabled(), !added.isEmpty());
        if (switchOff)
            preview->click();
        p.field()->setFocus();

        QTest::keyClick(p.field(), Qt::Key_Return);
        QCOMPARE(textsOf(store.todos()), added);
        for (const Todo& todo : store.todos())
            QVERIFY(!todo.remindAt);
        // The next entry starts with its phrase recognised again.
        typeInto(p.field(), u"내일 오후 3시 미팅"_s);
        // Switching the preview off holds for one entry only.
        QVERIFY(p.preview()->isChecked());
    }

    void emptyingTheFieldSwitchesThePreviewOnAgain()
    {
        Popup p;
        Store& store = p.open();
        p.show(store);
        typeInto(p.field(), u"10분 뒤 전화"_s);
        p.preview()->click();
        QVERIFY(!p.preview()->isChecked());
        p.field()->setFocus();
        p.field()->selectAll();
        // Emptied by key as a user would do it, without adding anything. That alone must end the
        // choice made for the abandoned entry.
        QTest::keyClick(p.field(), Qt::Key_Backspace);
        typeInto(p.field(), u"10분 뒤 전화"_s);
        QVERIFY(p.preview()->isChecked());
        QTest::keyClick(p.field(), Qt::Key_Return);
        // Typing the same sentence again is treated as a new entry: the phrase is taken out and
        // becomes a reminder.
        QCOMPARE(textsOf(store.todos()), QStringList{u"전화"_s});
        QVERIFY(store.todos().first().remindAt);
    }

    // A check box switched with the mouse leaves the cursor in the field: Return adds what is
    // typed as the switch now says, and a typed blank goes into the text.
    void clickedSwitchesKeepTheFocusInTheField_data()
    {
        QTest::addColumn<QString>("switchText");
        // Only the ending of the preview's text, which the test compares with to pick the box.
        QTest::newRow("time phrase preview") << u"에 알림"_s;
        QTest::newRow("AI guide") << u"AI 처리 방법 붙이기"_s;
    }
    void clickedSwitchesKeepTheFocusInTheField()
    {
        QFETCH(QString, switchText);
        Popup p;
        Store& store = p.openWithCli();
        // Collects the ids for which the store asks for a guide, so the test can tell that a
        // switched-off guide requests nothing.
        QList<QUuid> queued;
        QObject::connect(&store, &Store::guideRequested,
                         [&queued](const QUuid& id) { queued.append(id); });
        p.show(store);
        typeInto(p.field(), u"10분 뒤 전화하기"_s);
        QCheckBox* box = switchText == u"에 알림"
                             ? p.preview()
                             : buttonNamed<QCheckBox>(*p.view, u"AI 처리 방법 붙이기"_s);
        QVERIFY(box && box->isChecked());
        // Aimed near the left edge, at the box itself. A check box reacts only on its indicator
        // and text, so the middle of a wide one could miss.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(!box->isChecked());
        QCOMPARE(QApplication::focusWidget(), p.field());
        // A blank would toggle the check box if that had kept the focus, so the state is checked
        // once more after it.
        typeInto(p.field(), u" "_s);
        QVERIFY(!box->isChecked());
        // Sent to whatever holds the focus, not straight to the field, so a lost focus shows up as
        // a missing to-do.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(store.todos().size(), 1);
        const Todo added = store.todos().first();
        if (switchText == u"에 알림") {
            // The phrase stays in the text, while the blank typed after it is not stored.
            QCOMPARE(added.text, u"10분 뒤 전화하기"_s);
            QVERIFY(!added.remindAt);
        } else {
            // The two switches are independent: with the guide off, the phrase still turns into a
            // reminder.
            QCOMPARE(added.text, u"전화하기"_s);
            QVERIFY(added.remindAt);
            QVERIFY(queued.isEmpty());
        }
    }

    // The guide switch and the connect button are never expected together. With the web provider
    // neither shows, which is why the table has a column for each.
    void aiLineFollowsTheProvider_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("aiSwitch");
        QTest::addColumn<bool>("connect");
        QTest::newRow("claude with a tool")
            << Provider::claude << u"/usr/bin/true"_s << true << false;
        QTest::newRow("gemini with a tool")
            << Provider::gemini << u"/usr/bin/true"_s << true << false;
        QTest::newRow("codex without a tool") << Provider::codex << QString() << false << true;
        QTest::newRow("none") << Provider::none << QString() << false << true;
        QTest::newRow("web") << Provider::web << QString() << false << false;
    }
    void aiLineFollowsTheProvider()
    {
        QFETCH(Provider, provider);
        QFETCH(QString, path);
        QFETCH(bool, aiSwitch);
        QFETCH(bool, connect);
        Popup p;
        Store& store = p.open();
        MainView& view = p.show(store);
        // Changed while the view is up: the line follows without reopening.
        store.setProvider(provider);
        // An empty path in the table stands for no path at all, so the store gets no value rather
        // than an empty string.
        store.setProviderPath(path.isEmpty() ? std::nullopt : std::optional<QString>(path));
        QCOMPARE(p.showsButton(u"AI 처리 방법 붙이기"_s), aiSwitch);
        QCOMPARE(p.showsButton(u"AI 연결하기"_s), connect);
        if (connect) {
            // The spy has to exist before the click, as it records only what is emitted after its
            // creation.
            QSignalSpy onboarding(&view, &MainView::openOnboardingRequested);
            buttonNamed(view, u"AI 연결하기"_s)->click();
            QCOMPARE(onboarding.count(), 1);
        }
    }

    // Follows one choice through several entries: it survives added to-dos, and showing the view
    // again resets it only if the field is empty.
    void aiSwitchStaysOffUntilTheNextEmptyShow()
    {
        Popup p;
        Store& store = p.openWithCli();
        QList<QUuid> queued;
        QObject::connect(&store, &Store::guideRequested,
                         [&queued](const QUuid& id) { queued.append(id); });
        MainView& view = p.show(store);
        auto* ai = buttonNamed<QCheckBox>(view, u"AI 처리 방법 붙이기"_s);
        QVERIFY(ai->isChecked());
        ai->click();
        // Two entries in a row, so that a switch coming back on after the first would be noticed
        // with the second.
        for (const QString& text : {u"가"_s, u"나"_s}) {
            typeInto(p.field(), text);
            QTest::keyClick(p.field(), Qt::Key_Return);
        }
        typeInto(p.field(), u"다"_s);
        view.focusInput(); // an entry already started keeps its choice
        QVERIFY(!ai->isChecked());
        QTest::keyClick(p.field(), Qt::Key_Return);
        // Three to-dos were added by now, none with a request.
        QVERIFY(queued.isEmpty());

        // The field is empty this time, so the switch goes back on.
        view.focusInput();
        QVERIFY(ai->isChecked());
        typeInto(p.field(), u"라"_s);
        QTest::keyClick(p.field(), Qt::Key_Return);
        // Exactly one request, for the newest to-do, which is first in the list.
        QCOMPARE(queued, QList<QUuid>{store.todos().first().id});
    }

    // Return while an input method is still composing the last syllable adds the whole text
    // exactly once, whatever order the method sends its commit and the key in.
    void hangulCompositionIsAddedOnce_data()
    {
        // Each row is a sequence of events sent after "일" is committed and "기" is still being
        // composed. `left` is the text the field holds at the end.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("left");
        const QStringList whole{u"일기"_s};
        QTest::newRow("commit, then return")
            << QStringList{u"commit"_s, u"return"_s} << whole << QString();
        QTest::newRow("return before the commit")
            << QStringList{u"return"_s, u"commit"_s} << whole << QString();
        // The commit completes the pending Return, so the second Return finds an empty field and
        // must not add the text again.
        QTest::newRow("return before the commit, then return again")
            << QStringList{u"return"_s, u"commit"_s, u"return"_s} << whole << QString();
        QTest::newRow("add button before the commit")
            << QStringList{u"add"_s, u"commit"_s} << whole << QString();
        // The field never sees a Return here, so nothing may be added and the text stays.
        QTest::newRow("the method takes the return to commit")
            << QStringList{u"commit"_s} << QStringList{} << u"일기"_s;
        // Composing on withdraws the waiting Return: nothing is added and only the committed
        // syllable is in the field's text.
        QTest::newRow("typing on after a return")
            << QStringList{u"return"_s, u"compose"_s} << QStringList{} << u"일"_s;
    }
    void hangulCompositionIsAddedOnce()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, added);
        QFETCH(QString, left);
        Popup p;
        Store& store = p.open();
        p.show(store);
        ComposerField* field = p.field();
        QAbstractButton* addButton = buttonNamed(*p.view, u"할 일 추가"_s);
        // The first syllable alone, still composed, already counts as an entry.
        QInputMethodEvent first(u"일"_s, {});
        QApplication::sendEvent(field, &first);
        // Text under composition is not part of text(), so enabling the button by that alone would
        // leave it off here.
        QVERIFY(field->text().isEmpty());
        QVERIFY(addButton->isEnabled());
        // One event both commits the first syllable and starts composing the next, leaving "일" in
        // the text and "기" in composition.
        QInputMethodEvent second(u"기"_s, {});
        second.setCommitString(u"일"_s);
        QApplication::sendEvent(field, &second);
        QVERIFY(field->composing());
        for (const QString& step : steps) {
            if (step == u"return") {
                QTest::keyClick(field, Qt::Key_Return);
            } else if (step == u"add") {
                addButton->click();
            } else if (step == u"commit") {
                // Without composed text of its own, this event ends the composition and the text
                // becomes "일기".
                QInputMethodEvent commit;
                commit.setCommitString(u"기"_s);
                QApplication::sendEvent(field, &commit);
            } else {
                // Stands for the "compose" step: the composed "기" grows into "깅" and nothing is
                // committed.
                QInputMethodEvent typedOn(u"깅"_s, {});
                QApplication::sendEvent(field, &typedOn);
            }
        }
        QCOMPARE(textsOf(store.todos()), added);
        QCOMPARE(field->text(), left);
    }

    // With a blocked store the view has to refuse entries by key as well as by button, and show
    // the store's own explanation with no button to dismiss it.
    void blockedFileDisablesTheComposerAndSaysWhy()
    {
        Popup p;
        Store& store = p.openBlocked();
        QVERIFY(store.blocked());
        MainView& view = p.show(store);
        QVERIFY(!p.field()->isEnabled());
        QVERIFY(!buttonNamed(view, u"할 일 추가"_s)->isEnabled());
        // The keys are sent although the field is disabled, to check that nothing gets through to
        // the store.
        typeInto(p.field(), u"회의"_s);
        QTest::keyClick(p.field(), Qt::Key_Return);
        QVERIFY(store.todos().isEmpty());

        QLabel* notice = labelShowing(view, *store.fileNotice());
        QVERIFY(notice && notice->isVisibleTo(&view));
        QVERIFY(!p.showsButton(u"닫기"_s));
    }

    void saveNoticeShowsOnlyWithAProblem()
    {
        Popup p;
        Store& store = p.open();
        MainView& view = p.show(store);
        QVERIFY(!p.showsButton(u"다시 저장"_s));
        // Saving is broken only after the view is up, so the banner has to appear by the failed
        // save itself.
        p.breakSaving();
        typeInto(p.field(), u"회의"_s);
        QTest::keyClick(p.field(), Qt::Key_Return);
        QVERIFY(store.saveFailed());
        QVERIFY(p.showsButton(u"다시 저장"_s));
        // A failed save does not lose the entry; it stays in the list for the retry.
        QCOMPARE(textsOf(store.todos()), QStringList{u"회의"_s});

        // The data directory's path holds a plain file at this point, which keeps saving from
        // working. Removing it and creating the directory again lets the retry succeed.
        QVERIFY(QFile::remove(p.dataDir()) && QDir().mkpath(p.dataDir()));
        // A click takes the focus to the button; once the retry worked it goes back to where
        // it was, not to the control after the banner.
        QCOMPARE(QApplication::focusWidget(), p.field());
        auto* retry = buttonNamed(view, u"다시 저장"_s);
        // Focus is moved by hand with the mouse reason, so the banner disappears while its button
        // has the focus.
        retry->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(!store.saveFailed());
        QVERIFY(!p.showsButton(u"다시 저장"_s));
        QCOMPARE(QApplication::focusWidget(), p.field());
    }

    // Every row is read at 10:00 on the fixed day, the same day the reminders in the table use.
    void subtitleTellsTheNextReminder_data()
    {
        QTest::addColumn<QString>("times");
        QTest::addColumn<QList<Todo>>("todos");
        QTest::addColumn<QString>("subtitle");
        const QString daily = u"9:00,13:00,18:00"_s;
        QTest::newRow("nothing at all") << QString() << QList<Todo>{} << u"정기 알림 꺼짐"_s;
        QTest::newRow("daily times, one open to-do")
            << daily << QList<Todo>{todoNamed(u"보고서"_s)} << u"다음 알림  오늘 13:00"_s;
        // A done to-do leaves nothing to remind of, so the line invites an entry although daily
        // times are set.
        QTest::newRow("daily times, nothing open")
            << daily << QList<Todo>{todoNamed(u"끝"_s, true)}
            << u"할 일을 적으면 정해 둔 시각에 알려 드립니다."_s;
        // The earlier of the two wins: 11:30 comes before the next daily time, 13:00.
        QTest::newRow("own reminder before the daily time")
            << daily << QList<Todo>{todoNamed(u"전화"_s, false, localAt(11, 30))}
            << u"다음 알림  오늘 11:30"_s;
        QTest::newRow("own reminder, daily times off")
            << QString() << QList<Todo>{todoNamed(u"전화"_s, false, localAt(11, 30))}
            << u"다음 알림  오늘 11:30"_s;
    }
    void subtitleTellsTheNextReminder()
    {
        QFETCH(QString, times);
        QFETCH(QList<Todo>, todos);
        QFETCH(QString, subtitle);
        // The bare fixture is enough, as the line is computed from a store and a moment without
        // any view.
        PopupFixture f;
        Store& store = f.open();
        QVERIFY(store.setTimes(times));
        store.setTodos(todos);
        QCOMPARE(MainView::subtitleAt(store, localAt(10)), subtitle);
    }

    void headerFollowsTheStore()
    {
        Popup p;
        Store& store = p.open();
        p.show(store);
        // The invitation and not the "off" line, so a fresh store already has daily times.
        QCOMPARE(p.subtitle(), u"할 일을 적으면 정해 둔 시각에 알려 드립니다."_s);
        store.setTimes(QString());
        QCOMPARE(p.subtitle(), u"정기 알림 꺼짐"_s);
        // With the daily times off, only this to-do's own reminder can give the header a next
        // time.
        store.add(u"전화"_s, false, QDateTime::currentDateTimeUtc().addSecs(3600));
        QCOMPARE(p.subtitle(), MainView::subtitleAt(store, QDateTime::currentDateTimeUtc()));
        QVERIFY(p.subtitle().startsWith(u"다음 알림  "_s));
    }

    // The shown popup wakes when what it shows changes with the time, not every minute: the
    // header at its next reminder or at midnight, the preview every minute while it names a time.
    void theClockWaitsForWhatChanges()
    {
        // The header wakes at whichever comes first, the reminder in 20 minutes or midnight. Less
        // than 21 minutes before midnight the expected wait would be the wrong one.
        if (MinuteClock::toNextDay() < 21 * 60'000)
            QSKIP("a new day comes before the reminder the test waits for");
        Popup p;
        // No daily times, so the to-do's own reminder is the only one the header can wait for.
        p.settings->setValue(u"timesText"_s, QString());
        Store& store = p.openAt(localAt(10));
        store.add(u"전화"_s, false, localAt(10, 20));
        p.show(store);
        // 10:20 by the store's clock: twenty minutes away.
        const auto near = [&p](qint64 expected) {
            // Two seconds either way cover the time the test itself takes between setting up and
            // asking.
            return std::abs(p.clock.msecsToTick() - expected) < 2000;
        };
        QVERIFY2(near(20 * 60'000), qPrintable(QString::number(p.clock.msecsToTick())));
        typeInto(p.field(), u"10분 뒤 전화하기"_s);
        // The preview's time moves with every minute, so the wait shrinks from twenty minutes to
        // one at most, with 5 ms to spare.
        QVERIFY(p.clock.msecsToTick() >= 0 && p.clock.msecsToTick() <= 60'005);
        p.field()->clear();
        // Without a phrase the minute ticks are no longer needed and the wait returns to the
        // reminder.
        QVERIFY(near(20 * 60'000));
        // Nothing due: only a new day changes what is shown.
        store.remove(store.todos().first().id);
        QCOMPARE(p.subtitle(), u"정기 알림 꺼짐"_s);
        QVERIFY(near(MinuteClock::toNextDay()));
        p.view->hide();
        // A hidden popup must not keep waking the process.
        QVERIFY(!p.clock.running());
    }

    void footerOffersRemindNowOnlyForActiveTodos()
    {
        Popup p;
        Store& store = p.open();
        MainView& view = p.show(store);
        QAbstractButton* now = buttonNamed(view, u"지금 띄우기"_s);
        QCOMPARE(now->toolTip(), u"예약을 기다리는 항목은 제외합니다."_s);
        QVERIFY(!now->isEnabled());
        store.add(u"예약"_s, false, QDateTime::currentDateTimeUtc().addDays(1));
        // A to-do scheduled for tomorrow is still waiting, so there is nothing to show now.
        QVERIFY(!now->isEnabled());
        store.add(u"지금"_s, false, std::nullopt);
        // One to-do without a reminder is enough to enable the button.
        QVERIFY(now->isEnabled());

        // The view only asks: both buttons emit a signal, and each must do so once per click.
        QSignalSpy remind(&view, &MainView::showReminderNowRequested);
        QSignalSpy quit(&view, &MainView::quitRequested);
        now->click();
        buttonNamed(view, u"라몽 종료"_s)->click();
        QCOMPARE(remind.count(), 1);
        QCOMPARE(quit.count(), 1);
        view.setHotKeyText(u"Ctrl+Alt+P"_s);
        QVERIFY(labelShowing(view, u"Ctrl+Alt+P"_s));
    }

    void ctrlCommaTogglesAFreshSettingsPanel()
    {
        Popup p;
        Store& store = p.open();
        MainView& view = p.show(store);
        // The shortcut has to work while the field holds the focus, and the comma must not end up
        // as typed text alone.
        QTest::keyClick(p.field(), Qt::Key_Comma, Qt::ControlModifier);
        QVERIFY(view.settingsShown());
        SettingsView* settings = view.findChild<SettingsView*>();
        QVERIFY(settings && settings->isVisible());
        QCOMPARE(view.size(), QSize(400, 560)); // the panel takes its room from the list
        settings->timesField()->setFocus();
        settings->timesField()->clear();
        // Typed but not confirmed: no Return follows and the panel is closed from within the
        // field.
        typeInto(settings->timesField(), u"8시 반"_s);

        // Closing the panel keeps what was typed.
        QTest::keyClick(settings->timesField(), Qt::Key_Comma, Qt::ControlModifier);
        QVERIFY(!view.settingsShown());
        // Closing destroys the panel rather than hiding it, so each opening builds one from the
        // store's current values.
        QVERIFY(!view.findChild<SettingsView*>());
        // What was typed is stored in its normal form: "8시 반" becomes "8:30".
        QCOMPARE(store.timesText(), u"8:30"_s);
        QVERIFY(p.field()->hasFocus());

        // Changed while no panel exists. A panel kept from before would still show 8:30.
        store.setTimes(u"7:00"_s);
        QTest::keyClick(p.field(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(view.findChild<SettingsView*>()->timesField()->text(), u"7:00"_s);
        // The gear toggles the same panel, by a click or by a screen reader's action.
        QAbstractButton* gear = buttonNamed(view, u"설정"_s);
        QVERIFY(gear->isChecked());
        gear->click();
        QVERIFY(!view.settingsShown());
        // Assistive tools act through this interface and not by mouse events, so it is a path of
        // its own to the same toggle.
        QAccessibleActionInterface* actions =
            QAccessible::queryAccessibleInterface(gear)->actionInterface();
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(view.settingsShown());
        QVERIFY(gear->isChecked());
    }

    void escapeAsksToClose()
    {
        Popup p;
        MainView& view = p.show();
        // Escape only sends a request; closing the window is left to whoever receives the signal.
        QSignalSpy close(&view, &MainView::closeRequested);
        typeInto(p.field(), u"회의"_s);
        QTest::keyClick(p.field(), Qt::Key_Escape);
        QCOMPARE(close.count(), 1);
        QCOMPARE(p.field()->text(), u"회의"_s); // the entry survives for the next opening
    }

    void downAndUpMoveBetweenTheFieldAndTheList()
    {
        Popup p;
        Store& store = p.open();
        // Added in reverse, because a new to-do goes to the top.
        store.add(u"두 번째"_s, false, std::nullopt);
        store.add(u"첫 번째"_s, false, std::nullopt);
        MainView& view = p.show(store);
        auto* list = view.findChild<TodoListView*>();
        QSignalSpy close(&view, &MainView::closeRequested);
        QTest::keyClick(p.field(), Qt::Key_Down);
        QVERIFY(list->hasFocus());
        // Entering from the field selects the top row, whatever was current before.
        QCOMPARE(list->currentIndex().data(Qt::DisplayRole).toString(), u"첫 번째"_s);
        // From the top row there is nothing further up in the list, so Up leaves it for the field.
        QTest::keyClick(list, Qt::Key_Up);
        QVERIFY(p.field()->hasFocus());
        // With nothing of the list open, Escape in the list closes the popup.
        QTest::keyClick(p.field(), Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Escape);
        QCOMPARE(close.count(), 1);
    }

    // Every control can be reached with Tab in reading order, and a screen reader names it in
    // Korean.
    void tabReachesEveryControlInOrder()
    {
        Popup p;
        Store& store = p.openWithCli();
        // An open to-do without a reminder enables the "지금 띄우기" button, which Tab would otherwise
        // skip.
        store.add(u"열린 일"_s, false, std::nullopt);
        MainView& view = p.show(store);
        // The settings panel is opened so that its controls take their place in the order, between
        // the gear and the field.
        view.toggleSettings();
        // The phrase brings up the preview and enables the add button, so both can be reached.
        typeInto(p.field(), u"10분 뒤 전화"_s);

        QStringList visited;
        QWidget* start = buttonNamed(view, u"설정"_s);
        start->setFocus(Qt::TabFocusReason);
        QWidget* focused = start;
        // Walks once round the window, starting and ending at the gear. The limit of 30 stops the
        // walk if the focus circles without ever coming back to it.
        do {
            // What a screen reader reads, not just the widget's own property.
            const QString name =
                QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name);
            visited.append(name);
            QTest::keyClick(focused, Qt::Key_Tab);
            focused = QApplication::focusWidget();
        } while (focused && focused != start && visited.size() < 30);

        const QString preview = p.preview()->text();
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(
            visited,
            (QStringList{u"설정"_s, u"정기 알림"_s, u"AI 연결 바꾸기"_s, u"로그인할 때 자동 실행"_s,
                         // "연결" is off until an address and a name are typed.
                         u"서버 주소"_s, u"사용자 이름"_s, u"비밀번호"_s, u"할 일 입력"_s,
                         u"할 일 추가"_s, preview, u"AI 처리 방법 붙이기"_s, u"할 일 목록"_s,
                         u"지금 띄우기"_s, u"라몽 종료"_s}));
    }

    // A failed sync's reason stands under the header's line until a run goes well; without an
    // account nothing of sync shows.
    void aSyncFailureShowsUnderTheHeaderUntilTheNextGoodRun()
    {
        Popup p;
        Store& store = p.open();
        p.show(store);
        // Kept as the reference: the failure is added below this line and must leave it unchanged.
        const QString plain = p.subtitle();
        p.sync.setProblem(u"서버에 연결할 수 없어요"_s); // no account: not shown
        QCOMPARE(p.subtitle(), plain);
        p.sync.setConnected({u"https://cal.example.com/"_s, u"alice"_s, u"라몽"_s});
        // The problem set earlier shows as soon as an account exists, without a second failure.
        QCOMPARE(p.subtitle(), plain + u"\n동기화하지 못했어요: 서버에 연결할 수 없어요"_s);
        // An empty problem stands for a run that went well.
        p.sync.setProblem(QString());
        QCOMPARE(p.subtitle(), plain);
    }

    // Secondary text reads at 4.5:1 and is still told from the primary text; an empty check
    // box keeps a rim of 3:1 against the window, in light and dark.
    void textAndBoxesKeepTheirContrastInLightAndDark()
    {
        Popup p;
        Store& store = p.openWithCli();
        MainView& view = p.show(store);
        // The login check box lives in the settings panel, so the panel has to be open before it
        // is looked up.
        view.toggleSettings();
        auto* header = view.findChild<AppHeader*>();
        QLabel* name = labelShowing(*header, AppInfo::name());
        QLabel* subtitle = labelShowing(*header, p.subtitle());
        QVERIFY(name && subtitle);
        auto* ai = buttonNamed<QCheckBox>(view, u"AI 처리 방법 붙이기"_s);
        // Unchecked because the rim is measured on an empty box; a filled one would be judged by
        // its fill.
        ai->setChecked(false);
        auto* login = buttonNamed<QCheckBox>(view, u"로그인할 때 자동 실행"_s);
        QVERIFY(login && !login->isChecked());
        // The checks run inside a lambda, so a failing one leaves only that call, and the test is
        // still marked as failed.
        Contrast::inLightAndDark(&view, [&](const QString& scheme) {
            RUK_VERIFY_CONTRAST(subtitle, 4.5, u"the header's subtitle"_s, scheme);
            // The secondary ink as it lands on the window, next to the primary ink.
            const QColor window = view.palette().color(QPalette::Window);
            const QColor ink = Theme::color(Theme::Color::secondary, view.palette());
            const float a = ink.alphaF();
            // The secondary ink may be translucent, so its contrast depends on what lies beneath.
            // Each channel is ink × a + window × (1 − a): black at 0.6 over white gives 0.4.
            const QColor blended = QColor::fromRgbF(ink.redF() * a + window.redF() * (1 - a),
                                                    ink.greenF() * a + window.greenF() * (1 - a),
                                                    ink.blueF() * a + window.blueF() * (1 - a));
            const double apart =
                Theme::contrast(Theme::color(Theme::Color::primary, view.palette()), blended);
            // Keeps the secondary ink from being made so strong that it passes for primary text.
            QVERIFY2(apart >= 2.0,
                     qPrintable(u"secondary next to primary in %1: %2:1"_s.arg(scheme).arg(
                         apart, 0, 'f', 2)));
            for (QCheckBox* box : {static_cast<QCheckBox*>(ai), login}) {
                // The style decides where the indicator sits in the check box, so it is asked with
                // an option filled from the real widget.
                QStyleOptionButton option;
                option.initFrom(box);
                const QRect indicator =
                    box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
                const QImage image = view.grab().toImage();
                // The style answers in the check box's own coordinates, while the picture is of
                // the whole view.
                const QRect place(box->mapTo(&view, indicator.topLeft()), indicator.size());
                // Two pixels more on each side take in some of the window around the box, which
                // the rim has to stand out from: a 16 by 16 indicator is measured as 20 by 20.
                const double rim = Contrast::inArea(image, place.adjusted(-2, -2, 2, 2));
                QVERIFY2(rim >= 3.0,
                         qPrintable(u"the empty box of %1 in %2: %3:1"_s.arg(box->text(), scheme)
                                        .arg(rim, 0, 'f', 2)));
            }
        });
    }

    void screenshots()
    {
        if (!ScreenShot::wanted())
            QSKIP("RUK_SCREENSHOT_DIR is not set");
        // Shows the view first and prepares it afterwards, as typing and focus need an active
        // window. Each picture gets a new popup, so no state carries over from the one before.
        const auto shoot = [](Popup& p, Store& store, const QString& name, auto prepare) {
            MainView& view = p.show(store);
            view.setHotKeyText(u"Ctrl+Alt+P"_s); // as the app hands it in
            prepare(view);
            ScreenShot::save(&view, name);
        };
        {
            Popup p;
            shoot(p, p.open(), u"main-empty"_s, [](MainView&) {});
        }
        {
            Popup p;
            Store& store = p.open();
            store.add(u"보고서 마무리"_s, false, std::nullopt);
            store.add(u"전화하기"_s, false, QDateTime::currentDateTimeUtc().addSecs(600));
            store.add(u"장보기"_s, false, std::nullopt);
            // New to-dos go to the top, so the last is the one added first, and the picture gets
            // one done item.
            store.toggle(store.todos().last().id);
            shoot(p, store, u"main-todos"_s,
                  [&p](MainView&) { typeInto(p.field(), u"내일 오후 3시 미팅"_s); });
        }
        // Each pair is the ending of the picture's name and the text typed into the times field.
        // The empty text leaves the field cleared.
        const QList<std::pair<QString, QString>> hints{
            {u"saved"_s, u"9:00, 13:00, 18:00"_s},
            {u"unsaved"_s, u"9, 13:30"_s},
            {u"off"_s, QString()},
            {u"invalid"_s, u"25:00"_s},
        };
        for (const auto& [kind, typed] : hints) {
            Popup p;
            Store& store = p.open();
            store.add(u"보고서 마무리"_s, false, std::nullopt);
            shoot(p, store, u"main-settings-"_s + kind, [&typed](MainView& view) {
                view.toggleSettings();
                QLineEdit* times = view.findChild<SettingsView*>()->timesField();
                times->setFocus();
                times->clear();
                typeInto(times, typed);
            });
        }
        for (const QString& control : {u"설정"_s, u"라몽 종료"_s}) {
            Popup p;
            Store& store = p.open();
            store.add(u"보고서 마무리"_s, false, std::nullopt);
            // The length of the Korean name tells the two pictures apart in plain characters: "설정"
            // gives 2 and "라몽 종료" gives 5.
            shoot(p, store, u"main-focus-"_s + QString::number(control.size()),
                  [&control](MainView& view) {
                      // Focused as if by Tab, since styles may draw the focus frame only for the
                      // keyboard.
                      buttonNamed(view, control)->setFocus(Qt::TabFocusReason);
                  });
        }
        {
            Popup p;
            shoot(p, p.openBlocked(), u"main-blocked"_s, [](MainView&) {});
        }
        {
            Popup p;
            Store& store = p.open();
            // Broken before the to-do is added, so its save has already failed when the view is
            // first shown.
            p.breakSaving();
            store.add(u"저장 안 된 할 일"_s, false, std::nullopt);
            shoot(p, store, u"main-save-failed"_s, [](MainView&) {});
        }
    }
};

// Creates the QApplication that widgets, focus and the accessibility interfaces need.
QTEST_MAIN(TestMainView)
#include "tst_MainView.moc"
