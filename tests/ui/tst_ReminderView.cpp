/*
 * Drives the reminder window from end to end: to-dos go into the store, their ids into the shared
 * ReminderList, and the checks read what the window shows, emits or writes back. Before each run
 * init() builds a new fixture, list, clock and desktop and opens a view over them. A test that
 * needs a fixed time, background saving or a prepared data folder sets that up and calls open()
 * again. The helpers look widgets up at each use, so they also work after such a reopening. Tests
 * that read the application's focus widget first wait for the window to become active.
 */
#include "FakeDesktop.h"
#include "StoreFixture.h"
#include "ui/common/AppHeader.h"
#include "ui/common/MinuteClock.h"
#include "ui/common/SaveNotice.h"
#include "ui/reminder/ReminderList.h"
#include "ui/reminder/ReminderView.h"
#include "ui/todos/TodoListView.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Its palettes need the style, which it does not include itself.
#include "ScreenShot.h"

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the to-dos, so comparing the result checks the order as well as the content.
QStringList textsOf(const QList<Todo>& todos)
{
    QStringList texts;
    for (const Todo& todo : todos)
        texts << todo.text;
    return texts;
}

// An open to-do without a reminder of its own; with a guide, the guide is ready.
Todo openTodo(const QString& text, const std::optional<QString>& guide = std::nullopt)
{
    Todo todo;
    // The tests hand these to-dos to setTodos() and later find them again by this id.
    todo.id = QUuid::createUuid();
    todo.text = text;
    todo.createdAt = QDateTime::currentDateTimeUtc();
    todo.guide = guide;
    todo.guideState = guide ? GuideState::ready : GuideState::none;
    return todo;
}

} // namespace

// The view over a real store in a temporary folder; the list is filled as the app fills it.
class TestReminderView : public QObject {
    Q_OBJECT

    std::optional<StoreFixture> m_fixture;
    // Optional so that emplace() in init() can replace the object in place for the next run.
    std::optional<ReminderList> m_list;
    std::optional<MinuteClock> m_clock;
    std::optional<FakeDesktop> m_desktop;
    // Declared after the objects it gets pointers to, so that implicit destruction also takes the
    // view down before them.
    std::unique_ptr<ReminderView> m_view;
    // The store's "now" where a test fixes it.
    std::optional<QDateTime> m_now;
    // Saving on the store's own thread, as the app does.
    bool m_inBackground = false;

    QString dataDir() const { return m_fixture->dataDir(); }

    // Builds the store from m_now and m_inBackground, then a new view over it, so both must be set
    // before the call. The list, clock and desktop stay the same ones.
    void open()
    {
        // The view was given a raw pointer to the store, so it has to go before the fixture opens
        // a store again.
        m_view.reset();
        StoreParts parts;
        // The lambda holds a copy of the time, so a later change to m_now reaches the store only
        // through another open().
        if (m_now)
            parts.clock = [now = *m_now] { return now; };
        parts.saveInBackground = m_inBackground;
        m_fixture->open(parts);
        m_view = std::make_unique<ReminderView>(m_fixture->store.get(), &*m_list, &*m_clock,
                                                &*m_desktop);
    }

    // Adds the texts, the last one first in the list as the store puts new to-dos in front.
    QList<QUuid> add(const QStringList& texts)
    {
        QList<QUuid> ids;
        for (const QString& text : texts) {
            m_fixture->store->add(text, false, std::nullopt);
            ids << m_fixture->store->todos().first().id;
        }
        // In the order of the texts, which is the reverse of the store's: for "하나", "둘" the first
        // id is that of "하나", while the store lists "둘" first.
        return ids;
    }

