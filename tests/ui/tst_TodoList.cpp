/*
 * Works the to-do list by mouse, keyboard, menu and screen reader interface, then checks the
 * store, the model's rows and the widgets in those rows. Each test builds a list fixture from a
 * few to-dos, which ties a store, a model, a view and a desktop together. A change made in the
 * store must show up in the model and the view without a refresh from the test. Rows are looked up
 * by to-do id, because toggling, scheduling and adding move them. Menu items are triggered by
 * their text, while an open editor or guide is fetched with rowWidget() and cast to the type
 * expected.
 */
#include "ui/common/Desktop.h"
#include "ui/common/MinuteClock.h"
#include "ui/todos/GuideBox.h"
#include <QStyle> // before ScreenShot.h, which uses it

#include "ListFixture.h"
#include "ScreenShot.h"
#include "core/time/QuickReminder.h"
#include "core/time/Recurrence.h"
#include "core/todos/Store.h"
#include "core/todos/TodoJson.h"
#include "ui/common/Theme.h"
#include "ui/todos/TodoActions.h"
#include "ui/todos/TodoEditor.h"
#include "ui/todos/TodoListModel.h"
#include "ui/todos/TodoListView.h"
#include "ui/todos/TodoRowAccessible.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

// Lets the guide's state be a column in the test tables.
Q_DECLARE_METATYPE(GuideState)

using namespace ListFixture;

namespace {

// What a model announces, and Qt's own check that the announcements are consistent.
struct ModelWatch {
    // The tests unpack this struct by position, as [tester, changed, reset, removed, inserted,
    // moved], so a new or reordered member breaks or silently swaps those names. In the mode
    // chosen below the tester turns an inconsistent announcement into a test failure.
    QAbstractItemModelTester tester;
    QSignalSpy changed, reset, removed, inserted, moved;
    explicit ModelWatch(QAbstractItemModel* model)
        : tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest)
        , changed(model, &QAbstractItemModel::dataChanged)
        , reset(model, &QAbstractItemModel::modelReset)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , moved(model, &QAbstractItemModel::rowsMoved)
    {
    }
};

// The menu's items as one line each, submenu items indented: "수정…", "다시 알림", "  10분 뒤".
QStringList itemsOf(const QMenu* menu, const QString& indent = {})
{
    // Walks the menu depth first, so a submenu's items follow right after its title.
    QStringList items;
    for (const QAction* action : menu->actions()) {
        items.append(indent + (action->isSeparator() ? u"---"_s : action->text()));
        // Two more blanks per level: "10분 뒤" inside "다시 알림" comes out as "  10분 뒤".
        if (action->menu())
            items += itemsOf(action->menu(), indent + u"  "_s);
    }
    return items;
}

// Looks into submenus as well, so a snooze choice is found without opening "다시 알림". The first
// match wins, and null means that the menu has no such item.
QAction* itemNamed(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* inner = itemNamed(action->menu(), text))
                return inner;
    }
    return nullptr;
}

// Null both when no popup is open and when the open one is not a menu, so it also serves to check
// that a menu has not appeared.
QMenu* openPopup()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

} // namespace

// QTest runs the private slots in the order they are declared here, with a _data slot filling the
// table for its partner. They share no members, so no test depends on an earlier one.
class TestTodoList : public QObject {
    Q_OBJECT
private slots:
    void menuItemsByState_data();
    void menuItemsByState();
    void snoozeAndCancelFromTheMenu();
    void regenerateTurnsTheBadgeToTheSpinner();
    void deleteFromTheMenu();

    void oneChangedTodoIsOneRowsDataChanged();
    void toggleMovesOneRowWithoutReset();
    void rowsFollowAnySequenceOfChanges();
    void groupsAndEmptyState_data();
    void groupsAndEmptyState();
    void doneBarOpensAndClearsAfterAsking();
    void reminderListShowsItsIdsWithGuidesOpen();
    void rowStateSurvivesOtherRowsChanging();

    void editorRefusesAPastTime();
    void theListTakesNowFromTheStoresClock();
    void editorWarnsBeforeDroppingTheGuide_data();
    void editorWarnsBeforeDroppingTheGuide();
    void editorSwitchingTheReminderOffClearsIt();
    void editorOfADoneTodoHasNoReminder();
    void repeatInTheMenuAndTheEditor();

    void clicksOnTheLine();
    void webButtonOpensTheChat();
    void guideLinksOpenOnlyWeb();
    void blockedFileLeavesRowsInert();

    void keyboardMovesBetweenRows();
    void keyboardOpensTheMenu_data();
    void keyboardOpensTheMenu();
    void escapeClosesWhatIsOpenFirst();
    void rowsAreReadWithTheirState();
    void screenReadersGetRowsAndActions();
    void screenReaderRowsFollowTheirTodos();

    void screenshots();
};

// The rules behind the rows: snoozing is for open to-dos, cancelling needs a reminder, and the AI
// item needs a command line provider and a guide that is not being written at the moment. Its
// wording depends on whether there has been a guide, ready or failed.
void TestTodoList::menuItemsByState_data()
{
    QTest::addColumn<bool>("done");
    QTest::addColumn<GuideState>("state");
    QTest::addColumn<bool>("reminder");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QStringList>("items");

    // The leading blanks are the indent that itemsOf() adds for a submenu.
    const QStringList snooze{u"다시 알림"_s, u"  10분 뒤"_s, u"  30분 뒤"_s, u"  1시간 뒤"_s};
    const QStringList tail{u"---"_s, u"삭제"_s};
    const QString edit = u"수정…"_s;
    QTest::newRow("open, no AI") << false << GuideState::none << false << u"none"_s
                                 << QStringList{edit} + snooze + tail;
    QTest::newRow("open with reminder")
        << false << GuideState::none << true << u"none"_s
        << QStringList{edit} + snooze + QStringList{u"예약 취소"_s} + tail;
    QTest::newRow("open, CLI, no guide")
        << false << GuideState::none << false << u"claude"_s
        << QStringList{edit} + snooze + QStringList{u"AI 처리 방법 만들기"_s} + tail;
    QTest::newRow("open, CLI, ready")
        << false << GuideState::ready << true << u"codex"_s
        << QStringList{edit} + snooze + QStringList{u"예약 취소"_s, u"처리 방법 다시 만들기"_s} +
               tail;
    QTest::newRow("open, CLI, failed")
        << false << GuideState::failed << false << u"gemini"_s
        << QStringList{edit} + snooze + QStringList{u"처리 방법 다시 만들기"_s} + tail;
    QTest::newRow("open, CLI, pending: no AI item")
        << false << GuideState::pending << false << u"claude"_s
        << QStringList{edit} + snooze + tail;
    QTest::newRow("open, web: no AI item")
        << false << GuideState::none << false << u"web"_s << QStringList{edit} + snooze + tail;
    // Being done outweighs the rest: the guide is ready and a provider is set, yet only editing
    // and deleting remain.
    QTest::newRow("done, CLI, ready")
        << true << GuideState::ready << false << u"claude"_s << QStringList{edit} + tail;
    QTest::newRow("done, web") << true << GuideState::none << false << u"web"_s
                               << QStringList{edit} + tail;
}

void TestTodoList::menuItemsByState()
{
    QFETCH(bool, done);
    QFETCH(GuideState, state);
    QFETCH(bool, reminder);
    QFETCH(QString, provider);
    QFETCH(QStringList, items);
    const Todo todo =
        makeTodo(u"할 일"_s, done, state, reminder ? std::optional(inHours(2)) : std::nullopt);
    Fixture f({todo}, provider);
    // Done to-dos are folded away at first, and a folded one has no row to click on further down.
    f.model()->setShowDone(true);
    QMenu* menu = f.view->openMenu(todo.id);
    QVERIFY(menu);
    QCOMPARE(itemsOf(menu), items);
    // Closed before the right click, or openPopup() could find this menu and the second check
    // would pass without a new one.
    menu->close();

    // A right click anywhere on the line opens the same items.
    const QRect row = f.view->visualRect(f.indexOf(todo.id));
    // The event carries the point twice, in the viewport's coordinates and on the screen.
    QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(),
                            f.view->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(f.view->viewport(), &click);
    QVERIFY(openPopup());
    QCOMPARE(itemsOf(openPopup()), items);
    openPopup()->close();
}

