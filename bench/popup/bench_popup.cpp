// The popup with a long list beside the same popup with an empty one: its first and second
// show, the redraw after one toggle, one keystroke in the composer, and the process's memory
// with the popup shown. Each measurement runs in a fresh process, so the first show is first.
//
//   bench_popup [--runs N] [--open N] [--done N]
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include "core/autosync/SyncStatus.h"
#include "core/todos/Store.h"
#include "ui/common/Desktop.h"
#include "ui/common/MinuteClock.h"
#include "ui/main/MainView.h"
#include "ui/todos/TodoListView.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

class NoDesktop : public Desktop {
public:
    void openUrl(const QUrl&) override {}
    void openLoginTerminal(Provider, const QString&) override {}
    bool startsAtLogin() const override { return false; }
    bool setStartsAtLogin(bool) override { return false; }
};

QList<Todo> sampleList(int open, int done)
{
    QList<Todo> todos;
    const QDateTime created = QDateTime::currentDateTimeUtc().addDays(-3);
    for (int i = 0; i < open + done; ++i) {
        Todo todo;
        todo.id = QUuid::createUuid();
        todo.text = QStringLiteral("할 일 %1: 보고서 정리하고 팀에 공유하기").arg(i);
        todo.createdAt = created.addSecs(i);
        todo.done = i >= open;
        if (todo.done)
            todo.doneAt = created.addSecs(i + 60);
        todos.append(todo);
    }
    return todos;
}

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Until every posted event, the layout included, is handled and the window is painted.
void settle(QWidget* window)
{
    QCoreApplication::processEvents();
    window->repaint();
}

// Counts the paints of a widget.
class Paints : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// Until the list has painted what a change did to it and no posted event is left: the paint
// of what the change made dirty, not a repaint of the whole window (which a change does not
// cause), and at once, not when the platform's frame timer would have painted it.
void settleChange(QWidget* window, const Paints& paints)
{
    const int before = paints.count;
    for (int round = 0; round < 100 && paints.count == before; ++round) {
        QCoreApplication::processEvents();
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window, &update);
    }
}

// What the accessibility bridge does with each event: reads the object it names.
void readEvent(QAccessibleEvent* event)
{
    if (QAccessibleInterface* object = event->accessibleInterface()) {
        object->text(QAccessible::Name);
        object->state();
    }
}

// A screen reader listing the list: every row's name and state.
void readRows(QAccessibleInterface* list)
{
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        row->text(QAccessible::Name);
        row->state();
    }
}