    QString subtitle() const { return m_view->findChild<AppHeader*>()->subtitle(); }
    // Takes the first tool button found below the view, so another one added to the window could
    // be picked up instead.
    QToolButton* snoozeButton() const { return m_view->findChild<QToolButton*>(); }
    // Told apart by its label, as the window may hold other push buttons; null when no button has
    // this text.
    QPushButton* confirm() const
    {
        for (QPushButton* button : m_view->findChildren<QPushButton*>()) {
            if (button->text() == u"확인"_s)
                return button;
        }
        return nullptr;
    }
    // The text must match exactly; null when the snooze menu has no such entry.
    QAction* menuItem(const QString& text) const
    {
        for (QAction* action : snoozeButton()->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    // isVisibleTo() asks whether the notice would show if the view did, so the answer does not
    // depend on the window being on screen.
    bool noticeShown() const { return m_view->findChild<SaveNotice*>()->isVisibleTo(&*m_view); }

private slots:
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // the to-dos or ids of the one before.
    void init()
    {
        m_fixture.emplace();
        // Both settings are read by open() below; without the reset, a fixed time or background
        // saving would carry over into the next test.
        m_now.reset();
        m_inBackground = false;
        // Moves the home folder into the fixture's temporary one, so that code looking it up
        // through HOME does not touch the real one. It needs the fixture to exist already.
        qputenv("HOME", QFile::encodeName(m_fixture->tmp.filePath(u"home"_s)));
        m_list.emplace();
        m_clock.emplace();
        m_desktop.emplace();
        open();
    }

    void cleanup()
    {
        // The view goes first because it still points to the fixture's store.
        m_view.reset();
        m_fixture.reset();
    }

    void sizesForTheHost()
    {
        QCOMPARE(m_view->minimumSize(), QSize(460, 360));
        QCOMPARE(m_view->sizeHint(), QSize(520, 560));
    }

    // Three ways for an item to leave the window, all run through the same checks.
    void itemsFollowTheStore_data()
    {
        QTest::addColumn<QString>("change"); // done, delete, own time
        QTest::newRow("done") << u"done"_s;
        QTest::newRow("deleted") << u"delete"_s;
        QTest::newRow("given its own time") << u"own time"_s;
    }

    void itemsFollowTheStore()
    {
        QFETCH(QString, change);
        const QList<QUuid> ids = add({u"세금 내기"_s, u"우유 사기"_s, u"전화하기"_s});
        // Its id is listed below, but it has a time of its own an hour ahead, so the window must
        // leave it out.
        m_fixture->store->add(u"예약된 일"_s, false, QDateTime::currentDateTimeUtc().addSecs(3600));
        const QUuid scheduled = m_fixture->store->todos().first().id;
        const QUuid gone = QUuid::createUuid(); // a to-do deleted before the window opened
        // Five ids go in and three items come out: the scheduled one and the unknown one are
        // skipped. The ids are a set without order, so the items are expected in the store's
        // order, newest first.
        m_list->setIds({ids[0], ids[1], ids[2], scheduled, gone});
        m_view->show();

        QCOMPARE(textsOf(m_view->items()),
                 (QStringList{u"전화하기"_s, u"우유 사기"_s, u"세금 내기"_s}));
        QCOMPARE(subtitle(), u"지금 확인할 할 일 3개"_s);

        for (const QUuid& id : ids) {
            if (change == u"done"_s)
                m_fixture->store->toggle(id);
            else if (change == u"delete"_s)
                m_fixture->store->remove(id);
            else
                m_fixture->store->schedule({id}, QDateTime::currentDateTimeUtc().addSecs(600));
            // Checks the state in between once: with "세금 내기" gone, two of the three remain and
            // snoozing is still possible.
            if (id == ids[0]) {
                QCOMPARE(textsOf(m_view->items()), (QStringList{u"전화하기"_s, u"우유 사기"_s}));
                QCOMPARE(subtitle(), u"지금 확인할 할 일 2개"_s);
                QVERIFY(snoozeButton()->isEnabled());
            }
        }
        QVERIFY(m_view->items().isEmpty());
        QCOMPARE(subtitle(), u"이번 알림에 남은 할 일이 없습니다."_s);
        QVERIFY(!snoozeButton()->isEnabled());
        QVERIFY(confirm()->isEnabled());
        QCOMPARE(m_list->ids().size(), 5); // the window never edits the app's list
    }

    void rowsShowTheirGuidesAndActInTheWindow()
    {
        const Todo guided =
            openTodo(u"보험 청구하기"_s, u"1. 영수증을 찍는다\n2. 앱에서 청구한다"_s);
        const Todo plain = openTodo(u"물 주기"_s, std::nullopt);
        // The store keeps the order given here, unlike add(), so the guided to-do is the first
        // row.
        m_fixture->store->setTodos({guided, plain});
        m_list->setIds({guided.id, plain.id});
        m_view->show();
        auto* rows = m_view->findChild<TodoListView*>();
        QCOMPARE(rows->listedIds(), (QList<QUuid>{guided.id, plain.id}));

        // A ready guide is open at once, without a click.
        QVERIFY(rows->rowWidget(guided.id));
        QVERIFY(rows->rowWidget(guided.id)->isVisible());
        // A row without a guide has no widget at all, which is why the guided row is checked for
        // null before its visibility.
        QVERIFY(!rows->rowWidget(plain.id));

        // Checking the row from the keyboard completes it, and it leaves the window.
        rows->focusFirstRow();
        // The key is sent straight to the list, so this works without waiting for an active
        // window.
        QTest::keyClick(rows, Qt::Key_Space);
        QVERIFY(m_fixture->store->todo(guided.id)->done);
        QCOMPARE(rows->listedIds(), QList<QUuid>{plain.id});
        QCOMPARE(subtitle(), u"지금 확인할 할 일 1개"_s);
    }

    void laterToDosWaitForTheNextReminder()
    {
        const QList<QUuid> ids = add({u"처음"_s});
        m_list->setIds({ids.first()});
        // Added to the store after the ids were set, so it must not appear until its own id joins
        // the list.
        add({u"나중"_s});
        QCOMPARE(textsOf(m_view->items()), QStringList{u"처음"_s});
        // The union keeps the id already listed. The newer to-do then comes first, as it does in
        // the store.
        m_list->setIds(m_list->ids() | QSet<QUuid>{m_fixture->store->todos().first().id});
        QCOMPARE(textsOf(m_view->items()), (QStringList{u"나중"_s, u"처음"_s}));
        QCOMPARE(subtitle(), u"지금 확인할 할 일 2개"_s);
    }

    void snoozeMovesEveryItemAndCloses_data()
    {
        QTest::addColumn<QString>("item"); // empty: the button itself
        QTest::addColumn<int>("minutes");
        QTest::newRow("the button") << QString() << 30;
        QTest::newRow("10분 뒤") << u"10분 뒤"_s << 10;
        QTest::newRow("30분 뒤") << u"30분 뒤"_s << 30;
        QTest::newRow("1시간 뒤") << u"1시간 뒤"_s << 60;
    }

    void snoozeMovesEveryItemAndCloses()
    {
        QFETCH(QString, item);
        QFETCH(int, minutes);
        // Counted from the store's clock, which the header's clock shows too.
        const QDateTime now(QDate(2026, 3, 2), QTime(15, 7));
        // The time is given as local time, as the header label shows it; the store's clock returns
        // the same moment in UTC.
        m_now = now.toUTC();
        // init() has already opened a store on the real time; only a new one takes up m_now.
        open();
        const QList<QUuid> ids = add({u"하나"_s, u"둘"_s});
        // In the store but not in the list, to show that snoozing leaves other to-dos without a
        // time.
        const QUuid unlisted = add({u"목록 밖"_s}).first();
        m_list->setIds({ids[0], ids[1]});
        m_view->show();
        QCOMPARE(snoozeButton()->text(), u"30분 뒤에 다시"_s);
        QCOMPARE(snoozeButton()->menu()->actions().size(), 3);
        QSignalSpy closed(&*m_view, &ReminderView::closeRequested);

        // Any label may carry the time. The expected text comes from clockText() itself, whose
        // format has its own test below.
        const auto labels = m_view->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->text() == ReminderView::clockText(QTime(15, 7));
        }));
        if (item.isEmpty())
            snoozeButton()->click();
        else
            menuItem(item)->trigger();