void TestTodoList::snoozeAndCancelFromTheMenu()
{
    const Todo todo = makeTodo(u"전화하기"_s);
    Fixture f({todo});
    QCOMPARE(f.shown(), (QStringList{u"할 일"_s, u"전화하기"_s}));

    QMenu* menu = f.view->openMenu(todo.id);
    // The choice falls somewhere between these two readings of the clock, so an hour after each
    // gives the bounds for the reminder.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    itemNamed(menu, u"1시간 뒤"_s)->trigger();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    const std::optional<QDateTime> at = f.store->todo(todo.id)->remindAt;
    QVERIFY(at);
    // The second of slack at the lower end lets a time cut to whole seconds pass.
    QVERIFY(*at >= before.addSecs(3600).addMSecs(-1000) && *at <= after.addSecs(3600));
    // Gaining a reminder moves the to-do under the other heading, and the heading it left empty
    // goes away.
    QCOMPARE(f.shown(), (QStringList{u"예약"_s, u"전화하기"_s}));

    menu = f.view->openMenu(todo.id);
    itemNamed(menu, u"예약 취소"_s)->trigger();
    QVERIFY(!f.store->todo(todo.id)->remindAt);
    QCOMPARE(f.shown(), (QStringList{u"할 일"_s, u"전화하기"_s}));

    // Every choice counts its minutes from the moment it is chosen.
    for (const int minutes : TodoActions::snoozeMinutes) {
        // The to-do still has the reminder of the previous round. The new choice must replace it:
        // 30 minutes chosen after 10 gives 1800 seconds, not 2400.
        menu = f.view->openMenu(todo.id);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        itemNamed(menu, TodoActions::snoozeTitle(minutes))->trigger();
        const qint64 delta = now.secsTo(*f.store->todo(todo.id)->remindAt);
        QVERIFY2(qAbs(delta - minutes * 60) <= 1, qPrintable(QString::number(delta)));
    }
}

void TestTodoList::regenerateTurnsTheBadgeToTheSpinner()
{
    const Todo todo = makeTodo(u"세탁소"_s, false, GuideState::failed);
    Fixture f({todo}, u"claude"_s);
    // Opens the row, which for a failed guide shows the error in place of a text.
    f.view->listModel()->toggleExpanded(todo.id);
    auto* box = qobject_cast<GuideBox*>(f.view->rowWidget(todo.id));
    QVERIFY(box);
    QVERIFY(box->text().contains(u"AI 도구가 응답하지 않았습니다."_s));
    // Orange, dark enough to read on the box.
    const QColor ink = box->palette().color(box->foregroundRole());
    // Only the hue is compared, because the ink may be darker than the theme's orange to reach the
    // contrast checked next.
    QCOMPARE(ink.hslHue(), Theme::color(Theme::Color::orange, f.view->palette()).hslHue());
    QVERIFY(Theme::contrast(ink, GuideBox::fill(f.view->palette())) >= 4.5);

    // The store must go to pending at once, and the row must already read as being written, before
    // an answer has come.
    itemNamed(f.view->openMenu(todo.id), u"처리 방법 다시 만들기"_s)->trigger();
    QCOMPARE(f.store->todo(todo.id)->guideState, GuideState::pending);
    QCOMPARE(f.indexOf(todo.id).data(Qt::AccessibleTextRole).toString(),
             u"세탁소, AI가 처리 방법을 적는 중…"_s);
}

// With one of two to-dos gone, the heading has to stay for the one that is left.
void TestTodoList::deleteFromTheMenu()
{
    const Todo keep = makeTodo(u"남기기"_s), gone = makeTodo(u"지우기"_s);
    Fixture f({keep, gone});
    itemNamed(f.view->openMenu(gone.id), u"삭제"_s)->trigger();
    QCOMPARE(f.store->todos().size(), 1);
    QCOMPARE(f.shown(), (QStringList{u"할 일"_s, u"남기기"_s}));
}

void TestTodoList::oneChangedTodoIsOneRowsDataChanged()
{
    QList<Todo> todos;
    for (int i = 0; i < 50; ++i)
        todos.append(makeTodo(u"할 일 %1"_s.arg(i)));
    Fixture f(todos);
    // Made after the fixture, so the rows inserted while the list was first filled are not
    // counted.
    ModelWatch w(f.model());
    // These names refer to the spies inside w, so clearing one of them clears the watch itself.
    auto& [tester, changed, reset, removed, inserted, moved] = w;

    f.store->edit(todos[20].id, u"고친 할 일"_s, std::nullopt);
    QCOMPARE(changed.count(), 1);
    const int row = f.model()->rowOf(todos[20].id);
    // dataChanged carries the top left and the bottom right index; both on the same row means that
    // one row was announced.
    QCOMPARE(changed[0][0].value<QModelIndex>().row(), row);
    QCOMPARE(changed[0][1].value<QModelIndex>().row(), row);
    QCOMPARE(f.indexOf(todos[20].id).data().toString(), u"고친 할 일"_s);
    QCOMPARE(reset.count() + removed.count() + inserted.count() + moved.count(), 0);

    // A guide that arrives is the same: one row.
    Todo guided = *f.store->todo(todos[3].id);
    // A copy is changed and handed back as a whole, as happens when a guide comes in for a to-do
    // that is already listed.
    guided.guide = u"안내"_s;
    guided.guideState = GuideState::ready;
    changed.clear();
    f.store->replaceTodo(guided);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].value<QModelIndex>().row(), f.model()->rowOf(todos[3].id));
    QCOMPARE(reset.count(), 0);
}

void TestTodoList::toggleMovesOneRowWithoutReset()
{
    QList<Todo> todos;
    for (int i = 0; i < 30; ++i)
        todos.append(makeTodo(u"할 일 %1"_s.arg(i)));
    todos.append(makeTodo(u"끝난 일"_s, true));
    Fixture f(todos);
    ModelWatch w(f.model());
    auto& [tester, changed, reset, removed, inserted, moved] = w;

    // Done to-dos folded: the toggled row leaves; the heading's and the done bar's counts change.
    const int row = f.model()->rowOf(todos[10].id);
    f.store->toggle(todos[10].id);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(removed.count(), 1);
    // rowsRemoved carries the parent, the first and the last row; first and last being equal makes
    // it a single row.
    QCOMPARE(removed[0][1].toInt(), row);
    QCOMPARE(removed[0][2].toInt(), row);
    QCOMPARE(inserted.count() + moved.count(), 0);
    // A set, because the order of the two announcements, or one row being announced twice, does
    // not matter here.
    QSet<int> rows;
    for (const QList<QVariant>& args : std::as_const(changed))
        rows.insert(args[0].value<QModelIndex>().row());
    QCOMPARE(rows, (QSet<int>{0, f.model()->rowCount() - 1})); // heading and done bar
    // Of 30 open to-dos one was toggled, which leaves 29, and the one done before becomes two.
    QCOMPARE(f.model()->index(0).data(Qt::AccessibleTextRole).toString(), u"할 일 29개"_s);
    QCOMPARE(f.model()->index(f.model()->rowCount() - 1).data().toString(), u"완료 2개"_s);

    // Done to-dos listed: the row moves down, one move.
    f.model()->setShowDone(true);
    // Listing the done to-dos inserted rows of its own, which must not count against the toggle
    // that follows.
    removed.clear();
    inserted.clear();
    changed.clear();
    f.store->toggle(todos[5].id);
    QCOMPARE(reset.count(), 0);
    // A move, not a removal and an insertion, lets a view keep what it holds for the row.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(removed.count() + inserted.count(), 0);
    QCOMPARE(f.model()->row(f.model()->rowOf(todos[5].id)).todo.done, true);
}

