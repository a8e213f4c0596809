/*
 * Times the parsing of typed times and reminder phrases, mostly Korean, and the making of a
 * reminder's label. The captures at the end feed one phrase each to a shared function, while two
 * further benchmarks grow their input to show how the cost scales. The reminder benchmarks use a
 * fixed "now", so results do not depend on the day they run. main sets the time zone before any
 * benchmark starts.
 */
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
    // 2025-03-01 13:20:15 UTC, which is 14:20:15 in the zone main sets.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1740835215, Qt::UTC);
    for (auto _ : state)
        benchmark::DoNotOptimize(QuickReminder::parse(text, now));
}

void quickReminderLabel(benchmark::State& state)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1740835215, Qt::UTC);
    // Three days later is 4 March, before the zone's change to summer time, so the local time of
    // day stays 14:20:15.
    const QDateTime date = now.addSecs(3 * 86400);
    for (auto _ : state)
        benchmark::DoNotOptimize(QuickReminder::label(date, now));
}

// A pasted wall of times: the cost must stay linear in the length.
void timeListParseLong(benchmark::State& state)
{
    // Six characters per repeat: 10 gives 60 characters, 10000 gives 60,000. The text ends in a
    // separator.
    const QString text = u"9:00, "_s.repeated(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TimeList::parse(text));
    // N is the number of repeats, not of characters; the constant factor does not alter the fitted
    // order.
    state.SetComplexityN(state.range(0));
}

// One long run of blanks between two times: collapsed before matching, so linear as well.
void timeListParseBlankRun(benchmark::State& state)
{
    // Only the blanks grow: 100 of them give 4 + 100 + 5 = 109 characters.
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
// Runs 10, 100, 1000 and 10000 repeats. Complexity() without an argument picks the best-fitting
// curve, so growth worse than linear shows in the report.
BENCHMARK(timeListParseLong)->RangeMultiplier(10)->Range(10, 10000)->Complexity();
BENCHMARK(timeListParseBlankRun)->RangeMultiplier(10)->Range(100, 100000)->Complexity();
BENCHMARK_CAPTURE(quickReminderParse, relative, u"10분 뒤 전화하기"_s);
BENCHMARK_CAPTURE(quickReminderParse, absolute, u"오후 3시 반 회의"_s);
BENCHMARK_CAPTURE(quickReminderParse, dayWord, u"모레 오전 10:30 병원"_s);
BENCHMARK_CAPTURE(quickReminderParse, passed, u"9시 운동"_s);
BENCHMARK_CAPTURE(quickReminderParse, noPhrase, u"장보기 목록 정리"_s);
BENCHMARK_CAPTURE(quickReminderParse, period, u"저녁 8시 운동"_s);
BENCHMARK_CAPTURE(quickReminderParse, nativeHour, u"오후 세시반 회의"_s);
BENCHMARK_CAPTURE(quickReminderParse, minutesBefore, u"네 시 십오 분 전 출발"_s);
BENCHMARK_CAPTURE(quickReminderParse, english, u"3:30pm 회의"_s);
BENCHMARK_CAPTURE(quickReminderParse, relativeWords, u"한 시간 반 뒤 전화"_s);
BENCHMARK_CAPTURE(quickReminderParse, relativeDays, u"3일 뒤 반납"_s);
BENCHMARK_CAPTURE(quickReminderParse, weekday, u"다음 주 월요일 9시 보고"_s);
BENCHMARK_CAPTURE(quickReminderParse, date, u"12월 31일 오후 6시 송년회"_s);
BENCHMARK_CAPTURE(quickReminderParse, dayOnly, u"금요일까지 보고서"_s);
BENCHMARK_CAPTURE(quickReminderParse, repeatWeekly, u"매주 월·수·금 아침 7시 운동"_s);
BENCHMARK_CAPTURE(quickReminderParse, repeatMonthly, u"매월 25일 월세"_s);
BENCHMARK_CAPTURE(quickReminderParse, numberWord, u"세 시간 동안 공부"_s);
BENCHMARK(quickReminderLabel);

int main(int argc, char** argv)
{
    // A zone with clock changes, so the local-time lookups cost what they cost in use.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the new TZ before the first conversion.
    tzset();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
