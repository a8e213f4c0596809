/*
 * Checks the to-do list through what a user sees: row geometry, scrolling, clicks, colours and
 * idle repaints. Qt Test runs each private slot as a test, once per row that its _data slot adds.
 * Each test builds its own Fixture, opens a guide or an editor or moves through the list, then
 * reads back rectangles, pixels or the store. Layout and scrolling settle through the event loop,
 * so many checks wait or retry before they read. The caret's flash time, set to zero by the
 * repaint test, belongs to the whole application and stays so for the tests after it.
 */
#include <QStyle> // before ScreenShot.h, which uses it

#include "Contrast.h"
#include "ListFixture.h"
#include "ScreenShot.h"
#include "core/autosync/SyncStatus.h"
#include "core/tools/GuideQueue.h"
#include "ui/common/Theme.h"
#include "ui/main/MainView.h"
#include "ui/reminder/ReminderList.h"
#include "ui/reminder/ReminderView.h"
#include "ui/todos/GuideBox.h"
#include "ui/todos/TodoEditor.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>

#include <QApplication>
#include <QTest>

using namespace ListFixture;
using namespace Qt::StringLiterals;

namespace {

// Every paint of any widget of one window.
struct PaintCounter : QObject {
    QWidget* window;
    int paints = 0;
    explicit PaintCounter(QWidget* w)
        : window(w)
    {
        // On the application rather than on the window, because a window's own filter would not
        // see the events of its child widgets.
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // window() gives the top-level widget, so paints of nested children count, while a menu or
        // another window does not.
        if (event->type() == QEvent::Paint && object->isWidgetType() &&
            static_cast<QWidget*>(object)->window() == window)
            ++paints;
        // False lets the event go on to its widget; true would swallow the paints being counted.
        return false;
    }
};

// Adds numbered Markdown lines until the text is long enough, then cuts it to exactly size UTF-16
// units, so the last line may break off in mid-link.
QString longGuide(qsizetype size)
{
    QString guide;
    for (int i = 0; guide.size() < size; ++i)
        guide +=
            u"%1. **단계**: `설정`에서 [안내](https://example.com/%1)를 따라 합니다.\n"_s.arg(i);
    return guide.left(size);
}

} // namespace

class TestTodoListLayout : public QObject {
    Q_OBJECT
private slots:
    void nothingPaintsWhileNothingChanges_data();
    void nothingPaintsWhileNothingChanges();
    void aHugeGuideIsCutBeforeItIsShown();
    void rowHeightsFollowTheWidth_data();
    void rowHeightsFollowTheWidth();
    void anEditorOpenedAtTheBottomIsScrolledIntoView();
    void theFirstClickActsWhereItLands_data();
    void theFirstClickActsWhereItLands();
    void guideColoursFollowThePalette_data();
    void guideColoursFollowThePalette();
    void keyboardPlaceOnlyAfterTheKeyboard();
    void saveStandsOutAndReads_data();
    void saveStandsOutAndReads();
    // The same light and dark rows serve both tests, so a row added there also runs for the check
    // box.
    void emptyCheckBoxKeepsItsRim_data() { saveStandsOutAndReads_data(); }
    void emptyCheckBoxKeepsItsRim();
};

void TestTodoListLayout::nothingPaintsWhileNothingChanges_data()
{
    QTest::addColumn<bool>("reminder");
    QTest::addColumn<int>("guideSize");
    QTest::newRow("popup, short guide") << false << 200;
    QTest::newRow("popup, long guide") << false << 4000;
    QTest::newRow("reminder window, short guide") << true << 200;
    QTest::newRow("reminder window, long guide") << true << 4000;
}