void TestTodoList::rowsFollowAnySequenceOfChanges()
{
    // Whatever the store does, the rows kept up to date by comparison equal the rows a fresh
    // model builds, and Qt's model checker sees consistent announcements on the way.
    QList<Todo> todos;
    // Every fourth to-do is done (3, 7, 11) and every third has a reminder (1, 4, 7, 10), so
    // number 7 is both. Their times run backwards, from 11 hours down to 2, which makes the
    // scheduled order differ from the list's order.
    for (int i = 0; i < 12; ++i)
        todos.append(makeTodo(u"할 일 %1"_s.arg(i), i % 4 == 3, GuideState::none,
                              i % 3 == 1 ? std::optional(inHours(12 - i)) : std::nullopt));
    Fixture f(todos);
    ModelWatch w(f.model());
    // A fixed seed gives the same sequence on each run, so a failing step can be repeated.
    QRandomGenerator random(20250301);
    for (int step = 0; step < 300; ++step) {
        const QList<Todo>& now = f.store->todos();
        // With an empty store the id is null and the calls below name no to-do; the rows must
        // still agree afterwards.
        const QUuid id = now.isEmpty() ? QUuid() : now[random.bounded(int(now.size()))].id;
        switch (random.bounded(9)) {
        case 0:
            f.store->add(u"새 %1"_s.arg(step), false,
                         random.bounded(2) ? std::optional(inHours(random.bounded(1, 48)))
                                           : std::nullopt);
            break;
        // Two of the nine values toggle, so done to-dos come about more often than the other
        // changes.
        case 1:
        case 2:
            f.store->toggle(id);
            break;
        case 3:
            f.store->schedule({id}, random.bounded(2)
                                        ? std::optional(inHours(random.bounded(1, 48)))
                                        : std::nullopt);
            break;
        case 4:
            f.store->remove(id);
            break;
        case 5:
            f.model()->setShowDone(!f.model()->showDone());
            break;
        case 6:
            f.store->edit(id, u"고침 %1"_s.arg(step), std::nullopt);
            break;
        case 7:
            // Clearing happens on about one in ten of these draws, or the done group would seldom
            // grow to more than a few rows.
            if (random.bounded(10) == 0)
                f.store->clearDone();
            break;
        case 8:
            // A hand-edited file or another program's write can hold a second to-do with an
            // id that is listed already: it is not listed twice.
            if (!now.isEmpty()) {
                // "now" refers to the store's own list, so the changed version is built as a copy
                // and then handed over.
                QList<Todo> copied = now;
                Todo twin = now[random.bounded(int(now.size()))];
                twin.text = u"사본 %1"_s.arg(step);
                // The upper bound is exclusive, so size + 1 lets the twin land behind the last
                // to-do as well as ahead of its original.
                copied.insert(random.bounded(int(copied.size()) + 1), twin);
                f.store->setTodos(copied);
            }
            break;
        }
        // Built from the same store after each step, this model has no history: a difference means
        // that the updated model missed or misplaced a change.
        TodoListModel fresh(f.store.get());
        fresh.setShowDone(f.model()->showDone());
        QCOMPARE(f.model()->rowCount(), fresh.rowCount());
        for (int i = 0; i < fresh.rowCount(); ++i)
            QVERIFY2(f.model()->row(i) == fresh.row(i),
                     qPrintable(u"step %1 row %2"_s.arg(step).arg(i)));
    }
    // Even replacing the whole list with setTodos() and folding the done group must be announced
    // row by row. A reset would make a view forget its current row.
    QCOMPARE(w.reset.count(), 0);
}

void TestTodoList::groupsAndEmptyState_data()
{
    QTest::addColumn<QList<Todo>>("todos");
    QTest::addColumn<QStringList>("rows");
    const QString empty = u"남은 할 일이 없습니다"_s;
    QTest::newRow("nothing") << QList<Todo>{} << QStringList{empty};
    // The later to-do is given first, so the expected rows show that this group is sorted by time
    // and not by its place in the store.
    QTest::newRow("only scheduled: no empty state")
        << QList<Todo>{makeTodo(u"늦은 일"_s, false, GuideState::none, inHours(3)),
                       makeTodo(u"이른 일"_s, false, GuideState::none, inHours(1))}
        << QStringList{u"예약"_s, u"이른 일"_s, u"늦은 일"_s};
    // Done to-dos do not count as something left to do, so the empty text and the done bar appear
    // together.
    QTest::newRow("only done: empty state and done bar")
        << QList<Todo>{makeTodo(u"끝"_s, true)} << QStringList{empty, u"완료 1개"_s};
    // "가" and "라" keep the store's order although a scheduled and a done to-do stand near them in
    // the list.
    QTest::newRow("all groups")
        << QList<Todo>{makeTodo(u"가"_s), makeTodo(u"나"_s, false, GuideState::none, inHours(1)),
                       makeTodo(u"다"_s, true), makeTodo(u"라"_s)}
        << QStringList{u"할 일"_s, u"가"_s, u"라"_s, u"예약"_s, u"나"_s, u"완료 1개"_s};
}

void TestTodoList::groupsAndEmptyState()
{
    QFETCH(QList<Todo>, todos);
    QFETCH(QStringList, rows);
    Fixture f(todos);
    QCOMPARE(f.shown(), rows);
}

void TestTodoList::doneBarOpensAndClearsAfterAsking()
{
    const Todo open = makeTodo(u"열린 일"_s);
    Fixture f({open, makeTodo(u"끝 1"_s, true), makeTodo(u"끝 2"_s, true)});
    // The bar is the last row as long as the done to-dos are folded.
    const QModelIndex bar = f.model()->index(f.model()->rowCount() - 1);
    QCOMPARE(bar.data().toString(), u"완료 2개"_s);
    QCOMPARE(bar.data(Qt::AccessibleTextRole).toString(), u"완료 2개, 접힘"_s);

    // "모두 지우기" is offered only while the done to-dos are listed.
    f.view->setCurrentIndex(bar);
    f.view->setFocus();
    // Delete on the folded bar must not even ask.
    QTest::keyClick(f.view.get(), Qt::Key_Delete);
    QVERIFY(f.desktop.asked.isEmpty());
    QTest::keyClick(f.view.get(), Qt::Key_Space);
    // Leaves out the heading and the open to-do, which the bar and its rows follow.
    QCOMPARE(f.shown().mid(2), (QStringList{u"완료 2개"_s, u"끝 1"_s, u"끝 2"_s}));

    // Refusing has to leave both done to-dos in the store.
    f.desktop.answer = false;
    QTest::keyClick(f.view.get(), Qt::Key_Delete);
    QCOMPARE(f.desktop.asked.size(), 1);
    QCOMPARE(f.desktop.asked[0].text, u"완료한 할 일 2개를 지우시겠습니까?"_s);
    QCOMPARE(f.desktop.asked[0].acceptText, u"모두 지우기"_s);
    QCOMPARE(f.desktop.asked[0].rejectText, u"취소"_s);
    QVERIFY(f.desktop.asked[0].destructive);
    QCOMPARE(f.store->doneTodos().size(), 2);

    // The same from the link on the bar, by mouse.
    f.desktop.answer = true;
    // The bar is no longer the last row now that its to-dos are listed below it, so it is found as
    // the row after the open to-do.
    const QRect barRect = f.view->visualRect(f.model()->index(f.model()->rowOf(open.id) + 1));
    // Aims 30 pixels in from the right edge, at half the bar's height, where the link is expected.
    const QPoint link(barRect.right() - 30, barRect.center().y());
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, link);
    QCOMPARE(f.desktop.asked.size(), 2);
    QVERIFY(f.store->doneTodos().isEmpty());
    // With nothing done any more the bar itself goes too.
    QCOMPARE(f.shown(), (QStringList{u"할 일"_s, u"열린 일"_s}));
}

