#pragma once

#include "core/todos/Store.h"
#include "core/todos/TodoJson.h"
#include "ui/common/Desktop.h"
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

// The desktop as a test sees it: links are recorded, questions answered in advance.
class TestDesktop : public Desktop {
public:
    void openUrl(const QUrl& url) override { opened.append(url); }
    void openLoginTerminal(Provider, const QString&) override {}
    bool startsAtLogin() const override { return false; }
    bool setStartsAtLogin(bool) override { return true; }
    bool ask(QWidget*, const Question& question) override
    {
        asked.append(question);
        return answer;
    }

    QList<QUrl> opened;
    QList<Question> asked;
    bool answer = true;
};

// The file keeps whole seconds, so a to-do read back compares equal only without the rest.
inline QDateTime wholeSeconds(const QDateTime& at)
{
    return QDateTime::fromSecsSinceEpoch(at.toSecsSinceEpoch(), Qt::UTC);
}

inline Todo makeTodo(const QString& text, bool done = false, GuideState state = GuideState::none,
                     std::optional<QDateTime> remindAt = std::nullopt)
{
    Todo todo;
    todo.id = QUuid::createUuid();
    todo.text = text;
    todo.createdAt = wholeSeconds(QDateTime::currentDateTimeUtc().addSecs(-3600));
    todo.done = done;
    if (done)
        todo.doneAt = todo.createdAt.addSecs(60);
    todo.remindAt = remindAt;
    if (state == GuideState::ready)
        todo.guide = u"1. **전화번호**를 찾습니다.\n2. `010` 으로 시작하는지 확인합니다."_s;
    if (state == GuideState::failed)
        todo.guide = u"AI 도구가 응답하지 않았습니다."_s;
    todo.guideState = state;
    return todo;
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
    TestDesktop desktop;
    std::unique_ptr<TodoListView> view;

    explicit Fixture(const QList<Todo>& todos = {}, const QString& provider = u"none"_s)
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
        store = std::make_unique<Store>(tmp.path(), settings.get());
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