void TestTodoListLayout::nothingPaintsWhileNothingChanges()
{
    QFETCH(bool, reminder);
    QFETCH(int, guideSize);
    Todo guided = makeTodo(u"보고서 정리"_s, false, GuideState::ready);
    guided.guide = longGuide(guideSize);
    const QList<Todo> todos{makeTodo(u"우유 사기"_s), guided, makeTodo(u"끝"_s, true)};
    Fixture f(todos, u"claude"_s);
    f.view.reset(); // the window's own list is the one under test

    // Declared before window, so that they are destroyed after the widget that was given their
    // addresses.
    ReminderList list;
    SyncStatus sync;
    std::unique_ptr<QWidget> window;
    if (reminder) {
        list.setIds({todos[0].id, guided.id});
        window = std::make_unique<ReminderView>(f.store.get(), &list, &f.clock, &f.desktop);
        window->resize(520, 560);
    } else {
        window = std::make_unique<MainView>(f.store.get(), &f.clock, &f.desktop, &sync);
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* view = window->findChild<TodoListView*>();
    // Stops here if there is no list, since the lines below use the pointer.
    QVERIFY(view);
    if (!reminder)
        view->listModel()->toggleExpanded(guided.id);
    QTRY_VERIFY(qobject_cast<GuideBox*>(view->rowWidget(guided.id)) &&
                view->rowWidget(guided.id)->isVisible());

    // The caret of the focused field is the one thing that should blink.
    QApplication::setCursorFlashTime(0);
    // Installed only once the guide box is visible, so the paints of opening it are mostly past.
    // It is declared after window and so removes itself before the window goes.
    PaintCounter counter(window.get());
    // The show and the layout settle, however slow the machine.
    for (int round = 0; round < 10 && (round == 0 || counter.paints > 0); ++round) {
        // Each round counts afresh and the loop ends after the first 200 ms without a paint, or
        // after ten rounds, about two seconds.
        counter.paints = 0;
        QTest::qWait(200);
    }
    // The loop can also end by running out of rounds with paints counted, so the measured half
    // second starts from zero.
    counter.paints = 0;
    QTest::qWait(500);
    QCOMPARE(counter.paints, 0);
}

void TestTodoListLayout::aHugeGuideIsCutBeforeItIsShown()
{
    // A hand-edited file can hold a guide of any size; what is shown is cut as an answer is.
    Todo guided = makeTodo(u"보고서 정리"_s, false, GuideState::ready);
    guided.guide = longGuide(3'000'000);
    Fixture f({guided}, u"claude"_s);
    f.model()->toggleExpanded(guided.id);
    auto* box = qobject_cast<GuideBox*>(f.view->rowWidget(guided.id));
    QVERIFY(box);
    // The box's text carries markup besides the guide's own words, so it is held to a multiple of
    // the limit, not to the limit itself. On failure the real size is printed.
    QVERIFY2(box->text().size() < 4 * GuideQueue::maxGuideLength,
             qPrintable(QString::number(box->text().size())));
    QVERIFY(box->text().contains(u"…"_s));
    // The stored guide itself is kept whole.
    QCOMPARE(f.store->todo(guided.id)->guide->size(), 3'000'000);
}

namespace {

// Each to-do row shown has the height its wrapped text needs now, and its reminder label
// inside it.
void checkRowsFit(TodoListView* view)
{
    auto* delegate = static_cast<TodoDelegate*>(view->itemDelegate());
    TodoListModel* model = view->listModel();
    int checked = 0;
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex index = model->index(i);
        const QRect row = view->visualRect(index);
        // Rows of other kinds have no to-do text to wrap, and rows out of sight may not have been
        // measured yet, so both are passed over.
        if (model->row(i).kind != TodoListModel::Kind::todo ||
            !row.intersects(view->viewport()->rect()))
            continue;
        const QRect label = delegate->layout().partRect(row, index, TodoDelegate::Part::reminder);
        // The hint is asked for anew and compared with the height the view really gave the row; a
        // height kept from an earlier width would differ.
        QCOMPARE(row.height(), delegate->sizeHint(QStyleOptionViewItem(), index).height());
        // An invalid rectangle means the row has no reminder label, which is fine; a valid one
        // must lie wholly inside the row.
        QVERIFY2(!label.isValid() || row.contains(label), qPrintable(model->row(i).todo.text));
        ++checked;
    }
    // Without this, a list with no to-do in sight would pass with nothing compared.
    QVERIFY(checked > 0);
}

// Every second to-do, from i = 1 on, gets a reminder in two hours, so rows with and without the
// label are both measured. A count of 0 gives an empty list.
QList<Todo> wrappingTodos(int count)
{
    QList<Todo> todos;
    for (int i = 0; i < count; ++i)
        todos.append(makeTodo(
            u"%1번째 할 일: 보고서 초안을 정리해서 팀장님께 메일로 보내고 회의 일정도 잡기"_s.arg(
                i),
            false, GuideState::none, i % 2 ? std::optional(inHours(2)) : std::nullopt));
    return todos;
}

// Sums the differences of the three channels. (10, 20, 30) and (20, 30, 40) differ by 30 and are
// near; with (20, 40, 40) the sum is 40, which is not.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           40;
}