void TestTodoList::reminderListShowsItsIdsWithGuidesOpen()
{
    const Todo ready = makeTodo(u"준비된 안내"_s, false, GuideState::ready);
    const Todo plain = makeTodo(u"그냥 할 일"_s);
    const Todo other = makeTodo(u"목록 밖"_s);
    const Todo scheduled = makeTodo(u"예약된 일"_s, false, GuideState::none, inHours(1));
    Fixture f({ready, plain, other, scheduled});
    QSignalSpy listed(f.view.get(), &TodoListView::listedChanged);
    // Of the four ids two must be left out: one to-do has a reminder of its own, and the last id
    // belongs to no to-do in the store.
    f.view->setReminderIds({ready.id, plain.id, scheduled.id, QUuid::createUuid()});
    QCOMPARE(f.view->listedIds(), (QList<QUuid>{ready.id, plain.id}));
    QVERIFY(listed.count() >= 1);
    // The guide is open without a click, unlike in the ordinary list, where a row has to be
    // expanded first.
    QVERIFY(qobject_cast<GuideBox*>(f.view->rowWidget(ready.id)));

    // Clicking the badge hides the guide; the choice is the row's own.
    const QModelIndex index = f.indexOf(ready.id);
    // The badge is painted by the delegate and is no widget, so its place has to be asked from the
    // delegate's layout, given the row's rectangle.
    const QRect badge = static_cast<TodoDelegate*>(f.view->itemDelegate())
                            ->layout()
                            .partRect(f.view->visualRect(index), index, TodoDelegate::Part::badge);
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, badge.center());
    QVERIFY(!f.view->rowWidget(ready.id));

    // A to-do done or given its own reminder leaves at once.
    f.store->toggle(plain.id);
    QCOMPARE(f.view->listedIds(), (QList<QUuid>{ready.id}));
    // Listed ids are the ones still waiting for an answer, so scheduling the last one leaves the
    // list empty.
    f.store->schedule({ready.id}, inHours(1));
    QVERIFY(f.view->listedIds().isEmpty());
}

void TestTodoList::rowStateSurvivesOtherRowsChanging()
{
    const Todo first = makeTodo(u"첫째"_s),
               guided = makeTodo(u"안내 있음"_s, false, GuideState::ready);
    Fixture f({first, guided, makeTodo(u"셋째"_s)});
    f.model()->toggleExpanded(guided.id);
    f.view->editTodo(first.id);
    auto* editor = qobject_cast<TodoEditor*>(f.view->rowWidget(first.id));
    QVERIFY(editor);
    // A draft that exists in the widget alone; if the editor were built again, this text would be
    // lost.
    editor->findChild<QLineEdit*>()->setText(u"쓰는 중"_s);

    f.store->add(u"새 할 일"_s, false, std::nullopt); // goes to the front
    f.store->schedule({guided.id}, inHours(1));       // moves to the other group
    // Compares pointers: the row must keep the very same editor, not a new one with equal
    // contents, although one row was added above it and another left its group.
    QCOMPARE(f.view->rowWidget(first.id), editor);
    QCOMPARE(editor->findChild<QLineEdit*>()->text(), u"쓰는 중"_s);
    QVERIFY(qobject_cast<GuideBox*>(f.view->rowWidget(guided.id)));
}

void TestTodoList::editorRefusesAPastTime()
{
    const Todo todo = makeTodo(u"회의"_s, false, GuideState::none, inHours(2));
    Fixture f({todo});
    f.view->editTodo(todo.id);
    auto* editor = qobject_cast<TodoEditor*>(f.view->rowWidget(todo.id));
    QVERIFY(editor);
    auto* date = editor->findChild<QDateTimeEdit*>();
    QPushButton* save = nullptr;
    // The editor has several buttons, so the one for saving is picked by its text.
    for (QPushButton* button : editor->findChildren<QPushButton*>())
        if (button->text() == u"저장")
            save = button;
    QVERIFY(save);
    // Called on the spot. It finds the warning while it is still hidden, which the checks below
    // need.
    auto* warning = [&]() -> QLabel* {
        for (QLabel* label : editor->findChildren<QLabel*>())
            if (label->text() == u"미래 시각을 선택하십시오.")
                return label;
        return nullptr;
    }();
    QVERIFY(warning);
    // isHidden() tells whether the label itself was hidden, whatever its parents do, so it does
    // not depend on the window being shown.
    QVERIFY(warning->isHidden());
    QVERIFY(save->isEnabled());

    date->setDateTime(QDateTime::currentDateTime().addSecs(-60));
    QVERIFY(!warning->isHidden());
    QCOMPARE(warning->palette().color(QPalette::WindowText),
             Theme::color(Theme::Color::orange, f.view->palette()));
    QVERIFY(!save->isEnabled());
    // Return in the text field must not get round the disabled button.
    QTest::keyClick(editor->findChild<QLineEdit*>(), Qt::Key_Return);
    QCOMPARE(f.view->rowWidget(todo.id), editor); // still open
    QCOMPARE(f.store->todo(todo.id)->remindAt, todo.remindAt);

    // A valid time afterwards has to take the warning back and allow saving, so an editor once
    // refused is not stuck.
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(5 * 3600);
    date->setDateTime(later.toLocalTime());
    QVERIFY(warning->isHidden());
    QTest::keyClick(editor->findChild<QLineEdit*>(), Qt::Key_Return);
    // Tried again while events run, because the editor may go a moment after the key press was
    // handled.
    QTRY_VERIFY(!f.view->rowWidget(todo.id));
    // Compared in whole seconds, so milliseconds dropped on the way through the picker do not
    // matter.
    QCOMPARE(f.store->todo(todo.id)->remindAt->toSecsSinceEpoch(), later.toSecsSinceEpoch());
}

void TestTodoList::theListTakesNowFromTheStoresClock()
{
    // A clock a year behind the system's: the reminder's words, the snooze and the editor's
    // past-time check and first time count from it.
    const QDateTime now = wholeSeconds(QDateTime::currentDateTimeUtc().addDays(-365));
    const Todo scheduled = makeTodo(u"회의"_s, false, GuideState::none, now.addSecs(2 * 3600));
    const Todo open = makeTodo(u"전화하기"_s);
    // The clock returns its own copy of the time, so for the store time stands still.
    Fixture f({scheduled, open}, u"none"_s, [now] { return now; });

    const QString label = QuickReminder::reminderLabel(*scheduled.remindAt, std::nullopt, now);
    // Makes sure that the two clocks give different words; otherwise finding the label in the row
    // would not tell which clock was used.
    QVERIFY(label != QuickReminder::reminderLabel(*scheduled.remindAt, std::nullopt,
                                                  QDateTime::currentDateTimeUtc()));
    QVERIFY2(f.indexOf(scheduled.id).data(Qt::AccessibleTextRole).toString().contains(label),
             qPrintable(f.indexOf(scheduled.id).data(Qt::AccessibleTextRole).toString()));

    itemNamed(f.view->openMenu(open.id), TodoActions::snoozeTitle(10))->trigger();
    // Ten minutes are 600 seconds. As the clock does not move, no tolerance is needed, unlike in
    // snoozeAndCancelFromTheMenu.
    QCOMPARE(f.store->todo(open.id)->remindAt, now.addSecs(600));

    f.view->editTodo(scheduled.id);
    auto* editor = qobject_cast<TodoEditor*>(f.view->rowWidget(scheduled.id));
    QVERIFY(editor);
    QLabel* warning = nullptr;
    for (QLabel* shown : editor->findChildren<QLabel*>())
        if (shown->text() == u"미래 시각을 선택하십시오.")
            warning = shown;
    QVERIFY(warning);
    // Two hours after the store's now is in the future, however long ago that is.
    QVERIFY(warning->isHidden());
    // One minute before the store's now is refused, so the check is really made and not just
    // skipped for old dates.
    editor->findChild<QDateTimeEdit*>()->setDateTime(now.addSecs(-60).toLocalTime());
    QVERIFY(!warning->isHidden());
}

// The warning needs both a guide that can be lost, ready or failed, and a text that differs once
// the blanks at its ends are gone.
void TestTodoList::editorWarnsBeforeDroppingTheGuide_data()
{
    QTest::addColumn<GuideState>("state");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("warned");
    QTest::newRow("ready, new text") << GuideState::ready << u"다른 일"_s << true;
    QTest::newRow("ready, blanks at the ends only")
        << GuideState::ready << u"  우유 사기 "_s << false;
    QTest::newRow("failed, new text") << GuideState::failed << u"다른 일"_s << true;
    QTest::newRow("no guide, new text") << GuideState::none << u"다른 일"_s << false;
}

