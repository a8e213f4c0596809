// TodoFile.save and load against their floors, measured alternately in the same folder:
// save against write + fdatasync + rename of the same bytes, load against reading the same
// file and parsing it with simdjson into the same records.
#include "core/todos/TodoFile.h"
#include "core/todos/TodoJson.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A third of the to-dos carry a 600-byte Korean guide, as after a few months of use.
QList<Todo> makeTodos(int count)
{
    // The length is measured in UTF-8, where a Hangul syllable takes three bytes and a space one.
    // Adding one character at a time ends the guide at 600 to 602 bytes.
    QString guide;
    const QString words =
        QStringLiteral("필요한 서류를 미리 챙겨 두고 담당자에게 연락해 일정을 정하세요 ");
    for (int i = 0; guide.toUtf8().size() < 600; ++i)
        guide += words[i % words.size()];
    QList<Todo> todos;
    todos.reserve(count);
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1740789000, Qt::UTC);
    for (int i = 0; i < count; ++i) {
        Todo t;
        t.id = QUuid::createUuid();
        // The quotes need escaping in JSON, so every text makes the encoder escape and the parsers
        // unescape.
        t.text = QStringLiteral("%1번째 할 일: 보고서 \"초안\" 보내기").arg(i);
        t.createdAt = base.addSecs(i);
        // Done wins over a reminder: of each 35 to-dos 7 are done and 4 have a reminder (7, 14, 21
        // and 28), since number 35 is done. Guides are spread independently of both.
        if (i % 5 == 0) {
            t.done = true;
            t.doneAt = base.addSecs(i + 60);
        } else if (i % 7 == 0) {
            t.remindAt = base.addSecs(i + 3600);
        }
        if (i % 3 == 0) {
            t.guide = guide;
            t.guideState = GuideState::ready;
        }
        todos << t;
    }
    return todos;
}

// The data is flushed before the rename, so the name never points to contents still waiting to be
// written. Any failure skips the rename and leaves the previous file in place. The temporary file
// sits beside the target because rename cannot cross file systems.
bool writeDurably(const QByteArray& path, const QByteArray& bytes)
{
    const QByteArray temp = path + ".floor";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as a failure; there is no loop for the rest.
    bool ok = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    ok = ::fdatasync(fd) == 0 && ok;
    // The call stands before "&& ok" so that the descriptor is closed even after an earlier
    // failure.
    ok = ::close(fd) == 0 && ok;
    return ok && ::rename(temp.constData(), path.constData()) == 0;
}

// Where the benchmark writes: RUK_BENCH_DIR, or the temporary folder.
QString benchBase()
{
    // The folder decides what a save costs: on a file system held in memory, fdatasync waits for
    // no disk.
    const QByteArray dir = qgetenv("RUK_BENCH_DIR");
    return dir.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(dir);
}

// Counts days arithmetically instead of going through a date parser. For "2025-03-01T00:30:00Z":
// era 5, year of era 25, day of year 0, so 5 * 146097 + 25 * 365 + 6 - 0 + 0 - 719468 = 20148
// days, and 20148 * 86400 + 1800 = 1740789000, the base date in makeTodos.
QDateTime fixedDate(std::string_view t)
{
    // The floor knows the written layout "YYYY-MM-DDTHH:MM:SSZ" and checks nothing.
    auto num = [&](std::size_t pos, std::size_t n) {
        int v = 0;
        for (std::size_t i = pos; i < pos + n; ++i)
            v = v * 10 + (t[i] - '0');
        return v;
    };
    int y = num(0, 4);
    const int m = num(5, 2), d = num(8, 2);
    // Years start in March here, which puts the leap day last: January and February belong to the
    // year before.
    y -= m <= 2;
    const int era = y / 400, yoe = y - era * 400;
    // Days before the month, counted from March: April gives (153 * 1 + 2) / 5 = 31, May (153 * 2
    // + 2) / 5 = 61.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // 146097 is the number of days in 400 years, 719468 the number from 0000-03-01 to 1970-01-01.
    const qint64 days = era * 146097LL + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    const qint64 secs = days * 86400 + num(11, 2) * 3600 + num(14, 2) * 60 + num(17, 2);
    return QDateTime::fromMSecsSinceEpoch(secs * 1000, Qt::UTC);
}