// Whether the keyboard's box is drawn around the row: its rim in the tint at the left edge.
bool placeDrawn(TodoListView* view, const QModelIndex& index)
{
    // Grabs the viewport, not the view, because visualRect() answers in viewport coordinates.
    const QImage image = view->viewport()->grab().toImage();
    const QRect row = view->visualRect(index);
    const QColor tint = Theme::color(Theme::Color::tint, view->palette());
    // Looks at four pixels at the row's mid-height, and one in the tint is enough. The limit of 60
    // is looser than in near(): a pixel off by 15 in each channel, 45 in all, still counts.
    for (int x = row.left() + 3; x <= row.left() + 6; ++x) {
        const QColor c = image.pixelColor(x, row.center().y());
        if (std::abs(c.red() - tint.red()) + std::abs(c.green() - tint.green()) +
                std::abs(c.blue() - tint.blue()) <
            60)
            return true;
    }
    return false;
}

} // namespace

void TestTodoListLayout::rowHeightsFollowTheWidth_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    // A count of 2 adds nothing to the two to-dos of the fixture, so only the width changes; 40
    // adds 38 more.
    QTest::newRow("narrowed") << 2 << 260;
    QTest::newRow("widened") << 2 << 560;
    QTest::newRow("scroll bar comes") << 40 << 400;
}

void TestTodoListLayout::rowHeightsFollowTheWidth()
{
    QFETCH(int, count);
    QFETCH(int, width);
    Fixture f(wrappingTodos(2));
    checkRowsFit(f.view.get());
    // More to-dos bring the scroll bar; a narrower or wider list wraps the text again.
    for (const Todo& todo : wrappingTodos(count - 2))
        f.store->add(todo.text, false, todo.remindAt);
    f.view->resize(width, f.view->height());
    // With two to-dos this can hold at once, before the new width has taken effect, so the fixed
    // wait below gives the rows time to be laid out again.
    QTRY_VERIFY(f.view->verticalScrollBar()->isVisible() == (count > 2));
    QTest::qWait(150);
    checkRowsFit(f.view.get());
}

void TestTodoListLayout::anEditorOpenedAtTheBottomIsScrolledIntoView()
{
    Fixture f(wrappingTodos(30));
    f.view->resize(400, 300);
    // Taken from the model, since its row order need not be the order in which the to-dos were
    // made.
    const QUuid last = f.model()->row(f.model()->rowCount() - 1).todo.id;
    f.view->editTodo(last);
    auto* editor = qobject_cast<TodoEditor*>(f.view->rowWidget(last));
    QVERIFY(editor);
    QPushButton* save = nullptr;
    for (QPushButton* button : editor->findChildren<QPushButton*>())
        if (button->text() == u"저장")
            save = button;
    QVERIFY(save);
    // The button's rectangle is moved into viewport coordinates and must fit there whole; a button
    // only partly in sight does not pass.
    QTRY_VERIFY(f.view->viewport()->rect().contains(
        QRect(save->mapTo(f.view->viewport(), QPoint(0, 0)), save->size())));
}

void TestTodoListLayout::theFirstClickActsWhereItLands_data()
{
    QTest::addColumn<TodoDelegate::Part>("part");
    QTest::newRow("tick") << TodoDelegate::Part::check;
    QTest::newRow("menu") << TodoDelegate::Part::menu;
}

// Scrolled down with the wheel while the focus is elsewhere (the popup's field), the first
// click into the list acts on the row under the mouse, and the list stays where it is.
void TestTodoListLayout::theFirstClickActsWhereItLands()
{
    QFETCH(TodoDelegate::Part, part);
    Fixture f(wrappingTodos(30));
    // The popup below has its own list on the same store; the fixture's view is not the one
    // clicked.
    f.view->hide();
    SyncStatus sync;
    MainView popup(f.store.get(), &f.clock, &f.desktop, &sync);
    popup.resize(400, 560);
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    auto* list = popup.findChild<TodoListView*>();
    // The click must meet a list with neither focus nor a current row, or it would not be the
    // first click this test is about.
    QVERIFY(list && QApplication::focusWidget() != list && !list->currentIndex().isValid());
    // Rows are measured as they come into sight, so the bottom moves until all are.
    QScrollBar* bar = list->verticalScrollBar();
    // Scrolling down can bring rows into sight whose measured heights raise the maximum. From 900
    // it may grow to 950; the value, still 900, then differs and another round follows.
    for (int round = 0; round < 10 && (round == 0 || bar->value() != bar->maximum()); ++round) {
        bar->setValue(bar->maximum());
        QTest::qWait(50);
    }
    const int offset = list->verticalScrollBar()->value();
    QVERIFY(offset > 0);
    const QModelIndex last = list->listModel()->index(list->listModel()->rowCount() - 1);
    const QUuid id = list->listModel()->row(last.row()).todo.id;
    auto* delegate = static_cast<TodoDelegate*>(list->itemDelegate());
    // Worked out only after the scrolling has settled, since the row's rectangle moves with the
    // list.
    const QPoint at = delegate->layout().partRect(list->visualRect(last), last, part).center();
    QVERIFY(list->viewport()->rect().contains(at));
    bool menuShown = false;
    // Queued before the click, because a menu that runs its own event loop would hold mouseClick()
    // until it is closed. Without an open menu the cast gives null and menuShown stays false.
    if (part == TodoDelegate::Part::menu)
        QTimer::singleShot(0, [&menuShown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menuShown = true;
                menu->close();
            }
        });
    // Read before the click, as a ticked row may move or go. With an offset of 900 and a row of
    // 60, the bar may stand at 840 or more afterwards.
    const int rowHeight = list->visualRect(last).height();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (part == TodoDelegate::Part::check) {
        QTRY_VERIFY(f.store->todo(id)->done);
        // Less only what the ticked row took away from the bottom.
        QVERIFY2(bar->value() >= offset - rowHeight, qPrintable(QString::number(bar->value())));
    } else {
        QCOMPARE(bar->value(), offset);
        QCOMPARE(list->currentIndex(), last);
        QTRY_VERIFY(menuShown);
    }
}