void TestTodoList::editorWarnsBeforeDroppingTheGuide()
{
    QFETCH(GuideState, state);
    QFETCH(QString, typed);
    QFETCH(bool, warned);
    const Todo todo = makeTodo(u"우유 사기"_s, false, state);
    Fixture f({todo});
    f.view->editTodo(todo.id);
    auto* editor = qobject_cast<TodoEditor*>(f.view->rowWidget(todo.id));
    auto* field = editor->findChild<QLineEdit*>();
    // The date picker has a line edit of its own inside. This check shows that the one found is
    // the field for the to-do's text.
    QCOMPARE(field->placeholderText(), u"할 일"_s);
    field->setText(typed);
    bool shown = false;
    for (QLabel* label : editor->findChildren<QLabel*>())
        if (label->text() == u"내용을 바꾸면 이전 AI 처리 방법은 삭제됩니다.")
            shown = !label->isHidden();
    // Stays false when the warning is hidden and also when the editor has no such label.
    QCOMPARE(shown, warned);

    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!f.view->rowWidget(todo.id));
    const Todo saved = *f.store->todo(todo.id);
    // Saving must do what the warning said: the guide goes exactly in the rows that were warned,
    // and otherwise keeps its state.
    QCOMPARE(saved.text, typed.trimmed());
    QCOMPARE(saved.guideState, warned ? GuideState::none : state);
}

void TestTodoList::editorSwitchingTheReminderOffClearsIt()
{
    const Todo scheduled = makeTodo(u"예약된 일"_s, false, GuideState::none, inHours(2));
    const Todo plain = makeTodo(u"그냥 일"_s);
    Fixture f({scheduled, plain});

    // Without a reminder the switch starts off, and the picker waits half an hour ahead.
    f.view->editTodo(plain.id);
    auto* editor = qobject_cast<TodoEditor*>(f.view->rowWidget(plain.id));
    auto* box = editor->findChild<QCheckBox*>();
    QCOMPARE(box->text(), u"알림 예약"_s);
    QVERIFY(!box->isChecked());
    QVERIFY(editor->findChild<QDateTimeEdit*>()->isHidden());
    box->setChecked(true);
    const qint64 ahead =
        QDateTime::currentDateTimeUtc().secsTo(editor->findChild<QDateTimeEdit*>()->dateTime());
    // Half an hour is 1800 seconds; the lower bound allows for up to ten seconds lost since the
    // editor was opened or its time was rounded down.
    QVERIFY2(ahead > 1790 && ahead <= 1800, qPrintable(QString::number(ahead)));
    // Escape leaves the to-do as it was.
    QTest::keyClick(editor->findChild<QLineEdit*>(), Qt::Key_Escape);
    QTRY_VERIFY(!f.view->rowWidget(plain.id));
    // Compares the whole to-do, so the reminder switched on in the abandoned editor must not have
    // reached the store.
    QCOMPARE(*f.store->todo(plain.id), plain);

    f.view->editTodo(scheduled.id);
    editor = qobject_cast<TodoEditor*>(f.view->rowWidget(scheduled.id));
    box = editor->findChild<QCheckBox*>();
    QVERIFY(box->isChecked());
    // Switching off the box is not enough by itself; the reminder goes when the editor is saved.
    box->setChecked(false);
    editor->save();
    QTRY_VERIFY(!f.view->rowWidget(scheduled.id));
    QVERIFY(!f.store->todo(scheduled.id)->remindAt);
}

// A repeating to-do: its menu ends the repeat, and its editor shows and changes it.
void TestTodoList::repeatInTheMenuAndTheEditor()
{
    Todo weekly = makeTodo(u"회의"_s, false, GuideState::none, inHours(30));
    const QDateTime local = weekly.remindAt->toLocalTime();
    // The weekday is the one the reminder falls on, 30 hours from now, whatever the variable is
    // called. Taking day and time from the reminder keeps rule and reminder in agreement whenever
    // the test runs.
    const Recurrence monday = Recurrence::weekly({local.date().dayOfWeek()})
                                  .at(local.time().hour(), local.time().minute());
    weekly.repeat = monday.rule();
    // Starts with the same weekly rule under a new id, and becomes daily through the editor
    // further down.
    Todo daily = weekly;
    daily.id = QUuid::createUuid();
    daily.text = u"약"_s;
    Fixture f({weekly, daily});

    QMenu* menu = f.view->openMenu(weekly.id);
    QVERIFY(itemNamed(menu, u"반복 끄기"_s));
    itemNamed(menu, u"반복 끄기"_s)->trigger();
    QVERIFY(!f.store->todo(weekly.id)->repeat);
    // Ending the repeat must keep the next reminder, which then rings once.
    QCOMPARE(f.store->todo(weekly.id)->remindAt, weekly.remindAt);
    menu = f.view->openMenu(weekly.id);
    // The menu is built from the to-do's present state, so the item has to be gone the next time
    // it opens.
    QVERIFY(!itemNamed(menu, u"반복 끄기"_s));
    menu->close();

    // The editor starts on the weekly choice with the reminder's weekday ticked.
    f.view->editTodo(daily.id);
    auto* editor = qobject_cast<TodoEditor*>(f.view->rowWidget(daily.id));
    QVERIFY(editor);
    auto* kind = editor->findChild<QComboBox*>();
    QVERIFY(kind);
    QCOMPARE(kind->currentText(), u"매주"_s);
    QStringList ticked;
    for (QToolButton* day : editor->findChildren<QToolButton*>())
        if (day->isChecked())
            ticked << day->accessibleName();
    // Exactly one day may be ticked, and it is named for screen readers by the full weekday.
    QCOMPARE(ticked, QStringList{weekdayName(local.date().dayOfWeek())});
    kind->setCurrentText(u"매일"_s);
    editor->save();
    QTRY_VERIFY(!f.view->rowWidget(daily.id));
    const Todo saved = *f.store->todo(daily.id);
    // The time of day has to survive the change from weekly to daily.
    QCOMPARE(saved.repeat,
             Recurrence::daily().at(local.time().hour(), local.time().minute()).rule());
    // The first occurrence from the chosen moment on: the same minute.
    QCOMPARE(saved.remindAt->toLocalTime().time().minute(), local.time().minute());
    // The daily rule includes the weekly day, so its first occurrence cannot be later than the
    // weekly one was.
    QVERIFY(*saved.remindAt <= *weekly.remindAt);
}

void TestTodoList::editorOfADoneTodoHasNoReminder()
{
    const Todo done = makeTodo(u"끝난 일"_s, true, GuideState::ready);
    Fixture f({done});
    // The to-do needs a row before an editor can open in it, and done ones start out folded.
    f.model()->setShowDone(true);
    f.view->editTodo(done.id);
    auto* editor = qobject_cast<TodoEditor*>(f.view->rowWidget(done.id));
    QVERIFY(editor);
    // The controls must be missing altogether, not just hidden, as findChild() would find a hidden
    // one too.
    QVERIFY(!editor->findChild<QCheckBox*>());
    QVERIFY(!editor->findChild<QDateTimeEdit*>());
    // "취소" leaves it unchanged.
    for (QPushButton* button : editor->findChildren<QPushButton*>())
        if (button->text() == u"취소")
            button->click();
    QTRY_VERIFY(!f.view->rowWidget(done.id));
    QCOMPARE(*f.store->todo(done.id), done);
}

