// Store operations on a list of 10,000 to-dos against the plain file save they end with, and
// a toggle saved in the background as the app saves it.
#include "core/todos/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int listSize = 10'000;

// Roughly what a long-used list looks like: a third with guides, a quarter done, a fifth
// with a reminder of its own.
QList<Todo> sampleList(int count = listSize)
{
    const QDateTime base(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    const QString guide = u"**보고서 마무리하기**\n1. 초안 열기\n2. 숫자 확인\n3. 결론 쓰기\n"
                          "4. 팀에 보내기\n예상 소요 시간: 30분"_s.repeated(3);
    QList<Todo> todos;
    todos.reserve(count);
    for (int i = 0; i < count; ++i) {
        Todo todo;
        todo.id = QUuid::createUuid();
        todo.text = u"할 일 %1: 분기 보고서 정리하고 메일 보내기"_s.arg(i);
        todo.createdAt = base.addSecs(-60 * i);
        todo.done = i % 4 == 0;
        if (todo.done)
            todo.doneAt = base.addSecs(-30 * i);
        else if (i % 5 == 1)
            todo.remindAt = base.addSecs(3600 * (i % 97));
        if (i % 3 == 0) {
            todo.guide = guide;
            todo.guideState = GuideState::ready;
        }
        todos.append(todo);
    }
    return todos;
}

struct Bed {
    QTemporaryDir tmp;
    QSettings settings{tmp.filePath(u"settings.ini"_s), QSettings::IniFormat};
    std::unique_ptr<Store> store;

    // A blocked file (a folder in its place) turns every save into a no-op, which leaves
    // the store's own share of an operation. `inBackground` saves as the app does.
    explicit Bed(bool blocked = false, bool inBackground = false, int size = listSize)
    {
        if (blocked)
            QDir().mkpath(tmp.filePath(u"Ruk/todos.json"_s));
        StoreParts parts;
        parts.saveInBackground = inBackground;
        store = std::make_unique<Store>(tmp.path(), &settings, parts);
        store->setTodos(sampleList(size));
        store->finishSaves();
    }
    QUuid openId() const { return store->todos().at(1).id; }
};

void todoFileSave(benchmark::State& state)
{
    QTemporaryDir tmp;
    const QList<Todo> todos = sampleList();
    TodoFile file(tmp.path());
    file.load();
    file.save(todos);
    for (auto _ : state)
        benchmark::DoNotOptimize(file.save(todos));
}
BENCHMARK(todoFileSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void storeAdd(benchmark::State& state, bool blocked)
{
    Bed bed(blocked);
    for (auto _ : state) {
        bed.store->add(u"새로 적은 할 일"_s, false, std::nullopt);
        state.PauseTiming();
        bed.store->remove(bed.store->todos().first().id); // keep the list at its size
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(storeAdd, saved, false)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count: the paused removal costs far more than the add it undoes, so reaching the
// minimum measured time would take minutes of wall-clock time.
BENCHMARK_CAPTURE(storeAdd, blocked, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(2000);

void storeToggle(benchmark::State& state, bool blocked)
{
    Bed bed(blocked);
    const QUuid id = bed.openId();
    for (auto _ : state)
        bed.store->toggle(id);
}
BENCHMARK_CAPTURE(storeToggle, saved, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(storeToggle, blocked, true)->Unit(benchmark::kMicrosecond)->UseRealTime();

// As the app saves: what the click waits for (the toggle returns with the save started on its
// own thread), and the toggle with its save to the disk. The list's size is the argument.
void storeToggleInBackground(benchmark::State& state, bool untilSaved)
{
    Bed bed(false, true, int(state.range(0)));
    const QUuid id = bed.openId();
    for (auto _ : state) {
        bed.store->toggle(id);
        if (!untilSaved)
            state.PauseTiming();
        bed.store->finishSaves();
        if (!untilSaved)
            state.ResumeTiming();
    }
}
// A fixed count: the paused save takes a hundred times the click, so reaching the minimum
// measured time would take hours.
BENCHMARK_CAPTURE(storeToggleInBackground, click, false)
    ->Arg(listSize)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Iterations(40);
BENCHMARK_CAPTURE(storeToggleInBackground, untilSaved, true)
    ->Arg(listSize)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void storeSchedule(benchmark::State& state, bool blocked)
{
    Bed bed(blocked);
    const QSet<QUuid> ids{bed.openId()};
    const QDateTime a(QDate(2025, 3, 2), QTime(10, 0), Qt::UTC);
    const QDateTime b = a.addSecs(600);
    bool flip = false;
    for (auto _ : state) {
        bed.store->schedule(ids, (flip = !flip) ? a : b); // a real change every time
    }
}
BENCHMARK_CAPTURE(storeSchedule, saved, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(storeSchedule, blocked, true)->Unit(benchmark::kMicrosecond)->UseRealTime();

void scheduledTodos(benchmark::State& state)
{
    Bed bed;
    for (auto _ : state)
        benchmark::DoNotOptimize(bed.store->scheduledTodos());
}
BENCHMARK(scheduledTodos)->Unit(benchmark::kMillisecond);

void nextReminder(benchmark::State& state)
{
    Bed bed;
    const QDateTime after(QDate(2025, 3, 1), QTime(10, 30), Qt::UTC);
    for (auto _ : state)
        benchmark::DoNotOptimize(bed.store->nextReminder(after));
}
BENCHMARK(nextReminder)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