void TestTodoListLayout::guideColoursFollowThePalette_data()
{
    QTest::addColumn<bool>("failed");
    QTest::newRow("ready") << false;
    QTest::newRow("failed") << true;
}

void TestTodoListLayout::guideColoursFollowThePalette()
{
    QFETCH(bool, failed);
    Todo todo = makeTodo(u"링크"_s, false, failed ? GuideState::failed : GuideState::ready);
    todo.guide = u"[안내](https://example.com/) 를 봅니다"_s;
    Fixture f({todo});
    f.model()->toggleExpanded(todo.id);
    auto* box = qobject_cast<GuideBox*>(f.view->rowWidget(todo.id));
    QVERIFY(box);
    // The same open box goes through both palettes, so the second round shows that a box already
    // filled takes on new colours.
    for (const QPalette& palette : {ScreenShot::light(), ScreenShot::dark()}) {
        f.view->setPalette(palette);
        // The link's colour is written into the box's text as #rrggbb, so finding the current one
        // there means the text was made again for this palette.
        QTRY_VERIFY(box->text().contains(box->palette().color(QPalette::Link).name()));
        QTRY_VERIFY(box->isVisible() && box->width() > 200);
        const QColor background = GuideBox::fill(palette);
        const QColor tint = Theme::color(Theme::Color::tint, palette);
        const QColor link = box->palette().color(QPalette::Link);
        // Only the hue must equal the tint's; lightness may differ, which leaves room to reach the
        // contrast asked for next.
        QCOMPARE(link.hslHue(), tint.hslHue());
        QVERIFY2(Theme::contrast(link, background) >= 4.5, qPrintable(link.name()));
        const QColor ink = box->palette().color(QPalette::WindowText);
        QVERIFY2(Theme::contrast(ink, background) >= 4.5, qPrintable(ink.name()));
        // What is drawn: the box's fill and the link's underline in its colour, never Qt's blue.
        const QImage image = box->grab().toImage();
        // name() leaves out alpha, so the drawn pixel and the fill are compared by red, green and
        // blue alone.
        QCOMPARE(image.pixelColor(4, image.height() / 2).name(), background.name());
        // One pixel decides either flag. The link is matched with near(), as smoothed edges blend
        // into the fill, while Qt's blue must match exactly.
        bool linkDrawn = false, blue = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                linkDrawn = linkDrawn || near(image.pixelColor(x, y), link);
                blue = blue || image.pixelColor(x, y) == QColor(Qt::blue);
            }
        QVERIFY(linkDrawn);
        QVERIFY(!blue);
    }
}