void TestTodoList::clicksOnTheLine()
{
    const Todo pending = makeTodo(u"대기 중"_s, false, GuideState::pending);
    const Todo plain = makeTodo(u"평범"_s, false, GuideState::none, inHours(1));
    Fixture f({pending, plain});
    auto* delegate = static_cast<TodoDelegate*>(f.view->itemDelegate());
    // Asks for the row's place on each call, because opening a guide or an editor above shifts the
    // rows below it.
    auto centreOf = [&](const QUuid& id, TodoDelegate::Part part) {
        const QModelIndex index = f.indexOf(id);
        return delegate->layout().partRect(f.view->visualRect(index), index, part).center();
    };

    // A pending guide: the text still toggles the expansion, so a guide that arrives later shows.
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {},
                      centreOf(pending.id, TodoDelegate::Part::text));
    // Nothing is visible yet for a pending guide; what has changed is the row's state in the
    // model.
    QVERIFY(f.model()->isExpanded(pending.id));
    Todo arrived = *f.store->todo(pending.id);
    arrived.guide = u"**굵게**"_s;
    arrived.guideState = GuideState::ready;
    f.store->replaceTodo(arrived);
    // The click made earlier now takes effect, without a second one.
    QVERIFY(qobject_cast<GuideBox*>(f.view->rowWidget(pending.id)));

    // Without a guide the text does nothing; the reminder label opens the editor.
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {},
                      centreOf(plain.id, TodoDelegate::Part::text));
    QVERIFY(!f.model()->isExpanded(plain.id));
    // Resting on a part shows its tooltip.
    const QPoint label = centreOf(plain.id, TodoDelegate::Part::reminder);
    // Sent directly, so the test need not hold the mouse still until Qt would show the tooltip
    // itself.
    QHelpEvent help(QEvent::ToolTip, label, f.view->viewport()->mapToGlobal(label));
    QApplication::sendEvent(f.view->viewport(), &help);
    QCOMPARE(QToolTip::text(), u"예약 변경"_s);
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {},
                      centreOf(plain.id, TodoDelegate::Part::reminder));
    QVERIFY(qobject_cast<TodoEditor*>(f.view->rowWidget(plain.id)));

    // Comes last because a to-do that is done leaves the folded list, and its row could not be
    // clicked any more.
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {},
                      centreOf(pending.id, TodoDelegate::Part::check));
    QVERIFY(f.store->todo(pending.id)->done);
}

// With the web provider the badge is there without a guide and leads to a chat page with the
// question filled in, so no guide is written to the store.
void TestTodoList::webButtonOpensTheChat()
{
    const Todo open = makeTodo(u"여권 갱신"_s), done = makeTodo(u"끝난 일"_s, true);
    Fixture f({open, done}, u"web"_s);
    f.store->setWebTarget(WebTarget::claude);
    f.model()->setShowDone(true);
    auto* delegate = static_cast<TodoDelegate*>(f.view->itemDelegate());
    QVERIFY(delegate->layout().hasBadge(f.indexOf(open.id)));
    QVERIFY(!delegate->layout().hasBadge(f.indexOf(done.id))); // done without a guide: no badge
    // The badge's text names the chosen chat, and after the change below it must follow at once.
    QCOMPARE(delegate->layout().partText(f.indexOf(open.id), TodoDelegate::Part::badge),
             u"Claude에서 처리 방법 묻기"_s);

    f.view->setCurrentIndex(f.indexOf(open.id));
    f.view->setFocus();
    QTest::keyClick(f.view.get(), Qt::Key_Return);
    QCOMPARE(f.desktop.opened.size(), 1);
    QCOMPARE(f.desktop.opened[0].host(), u"claude.ai"_s);
    // The Korean text is percent-encoded in the address, so it has to be decoded before it is
    // searched.
    QVERIFY(QUrlQuery(f.desktop.opened[0])
                .queryItemValue(u"q"_s, QUrl::FullyDecoded)
                .contains(u"여권 갱신"_s));

    f.store->setWebTarget(WebTarget::chatgpt);
    QCOMPARE(delegate->layout().partText(f.indexOf(open.id), TodoDelegate::Part::badge),
             u"ChatGPT에서 처리 방법 묻기"_s);
}

void TestTodoList::guideLinksOpenOnlyWeb()
{
    // The guide holds four links of different kinds, and only the web address may become something
    // to click.
    Todo todo = makeTodo(u"링크"_s, false, GuideState::ready);
    todo.guide = u"[웹](https://example.com/a) [앱](ramong://connect?provider=claude) "
                 "[파일](file:///etc/passwd) [스크립트](javascript:alert(1))"_s;
    Fixture f({todo});
    f.model()->toggleExpanded(todo.id);
    auto* box = qobject_cast<GuideBox*>(f.view->rowWidget(todo.id));
    QVERIFY(box);
    QCOMPARE(box->text().count(u"<a "_s), 1);
    // Emitted by hand, so the refusal is also tested where a link is opened, separately from how
    // the text is drawn.
    emit box->linkActivated(u"https://example.com/a"_s);
    emit box->linkActivated(u"ramong://connect?provider=claude"_s);
    emit box->linkActivated(u"javascript:alert(1)"_s);
    QCOMPARE(f.desktop.opened, (QList<QUrl>{QUrl(u"https://example.com/a"_s)}));
}

void TestTodoList::blockedFileLeavesRowsInert()
{
    const Todo todo = makeTodo(u"잠긴 일"_s, false, GuideState::ready);
    // The store refuses changes in this fixture. A second, done to-do is there to give the list a
    // done bar.
    auto f = Fixture::blocked({todo, makeTodo(u"끝"_s, true)});
    QVERIFY(f->store->blocked());
    f->model()->toggleExpanded(todo.id);
    const QModelIndex index = f->indexOf(todo.id);
    f->view->setCurrentIndex(index);
    f->view->setFocus();
    // Space, the menu key and F2 would toggle, open the menu and edit on an ordinary row; none of
    // them may have an effect here.
    QTest::keyClick(f->view.get(), Qt::Key_Space);
    QTest::keyClick(f->view.get(), Qt::Key_Menu);
    QTest::keyClick(f->view.get(), Qt::Key_F2);
    QVERIFY(!openPopup());
    QVERIFY(!f->store->todo(todo.id)->done);
    QVERIFY(!f->view->openMenu(todo.id));
    // The guide stays visible; the done bar opens but offers no clearing.
    QVERIFY(qobject_cast<GuideBox*>(f->view->rowWidget(todo.id)));
    f->model()->setShowDone(true);
    // The rows are heading, to-do, done bar and one done to-do, so the bar is the last but one.
    f->view->setCurrentIndex(f->model()->index(f->model()->rowCount() - 2));
    QTest::keyClick(f->view.get(), Qt::Key_Delete);
    QVERIFY(f->desktop.asked.isEmpty());
}

void TestTodoList::keyboardMovesBetweenRows()
{
    const Todo a = makeTodo(u"가"_s), b = makeTodo(u"나"_s, false, GuideState::none, inHours(1));
    Fixture f({a, b, makeTodo(u"끝"_s, true)});
    QSignalSpy top(f.view.get(), &TodoListView::leftAtTop);
    // Gives the list the keyboard and picks the first row that can be used.
    f.view->focusFirstRow();
    QCOMPARE(f.view->currentIndex(), f.indexOf(a.id)); // the heading is skipped
    QTest::keyClick(f.view.get(), Qt::Key_Down);
    QCOMPARE(f.view->currentIndex(), f.indexOf(b.id)); // and so is the next heading
    QTest::keyClick(f.view.get(), Qt::Key_Down);
    QCOMPARE(f.view->currentIndex().data().toString(), u"완료 1개"_s);
    QTest::keyClick(f.view.get(), Qt::Key_Down);
    QCOMPARE(f.view->currentIndex().data().toString(), u"완료 1개"_s); // stays on the last
    QTest::keyClick(f.view.get(), Qt::Key_Return);                     // opens the done to-dos
    QTest::keyClick(f.view.get(), Qt::Key_Down);
    QCOMPARE(f.view->currentIndex().data().toString(), u"끝"_s);
    // Space on the done to-do opens it again, which empties the done group.
    QTest::keyClick(f.view.get(), Qt::Key_Space); // not done any more
    QVERIFY(!f.store->doneTodos().size());

    f.view->setCurrentIndex(f.indexOf(a.id));
    QCOMPARE(top.count(), 0);
    // There is only the heading above the first to-do. Up does not stop there but tells the host
    // that the list was left at its top.
    QTest::keyClick(f.view.get(), Qt::Key_Up);
    QCOMPARE(top.count(), 1);

    QTest::keyClick(f.view.get(), Qt::Key_F2);
    QVERIFY(qobject_cast<TodoEditor*>(f.view->rowWidget(a.id)));
}

