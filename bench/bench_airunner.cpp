/*
 * Times AIRunner::run starting a shell script and collecting its output, beside a bare posix_spawn
 * of the same script, for a short answer and for 50 MiB. The benchmarks share one launcher and one
 * Sandbox, each built on first use. Each benchmark that needs the launcher asks for the sandbox
 * first, so HOME and XDG_DATA_HOME already point into the temporary folder when the launcher is
 * created. The last benchmark counts descriptors and threads around a series of runs.
 */
#include "core/AppInfo.h"
#include "core/tools/AIRunner.h"
#include "platform/ProcessLauncher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. Passing it to posix_spawn gives the script the
// HOME set by Sandbox.
extern char** environ;

namespace {

ProcessLauncher& launcher()
{
    static const std::unique_ptr<ProcessLauncher> instance = ProcessLauncher::create();
    return *instance;
}

// A temporary home with a stand-in tool that answers at once.
struct Sandbox {
    QTemporaryDir home;
    QString echo;
    QString large;

    Sandbox()
    {
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));
        echo = script(QStringLiteral("claude"), "echo 연결됨");
        // 52428800 is 50 * 1024 * 1024. tr turns the zero bytes into letters, and no newline
        // follows, so the answer's length can be checked exactly.
        large = script(QStringLiteral("large"), "head -c 52428800 /dev/zero | tr '\\0' a");
    }

    QString script(const QString& name, const QByteArray& body) const
    {
        const QString path = home.path() + u'/' + name;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#!/bin/sh\n" + body + '\n');
            file.close();
        }
        // Without the execute bit the script could not be started by its path.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

Sandbox& sandbox()
{
    static Sandbox instance;
    return instance;
}

int countEntries(const char* directory)
{
    // QDir::System keeps entries such as sockets and pipes in the count, which /proc/self/fd shows
    // as links to no ordinary file.
    return int(QDir(QString::fromLatin1(directory))
                   .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                   .size());
}

// The floor: the same script started with a bare posix_spawn and its stdout read directly.
QByteArray spawnDirectly(const QByteArray& path)
{
    int fds[2];
    // Both ends close on exec. The copy that dup2 puts on stdout does not inherit the flag, so it
    // is the script's only way to the pipe.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    QByteArray output;
    char buffer[65536];
    // Reading ends at 0, once no write end is left open, which is why this process closes its own
    // first. Waiting for the child before reading would hang on the large script: it blocks when
    // the pipe is full.
    for (ssize_t got; !failed && (got = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, got);
    ::close(fds[0]);
    int status = 0;
    if (!failed)
        ::waitpid(pid, &status, 0);
    return output;
}

void BM_RunEcho(benchmark::State& state)
{
    const QString path = sandbox().echo;
    for (auto _ : state) {
        const RunResult result =
            AIRunner::run(launcher(), Provider::claude, path, QStringLiteral("x"), 30, true);
        if (!result.ok())
            state.SkipWithError("the stand-in tool failed");
        benchmark::DoNotOptimize(result.answer);
    }
}
// Wall-clock time, because the work happens largely in the child, which this process's CPU time
// leaves out.
BENCHMARK(BM_RunEcho)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpawnDirectly(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(sandbox().echo);
    for (auto _ : state)
        benchmark::DoNotOptimize(spawnDirectly(path));
}
BENCHMARK(BM_SpawnDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RunFiftyMegabytes(benchmark::State& state)
{
    const QString path = sandbox().large;
    for (auto _ : state) {
        const RunResult result =
            AIRunner::run(launcher(), Provider::claude, path, QStringLiteral("x"), 120, true);
        // The output is all ASCII, so bytes and characters give the same count.
        if (result.answer.size() != 52428800)
            state.SkipWithError("short answer");
    }
    state.SetBytesProcessed(state.iterations() * 52428800);
}
BENCHMARK(BM_RunFiftyMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpawnDirectlyFiftyMegabytes(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(sandbox().large);
    for (auto _ : state)
        benchmark::DoNotOptimize(spawnDirectly(path));
    state.SetBytesProcessed(state.iterations() * 52428800);
}
BENCHMARK(BM_SpawnDirectlyFiftyMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Descriptors and threads before and after 100 runs in a row.
void BM_HundredRuns(benchmark::State& state)
{
    const QString path = sandbox().echo;
    AIRunner::run(launcher(), Provider::claude, path, QStringLiteral("x"), 30, true); // warm-up
    // Taken after the warm-up, so whatever the first run sets up for good is in both counts.
    const int fdsBefore = countEntries("/proc/self/fd");
    const int threadsBefore = countEntries("/proc/self/task");
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(
                AIRunner::run(launcher(), Provider::claude, path, QStringLiteral("x"), 30, true));
    }
    state.counters["fds_before"] = fdsBefore;
    state.counters["fds_after"] = countEntries("/proc/self/fd");
    state.counters["threads_before"] = threadsBefore;
    state.counters["threads_after"] = countEntries("/proc/self/task");
}
// One iteration keeps the "after" counts at exactly 100 runs past the "before" counts.
BENCHMARK(BM_HundredRuns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