QString qstr(std::string_view s)
{
    // Copies the bytes, which is needed because the view points into buffers that are gone when
    // simdjsonLoad returns.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The floor for loading: the same file into the same records, no tolerance, no salvage.
QList<Todo> simdjsonLoad(const char* path)
{
    // simdjson reads in blocks beyond the end of the text, hence the padding. The buffer must
    // outlive the document, which parses from it lazily.
    simdjson::padded_string json;
    if (simdjson::padded_string::load(path).get(json))
        return {};
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc;
    if (parser.iterate(json).get(doc))
        return {};
    QList<Todo> todos;
    // Parsing happens during this walk, in file order, and each value is consumed once. The
    // unchecked conversions throw simdjson_error on a value of an unexpected type.
    for (auto element : doc.get_array()) {
        Todo t;
        for (auto field : element.get_object()) {
            const std::string_view key = field.unescaped_key();
            auto value = field.value();
            // The one boolean has to be taken before the line below, which reads every remaining
            // value as a string.
            if (key == "done") {
                t.done = bool(value.get_bool());
                continue;
            }
            const std::string_view s = value.get_string();
            if (key == "text")
                t.text = qstr(s);
            else if (key == "guide")
                t.guide = qstr(s);
            else if (key == "id")
                t.id = QUuid::fromString(QLatin1StringView(s.data(), qsizetype(s.size())));
            else if (key == "createdAt")
                t.createdAt = fixedDate(s);
            else if (key == "doneAt")
                t.doneAt = fixedDate(s);
            else if (key == "remindAt")
                t.remindAt = fixedDate(s);
            else if (key == "guideState")
                t.guideState = guideStateFromString(qstr(s)).value_or(GuideState::none);
        }
        todos << t;
    }
    return todos;
}

// The whole file read into memory and nothing more: what no load can beat.
qsizetype plainRead(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    ::fstat(fd, &info);
    std::string buffer(std::size_t(info.st_size), '\0');
    qsizetype done = 0;
    // read may return less than asked, so it continues from where it stopped. An error or an early
    // end leaves the result below the file's size.
    while (done < qsizetype(buffer.size())) {
        const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - std::size_t(done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
    return done;
}

// Takes totals in seconds over all iterations: 0.06 s in 3 iterations is reported as 20 ms. The
// ratio needs no division by the count, which cancels out. MB means 10^6 bytes.
void reportPair(benchmark::State& state, double ours, double floor, qsizetype bytes)
{
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["floor_ms"] = floor / n * 1e3;
    state.counters["ratio"] = ours / floor;
    state.counters["MB"] = double(bytes) / 1e6;
}

void BM_Save(benchmark::State& state)
{
    QTemporaryDir dir(benchBase() + QStringLiteral("/bench-todofile-XXXXXX"));
    const QList<Todo> todos = makeTodos(int(state.range(0)));
    TodoFile file(dir.path());
    file.load();
    // Steady state: the second save takes the day's backup and leaves a buffer to reuse.
    file.save(todos);
    file.save(todos);
    // Encoded once outside the loop, so the floor is charged for the disk work alone.
    const QByteArray bytes = encodeTodoList(todos);
    const QByteArray floorPath = QFile::encodeName(dir.filePath(QStringLiteral("floor.json")));
    double ours = 0, floor = 0;
    // Each iteration times both writes back to back, so a change in the disk's speed during the
    // run affects both sides alike.
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!file.save(todos))
            state.SkipWithError("save failed");
        const auto t1 = Clock::now();
        if (!writeDurably(floorPath, bytes))
            state.SkipWithError("floor write failed");
        const auto t2 = Clock::now();
        ours += seconds(t1 - t0);
        floor += seconds(t2 - t1);
        // Only the save is handed to the library; the floor's time appears just in the counters.
        state.SetIterationTime(seconds(t1 - t0));
    }
    reportPair(state, ours, floor, bytes.size());
}

void BM_Load(benchmark::State& state)
{
    QTemporaryDir dir(benchBase() + QStringLiteral("/bench-todofile-XXXXXX"));
    const QList<Todo> todos = makeTodos(int(state.range(0)));
    TodoFile(dir.path()).save(todos);
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("todos.json")));
    double ours = 0, floor = 0, read = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const TodoFile::LoadResult result = TodoFile(dir.path()).load();
        const auto t1 = Clock::now();
        const QList<Todo> plain = simdjsonLoad(path.constData());
        const auto t2 = Clock::now();
        const qsizetype bytes = plainRead(path.constData());
        const auto t3 = Clock::now();
        // Checked after the last clock reading, so it costs nothing in the figures. A load that
        // dropped records would otherwise pass for a fast one.
        if (result.todos.size() != todos.size() || plain.size() != todos.size() || bytes <= 0)
            state.SkipWithError("load lost to-dos");
        ours += seconds(t1 - t0);
        floor += seconds(t2 - t1);
        read += seconds(t3 - t2);
        state.SetIterationTime(seconds(t1 - t0));
    }
    reportPair(state, ours, floor, QFileInfo(dir.filePath(QStringLiteral("todos.json"))).size());
    state.counters["read_ms"] = read / double(state.iterations()) * 1e3;
    // How many times longer the load takes than reading the bytes alone.
    state.counters["vs_read"] = ours / read;
}

// For reference: the document through QJsonDocument, and the encoding alone.
void BM_EncodeWithQJsonDocument(benchmark::State& state)
{
    const QList<Todo> todos = makeTodos(int(state.range(0)));
    for (auto _ : state) {
        QJsonArray array;
        for (const Todo& t : todos)
            array.append(encodeTodo(t));
        benchmark::DoNotOptimize(QJsonDocument(array).toJson(QJsonDocument::Indented));
    }
}

void BM_LoadWithQJsonDocument(benchmark::State& state)
{
    QTemporaryDir dir(benchBase() + QStringLiteral("/bench-todofile-XXXXXX"));
    TodoFile(dir.path()).save(makeTodos(int(state.range(0))));
    for (auto _ : state) {
        // Opening and reading the file are part of the measured time, as they are in BM_Load.
        QFile file(dir.filePath(QStringLiteral("todos.json")));
        file.open(QIODevice::ReadOnly);
        QList<Todo> todos;
        for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array())
            todos << decodeTodo(value).value_or(Todo());
        benchmark::DoNotOptimize(todos);
    }
}

// Touches no file, so comparing it with BM_Save's ours_ms shows roughly how much of a save is
// encoding.
void BM_Encode(benchmark::State& state)
{
    const QList<Todo> todos = makeTodos(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeTodoList(todos));
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

// For benchmarks that call SetIterationTime, which manual time relies on. Each size runs five
// times, and only the aggregates, such as mean and median, are printed.
void repeated(benchmark::internal::Benchmark* b)
{
    sizes(b);
    b->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_Save)->Apply(repeated);
BENCHMARK(BM_Load)->Apply(repeated);
// These three have no floor inside the loop, so the library's own timing of the whole body is
// right for them.
BENCHMARK(BM_Encode)->Apply(sizes);
BENCHMARK(BM_EncodeWithQJsonDocument)->Apply(sizes);
BENCHMARK(BM_LoadWithQJsonDocument)->Apply(sizes);
BENCHMARK_MAIN();