// The two usual keys for a context menu; key and modifiers are plain integers here and are cast
// back in the test.
void TestTodoList::keyboardOpensTheMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestTodoList::keyboardOpensTheMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const Todo a = makeTodo(u"가"_s);
    Fixture f({a});
    f.view->focusFirstRow();
    QTest::keyClick(f.view.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QMenu* menu = openPopup();
    QVERIFY(menu);
    QCOMPARE(menu->actions().first()->text(), u"수정…"_s);
    // The menu is worked from the keyboard too: its first item edits.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    // The editor may open after the menu has finished closing, so it is waited for.
    QTRY_VERIFY(qobject_cast<TodoEditor*>(f.view->rowWidget(a.id)));
}

void TestTodoList::escapeClosesWhatIsOpenFirst()
{
    // The host is the popup: it must see only the Escape that nothing of the list took.
    struct EscapeCounter : QObject {
        // Counts the key presses that arrive at the host and lets them pass, so watching does not
        // change what happens to them.
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::KeyPress &&
                     static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
            return false;
        }
    } host;
    int* hostEscapes = &host.count;
    const Todo a = makeTodo(u"가"_s);
    Fixture f({a});
    QWidget popup; // destroyed first, with the list it now owns
    // The fixture gives up the view and the popup deletes it. The popup is declared after the
    // fixture, so the view goes while the store and model it uses still exist.
    TodoListView* view = f.view.release();
    view->setParent(&popup);
    popup.installEventFilter(&host);
    popup.resize(400, 400);
    popup.show();
    popup.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&popup));

    view->focusFirstRow();
    // First layer: the menu takes the Escape, and the host must not see it.
    QTest::keyClick(view, Qt::Key_Menu);
    QVERIFY(openPopup());
    QTest::keyClick(openPopup(), Qt::Key_Escape);
    QTRY_VERIFY(!openPopup());
    QCOMPARE(*hostEscapes, 0);
    // The offscreen platform leaves no window active once the closed menu is deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    popup.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&popup));

    // Second layer: the editor takes the next Escape and closes without closing the popup around
    // it.
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = qobject_cast<TodoEditor*>(view->rowWidget(a.id));
    QVERIFY(editor);
    // Escape is sent to the field only once it has the focus, so the check further down really
    // shows the focus coming back from it.
    QTRY_VERIFY(editor->findChild<QLineEdit*>()->hasFocus());
    QTest::keyClick(editor->findChild<QLineEdit*>(), Qt::Key_Escape);
    QTRY_VERIFY(!view->rowWidget(a.id));
    QCOMPARE(*hostEscapes, 0);
    QTRY_VERIFY(view->hasFocus()); // the keyboard is back on the row

    // Nothing is open any more, so the list leaves the key alone and Qt passes it on to the
    // parent, where the filter counts it.
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(*hostEscapes, 1);
}

void TestTodoList::rowsAreReadWithTheirState()
{
    const Todo todo = makeTodo(u"전화하기"_s, false, GuideState::ready,
                               QDateTime::currentDateTimeUtc().addSecs(7200));
    Fixture f({todo, makeTodo(u"끝"_s, true, GuideState::failed)});
    // The reminder labels are redrawn every minute while the list is shown.
    QVERIFY(f.clock.running());
    // Hiding the list must stop the clock, so nothing is woken up to redraw labels that cannot be
    // seen.
    f.view->hide();
    QVERIFY(!f.clock.running());
    const QString label = QuickReminder::label(*todo.remindAt, QDateTime::currentDateTimeUtc());
    // The spoken text joins the to-do, its reminder and the state of its guide, in this order,
    // separated by commas.
    QCOMPARE(f.indexOf(todo.id).data(Qt::AccessibleTextRole).toString(),
             u"전화하기, "_s + label + u", 처리 방법 있음"_s);
    QCOMPARE(f.model()->index(0).data(Qt::AccessibleTextRole).toString(), u"예약 1개"_s);
    f.model()->setShowDone(true);
    QCOMPARE(f.model()->index(f.model()->rowCount() - 1).data(Qt::AccessibleTextRole).toString(),
             u"끝, 완료, 가이드 생성 실패"_s);
    auto* delegate = static_cast<TodoDelegate*>(f.view->itemDelegate());
    QCOMPARE(delegate->layout().partText(f.indexOf(todo.id), TodoDelegate::Part::menu),
             u"할 일 메뉴"_s);
    QCOMPARE(delegate->layout().partText(f.indexOf(todo.id), TodoDelegate::Part::check), u"완료"_s);
    // The same part has the opposite name on a done to-do, since the click would open it again.
    QCOMPARE(delegate->layout().partText(f.model()->index(f.model()->rowCount() - 1),
                                         TodoDelegate::Part::check),
             u"완료 취소"_s);
}

void TestTodoList::screenReadersGetRowsAndActions()
{
    const Todo plain = makeTodo(u"우유 사기"_s);
    const Todo guided = makeTodo(u"보고서"_s, false, GuideState::ready);
    Fixture f({plain, guided, makeTodo(u"끝"_s, true)});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(f.view.get());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), u"할 일 목록"_s);
    // A heading, two open to-dos and the done bar. The done to-do is folded and has no child.
    QCOMPARE(list->childCount(), 4);

    QAccessibleInterface* heading = list->child(0);
    QCOMPARE(heading->role(), QAccessible::Heading);
    QCOMPARE(heading->text(QAccessible::Name), u"할 일 2개"_s);
    QCOMPARE(heading->parent(), list);

    QAccessibleInterface* row = list->child(1);
    QCOMPARE(row->role(), QAccessible::ListItem);
    QCOMPARE(row->text(QAccessible::Name), u"우유 사기"_s);
    // Going from parent to child and back must agree, as a reader uses both ways to keep its
    // place.
    QCOMPARE(list->indexOfChild(row), 1);
    // Accessible rectangles are in screen coordinates, so the viewport is mapped to the screen
    // before the two are compared.
    QVERIFY(row->rect().intersects(
        QRect(f.view->viewport()->mapToGlobal(QPoint(0, 0)), f.view->viewport()->size())));
    QAccessibleActionInterface* actions = row->actionInterface();
    QVERIFY(actions);
    // A to-do without a guide offers no press action; only toggling and the menu are left.
    QCOMPARE(actions->actionNames(), (QStringList{QAccessibleActionInterface::toggleAction(),
                                                  QAccessibleActionInterface::showMenuAction()}));
    QCOMPARE(actions->localizedActionName(QAccessibleActionInterface::toggleAction()), u"완료"_s);
    QCOMPARE(actions->localizedActionName(QAccessibleActionInterface::showMenuAction()),
             u"할 일 메뉴"_s);

    // The guide's button is an action too, and the shown guide becomes the row's child.
    QAccessibleInterface* guidedRow = list->child(2);
    QAccessibleActionInterface* guideActions = guidedRow->actionInterface();
    QVERIFY(guideActions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QCOMPARE(guideActions->localizedActionName(QAccessibleActionInterface::pressAction()),
             u"처리 방법 보기"_s);
    // Collapsed before and expanded after the action, so a reader can tell that there is something
    // to open.
    QVERIFY(guidedRow->state().collapsed);
    guideActions->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(guidedRow->state().expanded);
    QCOMPARE(guidedRow->childCount(), 1);
    QVERIFY(guidedRow->child(0)->text(QAccessible::Name).contains(u"전화번호"_s));

    // Done through the interface is done in the store; the row then reads the next to-do.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(f.store->todo(plain.id)->done);
    // The guided to-do has moved up from child 2 to child 1 and now reads as expanded.
    QCOMPARE(list->child(1)->text(QAccessible::Name), u"보고서, 처리 방법 펼침"_s);

    // The menu opens from the interface as from the keyboard.
    list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QVERIFY(openPopup());
    QCOMPARE(openPopup()->accessibleName(), u"할 일 메뉴"_s);
    openPopup()->close();

    // The done bar opens, then offers clearing.
    QAccessibleInterface* bar = list->child(list->childCount() - 1);
    QCOMPARE(bar->text(QAccessible::Name), u"완료 2개, 접힘"_s);
    QCOMPARE(bar->actionInterface()->actionNames(),
             (QStringList{QAccessibleActionInterface::pressAction()}));
    bar->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(f.model()->showDone());
    // Clearing is a named action of our own, since the standard ones have none for it. It appears
    // once the bar is open.
    QCOMPARE(bar->actionInterface()->localizedActionName(TodoRowAccessible::clearDoneAction()),
             u"모두 지우기"_s);
    bar->actionInterface()->doAction(TodoRowAccessible::clearDoneAction());
    // The reader's way must go through the same question as the mouse and the keyboard.
    QCOMPARE(f.desktop.asked.size(), 1);
    QVERIFY(f.store->doneTodos().isEmpty());
}