double pssMiB()
{
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : rollup.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

int child(int open, int done)
{
    QTemporaryDir home;
    QSettings settings(home.filePath(QStringLiteral("Ruk.ini")), QSettings::IniFormat);
    {
        Store writer(home.path(), &settings);
        writer.setTodos(sampleList(open, done));
    }
    // Loaded from the file as the app loads it.
    Store store(home.path(), &settings);
    QElapsedTimer toggleTimer;
    QObject::connect(&store, &Store::todosChanged, [&toggleTimer] { toggleTimer.start(); });
    MinuteClock clock;
    NoDesktop desktop;
    SyncStatus sync;

    QElapsedTimer timer;
    timer.start();
    MainView view(&store, &clock, &desktop, &sync);
    view.show();
    settle(&view);
    const double first = elapsedMs(timer);

    view.hide();
    QCoreApplication::processEvents();
    timer.start();
    view.show();
    settle(&view);
    const double second = elapsedMs(timer);

    // findChildren: the instruction counts are cut at findChild (see bench/README.md).
    const Paints paints(view.findChildren<TodoListView*>().constFirst()->viewport());
    // What the show still brings (the window manager's activation, which repaints the whole
    // window in the active colours) comes before the toggle, not inside its time.
    QTest::qWait(300);
    double toggle = -1; // nothing to toggle in an empty list
    if (!store.openTodos().isEmpty()) {
        // The file's save comes before the announcement; the timer starts at the announcement.
        store.toggle(store.openTodos().at(store.openTodos().size() / 2).id);
        settleChange(&view, paints);
        toggle = elapsedMs(toggleTimer);
    }

    QLineEdit* field = view.findChild<QLineEdit*>();
    field->setFocus();
    timer.start();
    QTest::keyClick(field, Qt::Key_A);
    settle(&view);
    const double key = elapsedMs(timer);

    // With a screen reader that has listed the rows: one toggle, its save and its events, then
    // the reader listing the rows again.
    double action = -1;
    double relist = -1;
    if (!store.openTodos().isEmpty()) {
        QAccessible::installUpdateHandler(readEvent);
        QAccessible::setActive(true);
        QAccessibleInterface* list =
            QAccessible::queryAccessibleInterface(view.findChild<TodoListView*>());
        readRows(list);
        timer.start();
        store.toggle(store.openTodos().at(store.openTodos().size() / 3).id);
        settleChange(&view, paints);
        action = elapsedMs(timer);
        timer.start();
        readRows(list);
        relist = elapsedMs(timer);
    }

    const QJsonObject result{
        {QStringLiteral("first"), first},       {QStringLiteral("second"), second},
        {QStringLiteral("toggle"), toggle},     {QStringLiteral("key"), key},
        {QStringLiteral("a11yAction"), action}, {QStringLiteral("a11yRelist"), relist},
        {QStringLiteral("pss"), pssMiB()}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

QJsonObject medians(const QString& self, int runs, int open, int done)
{
    QMap<QString, QList<double>> samples;
    for (int i = 0; i < runs; ++i) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(self, {QStringLiteral("--child"), QString::number(open), QString::number(done)});
        run.waitForFinished(120'000);
        const QJsonObject sample = QJsonDocument::fromJson(run.readAllStandardOutput()).object();
        for (auto it = sample.begin(); it != sample.end(); ++it)
            samples[it.key()].append(it.value().toDouble());
    }
    QJsonObject result;
    for (auto it = samples.begin(); it != samples.end(); ++it)
        result.insert(it.key(), median(it.value()));
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == u"--child")
        return child(args.at(2).toInt(), args.at(3).toInt());

    int runs = 5, open = 1000, done = 5000;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == u"--runs")
            runs = args.at(i + 1).toInt();
        else if (args.at(i) == u"--open")
            open = args.at(i + 1).toInt();
        else if (args.at(i) == u"--done")
            done = args.at(i + 1).toInt();
    }
    const QJsonObject empty = medians(args.at(0), runs, 0, 0);
    const QJsonObject full = medians(args.at(0), runs, open, done);
    std::printf("median of %d fresh processes, done to-dos collapsed, platform %s\n\n", runs,
                qPrintable(QGuiApplication::platformName()));
    std::printf("| measure | empty list | %d open + %d done | target |\n|---|---|---|---|\n", open,
                done);
    const struct {
        const char* key;
        const char* name;
        const char* target;
    } rows[] = {{"first", "first show", "≤ 100 ms"},
                {"second", "second show", "≤ 30 ms"},
                {"toggle", "redraw after one toggle", "≤ 16 ms"},
                {"key", "one keystroke in the composer", "≤ 16 ms"},
                {"a11yAction", "one toggle with a screen reader (save included)", "≤ 50 ms"},
                {"a11yRelist", "the reader listing every row again after it", "—"}};
    const auto cell = [](const QJsonObject& figures, const char* key) {
        const double ms = figures.value(QLatin1String(key)).toDouble();
        return ms < 0 ? QStringLiteral("—") : QStringLiteral("%1 ms").arg(ms, 0, 'f', 2);
    };
    for (const auto& row : rows)
        std::printf("| %s | %s | %s | %s |\n", row.name, qPrintable(cell(empty, row.key)),
                    qPrintable(cell(full, row.key)), row.target);
    const double growth = full.value(u"pss").toDouble() - empty.value(u"pss").toDouble();
    std::printf("| PSS with the popup shown | %.1f MiB | %.1f MiB (+%.1f MiB) | ≤ +10 MiB |\n",
                empty.value(u"pss").toDouble(), full.value(u"pss").toDouble(), growth);
    return 0;
}