void TestTodoListLayout::keyboardPlaceOnlyAfterTheKeyboard()
{
    const QList<Todo> todos{makeTodo(u"가"_s), makeTodo(u"나"_s), makeTodo(u"다"_s),
                            makeTodo(u"라"_s)};
    Fixture f(todos);
    // Keyboard focus belongs to the active window, so the test waits for activation before it
    // clicks and types.
    f.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
    // A click on a to-do's text: the row is the current one, but no box is drawn.
    const QModelIndex second = f.indexOf(todos[1].id);
    QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.view->visualRect(second).center());
    QCOMPARE(f.view->currentIndex(), second);
    QVERIFY(!placeDrawn(f.view.get(), second));
    // The keyboard moves: the box shows where it is.
    QTest::keyClick(f.view.get(), Qt::Key_Down);
    const QModelIndex third = f.indexOf(todos[2].id);
    QCOMPARE(f.view->currentIndex(), third);
    QVERIFY(placeDrawn(f.view.get(), third));
    // A tick moves the to-do away; the keyboard stays at its place, on the row that follows.
    QTest::keyClick(f.view.get(), Qt::Key_Space);
    QTRY_VERIFY(f.store->todo(todos[2].id)->done);
    // The index is looked up again by id, because the tick has moved rows and an index taken
    // earlier may point at another to-do.
    QCOMPARE(f.view->currentIndex(), f.indexOf(todos[3].id));
    QVERIFY(placeDrawn(f.view.get(), f.view->currentIndex()));
}

void TestTodoListLayout::saveStandsOutAndReads_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestTodoListLayout::saveStandsOutAndReads()
{
    QFETCH(bool, dark);
    const Todo todo = makeTodo(u"가"_s);
    Fixture f({todo});
    f.view->setPalette(dark ? ScreenShot::dark() : ScreenShot::light());
    f.view->editTodo(todo.id);
    auto* editor = qobject_cast<TodoEditor*>(f.view->rowWidget(todo.id));
    QVERIFY(editor);
    QPushButton *save = nullptr, *cancel = nullptr;
    // The conditional picks which pointer is assigned: the button labelled 저장 goes to save and any
    // other to cancel, where the last one found stays.
    for (QPushButton* button : editor->findChildren<QPushButton*>())
        (button->text() == u"저장" ? save : cancel) = button;
    QVERIFY(save && cancel);
    QVERIFY(save->isDefault());
    // As drawn, since a style shades the fill it is given: filled with the tint, unlike 취소,
    // and its text reads on that fill.
    const auto fillOf = [](QWidget* button) {
        const QImage image = button->grab().toImage();
        // The colour covering the most pixels is taken as the fill, since text and rim cover
        // fewer: 900 pixels of tint against 200 of text give the tint.
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        // A QHash iterator dereferences to its value, so max_element compares the counts and key()
        // then gives the colour. The image must have at least one pixel.
        return QColor(std::max_element(counts.cbegin(), counts.cend()).key());
    };
    const QColor fill = fillOf(save);
    // The style may shift the hue a little: 210 against a tint of 220 passes, 205 does not.
    QVERIFY(std::abs(fill.hslHue() - Theme::color(Theme::Color::tint, f.view->palette()).hslHue()) <
            12);
    // Hue says little about a colour that is almost grey, so the fill must be clearly coloured
    // too.
    QVERIFY(fill.hslSaturationF() > 0.4);
    QVERIFY(Theme::contrast(fill, fillOf(cancel)) > 1.5);
    RUK_VERIFY_CONTRAST(save, 4.5, u"저장"_s, dark ? u"dark"_s : u"light"_s);
}

// The generated main() needs only the class declaration, so a test method may be defined after it.
QTEST_MAIN(TestTodoListLayout)
// The editor's "알림 예약", unticked, is still seen as a box: a rim of 3:1 on the editor's fill.
void TestTodoListLayout::emptyCheckBoxKeepsItsRim()
{
    QFETCH(bool, dark);
    const Todo todo = makeTodo(u"가"_s);
    Fixture f({todo});
    f.view->setPalette(dark ? ScreenShot::dark() : ScreenShot::light());
    f.view->editTodo(todo.id);
    auto* editor = qobject_cast<TodoEditor*>(f.view->rowWidget(todo.id));
    QVERIFY(editor);
    auto* box = editor->findChild<QCheckBox*>();
    QVERIFY(box && !box->isChecked());
    // Gives the new editor time to be laid out before its geometry is read.
    QTest::qWait(50);
    QStyleOptionButton option;
    // initFrom() copies the box's rectangle, palette and state, from which the style works out
    // where it puts the indicator.
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QImage image = editor->grab().toImage();
    // The indicator's place is relative to the check box, the picture is of the whole editor,
    // hence the mapping.
    const QRect place(box->mapTo(editor, indicator.topLeft()), indicator.size());
    // Two pixels more on each side take in the editor's fill around the rim: a 16 by 16 indicator
    // at (10, 10) is measured as 20 by 20 at (8, 8).
    const double rim = Contrast::inArea(image, place.adjusted(-2, -2, 2, 2));
    QVERIFY2(rim >= 3.0, qPrintable(u"the empty box: %1:1"_s.arg(rim, 0, 'f', 2)));
}

#include "tst_TodoListLayout.moc"