void TestTodoList::screenReaderRowsFollowTheirTodos()
{
    // A reader's rows stay the same objects as other rows come and go: a change does not make
    // a new one for every row below it. A row that went reads as invalid.
    const Todo first = makeTodo(u"첫째"_s);
    const Todo second = makeTodo(u"둘째"_s);
    const Todo third = makeTodo(u"셋째"_s);
    Fixture f({first, second, third});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(f.view.get());
    // Keeps the interface pointers themselves, since the test is about the same objects coming
    // back.
    QList<QAccessibleInterface*> before;
    for (int i = 0; i < list->childCount(); ++i)
        before.append(list->child(i));
    QCOMPARE(before.size(), 4); // the heading and three to-dos

    f.store->toggle(first.id);
    QCOMPARE(list->childCount(), 4); // the done bar came
    // The object of the toggled to-do is still held here, and it must say that it is invalid and
    // not stand for the row now in its place.
    QVERIFY(!before[1]->isValid());
    QCOMPARE(list->child(0), before[0]);
    // The second to-do moved from child 2 to child 1 and took its object along; the third follows
    // in the same way.
    QCOMPARE(list->child(1), before[2]);
    QCOMPARE(list->child(2), before[3]);
    QCOMPARE(list->indexOfChild(before[3]), 2);
    QCOMPARE(list->child(1)->text(QAccessible::Name), u"둘째"_s);
    QCOMPARE(list->child(3)->text(QAccessible::Name), u"완료 1개, 접힘"_s);

    // Added at the top, every row below keeps its object and reads its new place.
    f.store->add(u"넷째"_s, false, std::nullopt);
    // The new to-do is child 1 now, which pushes the second one back to 2, still with its first
    // object.
    QCOMPARE(list->child(2), before[2]);
    QCOMPARE(list->indexOfChild(before[2]), 2);
    QCOMPARE(list->child(1)->text(QAccessible::Name), u"넷째"_s);
}

void TestTodoList::screenshots()
{
    if (!ScreenShot::wanted())
        QSKIP("RUK_SCREENSHOT_DIR is not set");
    Todo guided = makeTodo(u"보고서 초안을 정리해서 팀장님께 메일로 보내고 회의 일정도 잡기"_s,
                           false, GuideState::ready);
    // Puts a heading, a numbered list, bold, code, struck text, an indented line, a link and a raw
    // tag into one guide, to show on the picture how each is drawn.
    guided.guide = u"# 순서\n1. **초안**을 `문서함`에서 엽니다.\n2. ~~예전 안~~ 새 안으로 "
                   "고칩니다.\n   - 들여쓴 줄도   그대로\n[메일 열기](https://mail.example.com) "
                   "<b>태그</b>"_s;
    const Todo failed = makeTodo(u"세탁소"_s, false, GuideState::failed, inHours(2));
    Todo weekly = makeTodo(u"팀 회의"_s, false, GuideState::none, inHours(50));
    const QTime weeklyTime = weekly.remindAt->toLocalTime().time();
    // The rule takes its weekday and time from the reminder, so the two agree on whatever day the
    // pictures are made.
    weekly.repeat = Recurrence::weekly({weekly.remindAt->toLocalTime().date().dayOfWeek()})
                        .at(weeklyTime.hour(), weeklyTime.minute())
                        .rule();
    const QList<Todo> todos{makeTodo(u"우유 사기"_s),
                            guided,
                            weekly,
                            makeTodo(u"치과 예약 전화"_s, false, GuideState::pending),
                            makeTodo(u"내일 회의 자료"_s, false, GuideState::none, inHours(20)),
                            failed,
                            makeTodo(u"운동하기"_s, true),
                            makeTodo(u"책 반납"_s, true, GuideState::ready)};
    {
        // Each block below has a fixture of its own, so open guides, editors and the keyboard
        // focus do not carry over from one picture to the next.
        Fixture f;
        ScreenShot::save(f.view.get(), u"list-empty"_s);
    }
    {
        Fixture f(todos, u"claude"_s);
        // The mouse over the first to-do's menu button.
        const QModelIndex first = f.indexOf(todos[0].id);
        // Moves onto the menu button only, without a click, so the picture shows the row with the
        // mouse over it.
        QTest::mouseMove(f.view->viewport(),
                         static_cast<TodoDelegate*>(f.view->itemDelegate())
                             ->layout()
                             .partRect(f.view->visualRect(first), first, TodoDelegate::Part::menu)
                             .center());
        ScreenShot::save(f.view.get(), u"list-groups"_s);
        f.model()->setShowDone(true);
        // With the keyboard on the first to-do, to show its focus ring.
        f.view->activateWindow();
        // The focus ring needs an active window, so the picture must wait for that.
        QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
        f.view->focusFirstRow();
        ScreenShot::save(f.view.get(), u"list-done-expanded"_s);
    }
    {
        Fixture f(todos, u"claude"_s);
        f.model()->toggleExpanded(guided.id);
        ScreenShot::save(f.view.get(), u"list-guide-shown"_s);
        // Folded again, so the next picture shows only the failed guide's box.
        f.model()->toggleExpanded(guided.id);
        f.model()->toggleExpanded(failed.id);
        ScreenShot::save(f.view.get(), u"list-guide-failed"_s);
        f.view->editTodo(guided.id);
        // A new text for a to-do with a ready guide brings up the warning that the guide will be
        // dropped.
        qobject_cast<TodoEditor*>(f.view->rowWidget(guided.id))
            ->findChild<QLineEdit*>()
            ->setText(u"보고서 초안 보내기"_s);
        f.view->editTodo(failed.id);
        auto* editor = qobject_cast<TodoEditor*>(f.view->rowWidget(failed.id));
        // Ten minutes in the past, so the picture includes the refusal of the time.
        editor->findChild<QDateTimeEdit*>()->setDateTime(
            QDateTime::currentDateTime().addSecs(-600));
        ScreenShot::save(f.view.get(), u"list-editor-open"_s);
    }
    {
        Fixture f(todos, u"claude"_s);
        f.view->editTodo(weekly.id);
        ScreenShot::save(f.view.get(), u"list-editor-repeat"_s);
    }
    {
        Fixture f(todos, u"web"_s);
        ScreenShot::save(f.view.get(), u"list-web"_s);
    }
    {
        auto f = Fixture::blocked(todos);
        // Expanding a row changes the view and not the file, so it works on a blocked store and
        // shows the guide there.
        f->model()->toggleExpanded(guided.id);
        ScreenShot::save(f->view.get(), u"list-blocked"_s);
    }
    {
        Fixture f(todos, u"claude"_s);
        // The third id is the weekly to-do, which has a reminder of its own and so is not expected
        // among the listed rows.
        f.view->setReminderIds({todos[0].id, guided.id, todos[2].id});
        ScreenShot::save(f.view.get(), u"list-reminder"_s);
    }
}

QTEST_MAIN(TestTodoList)
#include "tst_TodoList.moc"
