#pragma once

#include "FakeDesktop.h"
#include "MakeTodo.h"
#include "StoreFixture.h"
#include "core/todos/Store.h"
#include "ui/common/MinuteClock.h"
#include "ui/todos/TodoListModel.h"
#include "ui/todos/TodoListView.h"

#include <QTest>

#include <memory>

namespace ListFixture {

using namespace Qt::StringLiterals;

// The file keeps whole seconds, so a to-do read back compares equal only without the rest.
inline QDateTime wholeSeconds(const QDateTime& at)
{
    return QDateTime::fromSecsSinceEpoch(at.toSecsSinceEpoch(), Qt::UTC);
}

inline QDateTime inHours(int hours)
{
    return wholeSeconds(QDateTime::currentDateTimeUtc().addSecs(qint64(hours) * 3600));
}

// The shared store fixture, and a list on its store.
struct Fixture : StoreFixture {
    MinuteClock clock;
    FakeDesktop desktop;
    std::unique_ptr<TodoListView> view;
    // The store's "now"; the system's when empty.
    Clock storeClock;

    explicit Fixture(const QList<Todo>& todos = {}, const QString& provider = u"none"_s,
                     Clock now = {})
        : storeClock(std::move(now))
    {
        chooseProvider(provider);
        if (!todos.isEmpty())
            writeTodos(todos);
        open(StoreParts{.clock = storeClock});
        showList();
    }
    // A file that cannot be read: the store blocks it for the run.
    static std::unique_ptr<Fixture> blocked(const QList<Todo>& todos)
    {
        auto f = std::make_unique<Fixture>();
        f->view.reset();
        f->openBlocked(StoreParts{.clock = f->storeClock});
        f->showList();
        f->store->setTodos(todos);
        return f;
    }
    void showList()
    {
        view = std::make_unique<TodoListView>(store.get(), &clock, &desktop);
        view->resize(400, 480);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    TodoListModel* model() const { return view->listModel(); }
    QModelIndex indexOf(const QUuid& id) const { return model()->index(model()->rowOf(id)); }
    QStringList shown() const
    {
        QStringList rows;
        for (int i = 0; i < model()->rowCount(); ++i)
            rows.append(model()->index(i).data().toString());
        return rows;
    }
};

} // namespace ListFixture
