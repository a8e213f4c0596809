#include "ListFixture.h"
#include "core/tools/GuideQueue.h"
#include "ui/main/MainView.h"
#include "ui/reminder/ReminderList.h"
#include "ui/reminder/ReminderView.h"
#include "ui/todos/GuideBox.h"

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
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType() &&
            static_cast<QWidget*>(object)->window() == window)
            ++paints;
        return false;
    }
};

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

    ReminderList list;
    std::unique_ptr<QWidget> window;
    if (reminder) {
        list.setIds({todos[0].id, guided.id});
        window = std::make_unique<ReminderView>(f.store.get(), &list, &f.clock, &f.desktop);
        window->resize(520, 560);
    } else {
        window = std::make_unique<MainView>(f.store.get(), &f.clock, &f.desktop);
    }
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* view = window->findChild<TodoListView*>();
    QVERIFY(view);
    if (!reminder)
        view->listModel()->toggleExpanded(guided.id);
    QTRY_VERIFY(qobject_cast<GuideBox*>(view->rowWidget(guided.id)) &&
                view->rowWidget(guided.id)->isVisible());

    // The caret of the focused field is the one thing that should blink.
    QApplication::setCursorFlashTime(0);
    PaintCounter counter(window.get());
    QTest::qWait(300); // the show and the layout settle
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
    QVERIFY2(box->text().size() < 4 * GuideQueue::maxGuideLength,
             qPrintable(QString::number(box->text().size())));
    QVERIFY(box->text().contains(u"…"_s));
    // The stored guide itself is kept whole.
    QCOMPARE(f.store->todo(guided.id)->guide->size(), 3'000'000);
}

QTEST_MAIN(TestTodoListLayout)
#include "tst_TodoListLayout.moc"