        QCOMPARE(closed.size(), 1);
        QVERIFY(m_view->items().isEmpty());
        // Every item gets the same moment, counted from the fixed time: 60 minutes are 3600
        // seconds, so 15:07 becomes 16:07.
        for (const QUuid& id : ids) {
            const std::optional<QDateTime> at = m_fixture->store->todo(id)->remindAt;
            QVERIFY(at);
            QCOMPARE(*at, m_now->addSecs(minutes * 60));
        }
        QVERIFY(!m_fixture->store->todo(unlisted)->remindAt);
        // Both times are equal, and the two still come in the store's order, newest first.
        QCOMPARE(textsOf(m_fixture->store->scheduledTodos()), (QStringList{u"둘"_s, u"하나"_s}));
    }

    void aSnoozeThatCannotBeSavedKeepsTheWindow_data()
    {
        QTest::addColumn<bool>("inBackground");
        QTest::newRow("saved on the spot") << false;
        QTest::newRow("saved in the background") << true;
    }
    void aSnoozeThatCannotBeSavedKeepsTheWindow()
    {
        QFETCH(bool, inBackground);
        m_inBackground = inBackground;
        // Opened again so that the store takes up the saving mode of this row.
        open();
        const QList<QUuid> ids = add({u"하나"_s});
        m_list->setIds({ids.first()});
        m_view->show();
        QVERIFY(!noticeShown());
        QSignalSpy closed(&*m_view, &ReminderView::closeRequested);

        // A plain file in place of the data folder makes every write fail.
        QVERIFY(QDir(dataDir()).removeRecursively());
        QFile blocker(dataDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // Opening for writing has created the file, and it stays on disk after close().
        blocker.close();
        snoozeButton()->click();

        // Checked right after the click without waiting, so with background saving too the outcome
        // must be known by the time the click returns.
        QVERIFY(m_fixture->store->saveFailed());
        QCOMPARE(closed.size(), 0);
        QVERIFY(noticeShown());
        // The new time is kept in memory although the write failed, so the item leaves the list
        // while the window stays open to show the notice.
        QCOMPARE(subtitle(), u"이번 알림에 남은 할 일이 없습니다."_s);
        ScreenShot::save(&*m_view, u"reminder-save-failed"_s);

        // A retry that reaches the disk takes the notice away.
        QVERIFY(QFile::remove(dataDir()));
        // The folder can be made only after the file of the same name is gone; the save() that
        // follows then has somewhere to write.
        QVERIFY(QDir().mkpath(dataDir()));
        m_fixture->store->save();
        QVERIFY(!noticeShown());
    }

    void aBlockedFileDisablesAllButConfirm()
    {
        QVERIFY(QDir().mkpath(dataDir() + u"/todos.json"_s)); // a folder where the file should be
        // The store opened by init() came before the folder was put there, so it is opened again
        // to run into it.
        open();
        QVERIFY(m_fixture->store->blocked());
        // Filling the store still works while it is blocked, which gives the window a row to show.
        m_fixture->store->setTodos({openTodo(u"읽지 못한 파일의 할 일"_s)});
        m_list->setIds({m_fixture->store->todos().first().id});
        m_view->show();

        QCOMPARE(m_view->items().size(), 1);
        QVERIFY(noticeShown());
        QVERIFY(!snoozeButton()->isEnabled());
        // The row is there to read but does not act.
        auto* rows = m_view->findChild<TodoListView*>();
        QCOMPARE(rows->listedIds(), QList<QUuid>{m_fixture->store->todos().first().id});
        rows->focusFirstRow();
        QTest::keyClick(rows, Qt::Key_Space);
        QVERIFY(!m_fixture->store->todos().first().done);
        QSignalSpy closed(&*m_view, &ReminderView::closeRequested);
        confirm()->click();
        QCOMPARE(closed.size(), 1);
        ScreenShot::save(&*m_view, u"reminder-blocked"_s);
    }

    void returnPressesConfirm_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("as opened") << u"confirm"_s;
        // A click on the list or the snooze button moves the focus there; Return is still
        // the window's "확인" and changes no to-do.
        QTest::newRow("clicked list") << u"list"_s;
        QTest::newRow("snooze button") << u"snooze"_s;
    }

    void returnPressesConfirm()
    {
        QFETCH(QString, focus);
        const QList<QUuid> ids = add({u"하나"_s, u"둘"_s});
        m_list->setIds({ids[0], ids[1]});
        m_view->show();
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&*m_view));
        // Compared with the store at the end, so a Return that ticked a row or snoozed an item
        // would be noticed.
        const QList<Todo> before = m_fixture->store->todos();
        QSignalSpy closed(&*m_view, &ReminderView::closeRequested);

        // The "confirm" row has no branch: the focus stays where the window put it on opening.
        if (focus == u"list") {
            auto* rows = m_view->findChild<TodoListView*>();
            // visualRect() is in viewport coordinates, so the click is sent to the viewport and
            // not to the list itself.
            const QRect first = rows->visualRect(rows->model()->index(0, 0));
            // On the text, away from the tick box and the badges at the row's ends.
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                              QPoint(first.center().x(), first.top() + 12));
            QCOMPARE(QApplication::focusWidget(), rows);
        } else if (focus == u"snooze") {
            snoozeButton()->setFocus(Qt::TabFocusReason);
        }
        // Sent to whatever has the focus, as a real key press would be, so the window has to pass
        // Return on to the button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(m_fixture->store->todos(), before);
    }

    void theFocusGoesRoundInOrder()
    {
        m_list->setIds({add({u"하나"_s}).first()});
        // A failed save puts the notice, with its retry, above the list.
        QVERIFY(QDir(dataDir()).removeRecursively());
        QFile blocker(dataDir());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Not in the reminder list; it is added only to set off a save that fails.
        add({u"저장되지 않는 일"_s});
        QVERIFY(m_fixture->store->saveFailed());
        m_view->show();
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&*m_view));
        QCOMPARE(QApplication::focusWidget(), confirm());

        QStringList visited;
        // Ten steps at most, so a tab order that never comes back to the button ends in a failed
        // comparison and not in an endless loop.
        for (int step = 0; step < 10; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Recording accessible names checks both the order and what a screen reader is given
            // for each stop.
            visited << QAccessible::queryAccessibleInterface(QApplication::focusWidget())
                           ->text(QAccessible::Name);
            if (QApplication::focusWidget() == confirm())
                break;
        }
        QCOMPARE(visited,
                 (QStringList{u"다시 저장"_s, u"할 일 목록"_s, u"30분 뒤에 다시"_s, u"확인"_s}));
    }

    void theSnoozeMenuOpensFromTheKeyboard()
    {
        const QList<QUuid> ids = add({u"하나"_s});
        m_list->setIds({ids.first()});
        m_view->show();
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&*m_view));
        QSignalSpy closed(&*m_view, &ReminderView::closeRequested);
        QString chosen;
        // The menu runs its own loop; the keys reach it from inside.
        QTimer::singleShot(0, this, [&] {
            // This has to be queued before the key press below, because that call does not return
            // until the menu has closed. A failed check in here leaves only the lambda; chosen
            // then stays empty and the comparison after it fails.
            QWidget* menu = QApplication::activePopupWidget();
            QVERIFY(menu);
            QTest::keyClick(menu, Qt::Key_Down);
            chosen = qobject_cast<QMenu*>(menu)->activeAction()->text();
            QTest::keyClick(menu, Qt::Key_Return);
        });
        snoozeButton()->setFocus(Qt::TabFocusReason);
        // Read before the key press, so the reminder time can be measured from a moment no later
        // than the snooze.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        QTest::keyClick(snoozeButton(), Qt::Key_Down);

        QCOMPARE(chosen, u"10분 뒤"_s);
        QCOMPARE(closed.size(), 1);
        // The store runs on the real clock here, so only an upper bound is checked: 601 seconds,
        // the ten minutes plus one second for the menu to open and act.
        QVERIFY(*m_fixture->store->todo(ids.first())->remindAt <= before.addSecs(10 * 60 + 1));
    }

    // Covers both halves of the day and the two hours shown as 12: hour 15 becomes 3 in the
    // afternoon, 0:05 becomes 12:05 in the morning, and 12:00 stays 12:00 in the afternoon.
    void clockText_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("afternoon") << QTime(15, 7) << u"오후 3:07"_s;
        QTest::newRow("morning") << QTime(9, 30) << u"오전 9:30"_s;
        QTest::newRow("midnight") << QTime(0, 5) << u"오전 12:05"_s;
        QTest::newRow("noon") << QTime(12, 0) << u"오후 12:00"_s;
    }

    void clockText()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        // The class name is needed, since a plain clockText here would mean this test function.
        QCOMPARE(ReminderView::clockText(time), text);
    }

    void screenshots()
    {
        if (!ScreenShot::wanted())
            QSKIP("RUK_SCREENSHOT_DIR is not set");
        m_view->resize(m_view->sizeHint());
        m_view->show();
        // The list has no ids yet, so this picture shows the window without items.
        ScreenShot::save(&*m_view, u"reminder-empty"_s);
        QList<Todo> todos;
        // The list in braces needs pairs of one type, so the missing guide is spelled as an empty
        // optional QString and not as nullopt.
        for (const auto& [text, guide] :
             {std::pair{
                  u"분기 보고서 마감 전에 팀 의견 모으기"_s,
                  std::optional(u"1. 팀 채널에 **마감일**을 알린다\n2. 의견을 `문서`에 모은다\n3. "
                                "금요일까지 정리해 보낸다"_s)},
              std::pair{u"치과 예약 전화"_s, std::optional<QString>()},
              std::pair{u"택배 반품 신청하기"_s,
                        std::optional(u"쇼핑몰 앱의 주문 내역에서 *반품 신청*을 누릅니다."_s)}}) {
            todos << openTodo(text, guide);
        }
        m_fixture->store->setTodos(todos);
        QSet<QUuid> ids;
        for (const Todo& todo : todos)
            ids.insert(todo.id);
        m_list->setIds(ids);
        ScreenShot::save(&*m_view, u"reminder-full"_s);
        // The focus as the keyboard moves it, so the style draws it as it would for a person.
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&*m_view));
        // The focus starts on the confirm button, and one step back from there is the snooze
        // button, the reverse of the tab order tested above.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), m_view->findChild<QToolButton*>());
        ScreenShot::save(&*m_view, u"reminder-focus"_s);
    }
};

// The Q_OBJECT class is defined in this source file, so the output of moc has to be included after
// it.
QTEST_MAIN(TestReminderView)
#include "tst_ReminderView.moc"
