// The scheduler's check and refresh on 10,000 to-dos, and its idle cost: how often the process
// wakes in a minute with the scheduler started and one reminder due half-way through.
#include "core/time/Scheduler.h"
#include "core/todos/Store.h"
#include "platform/SystemEvents.h"
#include "platform/WallClockTimer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int listSize = 10'000;

// A long-used list: a quarter done, a fifth of the open ones with a reminder of their own, all
// reminders in the future so that a check finds nothing due, as almost every check does.
QList<Todo> sampleList(const QDateTime& now)
{
    QList<Todo> todos;
    todos.reserve(listSize);
    for (int i = 0; i < listSize; ++i) {
        Todo todo;
        todo.id = QUuid::createUuid();
        todo.text = u"할 일 %1: 분기 보고서 정리하고 메일 보내기"_s.arg(i);
        todo.createdAt = now.addSecs(-60 * i);
        todo.done = i % 4 == 0;
        if (todo.done)
            todo.doneAt = now.addSecs(-30 * i);
        else if (i % 5 == 1)
            todo.remindAt = now.addSecs(86400 + 3600 * (i % 97));
        todos.append(todo);
    }
    return todos;
}

struct Bed {
    QTemporaryDir tmp;
    QSettings settings{tmp.filePath(u"settings.ini"_s), QSettings::IniFormat};
    std::unique_ptr<Store> store;
    std::unique_ptr<Scheduler> scheduler;

    explicit Bed(const QString& timesText)
    {
        settings.setValue(u"timesText"_s, timesText);
        store = std::make_unique<Store>(tmp.path(), &settings);
        scheduler = std::make_unique<Scheduler>(*store, WallClockTimer::create(), nullptr);
    }
};

void schedulerCheck(benchmark::State& state)
{
    Bed bed(u"9:00,13:00,18:00"_s);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    bed.store->setTodos(sampleList(now));
    bed.scheduler->check(now); // claims the latest time once
    for (auto _ : state)
        bed.scheduler->check(now);
}
BENCHMARK(schedulerCheck)->Unit(benchmark::kMicrosecond);

void schedulerRefresh(benchmark::State& state)
{
    Bed bed(u"9:00,13:00,18:00"_s);
    bed.store->setTodos(sampleList(QDateTime::currentDateTimeUtc()));
    bed.scheduler->refresh();
    for (auto _ : state)
        bed.scheduler->refresh();
}
BENCHMARK(schedulerRefresh)->Unit(benchmark::kMicrosecond);

long voluntarySwitches()
{
    QFile status(u"/proc/thread-self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLong();
    }
    return -1;
}

// Started as the app starts it (platform timer and system events), no daily times, one own
// reminder due half-way; the event loop runs for RUK_IDLE_SECONDS (60 by default).
void schedulerIdle(benchmark::State& state)
{
    const int seconds = qEnvironmentVariableIntValue("RUK_IDLE_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("RUK_IDLE_SECONDS")
                            : 60;
    for (auto _ : state) {
        Bed bed{QString()};
        const QDateTime begin = QDateTime::currentDateTimeUtc();
        const QDateTime due = begin.addSecs(seconds / 2);
        bed.store->add(u"전화하기"_s, false, due);
        int fired = 0;
        QObject::connect(bed.scheduler.get(), &Scheduler::onFire, bed.scheduler.get(),
                         [&fired] { ++fired; });
        bed.scheduler->start();

        QEventLoop loop;
        QTimer::singleShot(std::chrono::seconds(seconds), &loop, &QEventLoop::quit);
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        int blocks = 0;
        QList<QDateTime> awake;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop,
                         [&blocks] { ++blocks; });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &loop,
                         [&awake] { awake << QDateTime::currentDateTimeUtc(); });
        const long switchesBefore = voluntarySwitches();
        loop.exec();
        const long switches = voluntarySwitches() - switchesBefore;

        // Every wake-up should be the reminder's (or the end of the run); any other is a cost.
        const QDateTime end = begin.addSecs(seconds);
        int atReminder = 0;
        int elsewhere = 0;
        for (const QDateTime& t : std::as_const(awake)) {
            if (t >= due && t < due.addSecs(1))
                ++atReminder;
            else if (t > begin.addSecs(1) && t < end.addMSecs(-500))
                ++elsewhere;
        }
        state.counters["sleeps"] = blocks;
        state.counters["wakeupsAtReminder"] = atReminder;
        state.counters["wakeupsElsewhere"] = elsewhere;
        state.counters["fired"] = fired;
        state.counters["voluntarySwitches"] = double(switches);
        state.counters["seconds"] = seconds;
    }
}
BENCHMARK(schedulerIdle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
