#include "core/time/QuickReminder.h"
#include "core/time/TimeList.h"

#include <benchmark/benchmark.h>

#include <ctime>

using namespace Qt::Literals::StringLiterals;

namespace {

void timeListParse(benchmark::State& state, const QString& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeList::parse(text));
}

void quickReminderParse(benchmark::State& state, const QString& text)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1740835215, Qt::UTC);
    for (auto _ : state)
        benchmark::DoNotOptimize(QuickReminder::parse(text, now));
}

void quickReminderLabel(benchmark::State& state)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1740835215, Qt::UTC);
    const QDateTime date = now.addSecs(3 * 86400);
    for (auto _ : state)
        benchmark::DoNotOptimize(QuickReminder::label(date, now));
}

// A pasted wall of times: the cost must stay linear in the length.
void timeListParseLong(benchmark::State& state)
{
    const QString text = u"9:00, "_s.repeated(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeList::parse(text));
    state.SetComplexityN(state.range(0));
}

// One long run of blanks between two times: collapsed before matching, so linear as well.
void timeListParseBlankRun(benchmark::State& state)
{
    const QString text = u"9:00"_s + u" "_s.repeated(state.range(0)) + u"18:00"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeList::parse(text));
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK_CAPTURE(timeListParse, stored, u"9:00,13:00,18:00"_s);
BENCHMARK_CAPTURE(timeListParse, korean, u"오후 6시, 9:00"_s);
BENCHMARK_CAPTURE(timeListParse, half, u"9시 반"_s);
BENCHMARK_CAPTURE(timeListParse, rejected, u"아침 9시"_s);
BENCHMARK(timeListParseLong)->RangeMultiplier(10)->Range(10, 10000)->Complexity();
BENCHMARK(timeListParseBlankRun)->RangeMultiplier(10)->Range(100, 100000)->Complexity();
BENCHMARK_CAPTURE(quickReminderParse, relative, u"10분 뒤 전화하기"_s);
BENCHMARK_CAPTURE(quickReminderParse, absolute, u"오후 3시 반 회의"_s);
BENCHMARK_CAPTURE(quickReminderParse, dayWord, u"모레 오전 10:30 병원"_s);
BENCHMARK_CAPTURE(quickReminderParse, passed, u"9시 운동"_s);
BENCHMARK_CAPTURE(quickReminderParse, noPhrase, u"장보기 목록 정리"_s);
BENCHMARK(quickReminderLabel);

int main(int argc, char** argv)
{
    // A zone with clock changes, so the local-time lookups cost what they cost in use.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
