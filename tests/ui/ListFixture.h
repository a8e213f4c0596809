#pragma once

#include "FakeDesktop.h"
#include "MakeTodo.h"
#include "core/todos/Store.h"
#include "core/todos/TodoJson.h"
#include "ui/common/MinuteClock.h"
#include "ui/todos/TodoListModel.h"
#include "ui/todos/TodoListView.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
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

// A store of the test's own in a temporary folder, and a list on it.
struct Fixture {
    QTemporaryDir tmp;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<Store> store;
    MinuteClock clock;
    FakeDesktop desktop;
    std::unique_ptr<TodoListView> view;
    // The store's "now"; the system's when empty.
    Clock storeClock;

    explicit Fixture(const QList<Todo>& todos = {}, const QString& provider = u"none"_s,
                     Clock now = {})
        : storeClock(std::move(now))
    {
        settings =
            std::make_unique<QSettings>(tmp.filePath(u"settings.ini"_s), QSettings::IniFormat);
        settings->setValue(u"provider"_s, provider);
        if (provider != u"none" && provider != u"web")
            settings->setValue(u"providerPath"_s, u"/usr/bin/true"_s);
        settings->sync();
        if (!todos.isEmpty()) {
            QDir().mkpath(tmp.filePath(u"Ruk"_s));
            QFile file(tmp.filePath(u"Ruk/todos.json"_s));
            file.open(QIODevice::WriteOnly);
            file.write(encodeTodoList(todos));
        }
        open();
    }
    // A file that cannot be read: the store blocks it for the run.
    static std::unique_ptr<Fixture> blocked(const QList<Todo>& todos)
    {
        auto f = std::make_unique<Fixture>();
        f->view.reset();
        f->store.reset();
        // A folder where the file should be: it cannot be read, whoever runs the test.
        QDir().mkpath(f->tmp.filePath(u"Ruk/todos.json"_s));
        f->open();
        f->store->setTodos(todos);
        return f;
    }
    void open()
    {
        store =
            std::make_unique<Store>(tmp.path(), settings.get(), StoreParts{.clock = storeClock});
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
