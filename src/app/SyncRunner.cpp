/*
 * Turns each command into a job on a queue and runs the jobs one by one: startNext takes the front
 * job, a pool thread runs the helper and shapes its result into an Answer, and the main thread
 * delivers that and starts the next. `busy` and `waiting` have no lock, so commands must be asked
 * for on the main thread, where the answers arrive too.
 */
#include "app/SyncRunner.h"

#include "core/Handoff.h"
#include "core/tools/ChildProcess.h"

#include <QFile>

namespace {

// Each request of the helper has its own time limit; these only end a helper that hangs.
constexpr int syncSeconds = 600;
constexpr int connectSeconds = 180;
constexpr int statusSeconds = 30;

QStringList linesOf(const QByteArray& output)
{
    QStringList lines;
    // Blank lines go so that the last entry is real text: "a\n\n b \n" gives "a" and "b".
    for (const QString& line : QString::fromUtf8(output).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// Unless the helper finished, `ran` stays false and `exitCode` -1, so ok() is false and the single
// line is the reason that result() returns.
SyncRunner::Answer answerOf(const ChildProcess::Result& result)
{
    using Kind = ChildProcess::Result::Kind;
    SyncRunner::Answer answer;
    switch (result.kind) {
    case Kind::finished:
        answer.ran = true;
        answer.exitCode = result.exitStatus;
        answer.lines = linesOf(result.output);
        // A silent failure gets a line of its own, so result() is not empty; a silent success
        // keeps none.
        if (answer.lines.isEmpty() && answer.exitCode != 0)
            answer.lines.append(QStringLiteral("동기화 도구가 이유를 말하지 않고 멈췄어요"));
        break;
    case Kind::launchFailed:
        answer.lines = {QStringLiteral("동기화 도구(ramong-sync)를 실행하지 못했어요")};
        break;
    case Kind::timedOut:
        answer.lines = {QStringLiteral("동기화가 너무 오래 걸려서 멈췄어요")};
        break;
    case Kind::tooMuchOutput:
        answer.lines = {QStringLiteral("동기화 도구가 알 수 없는 답을 했어요")};
        break;
    }
    return answer;
}

} // namespace

SyncRunner::SyncRunner(ProcessLauncher& launcher, QString program, QString dataDir)
    : m_queue(std::make_shared<Queue>(
          Queue{launcher, std::move(program), std::move(dataDir), false, {}}))
{
}

void SyncRunner::lists(const QString& url, const QString& user, const QString& password, Done done)
{
    // The newline ends the password as a line on the helper's standard input.
    run({QStringLiteral("--lists"), url, user}, password + u'\n', connectSeconds, std::move(done));
}

void SyncRunner::connectAccount(const QString& url, const QString& user, const QString& password,
                                const QString& list, Done done)
{
    QStringList arguments{QStringLiteral("--connect"), url, user};
    if (!list.isEmpty())
        arguments += {QStringLiteral("--list"), list};
    run(arguments, password + u'\n', connectSeconds, std::move(done));
}

void SyncRunner::sync(Done done)
{
    run({QStringLiteral("--sync")}, {}, syncSeconds, std::move(done));
}

void SyncRunner::status(Done done)
{
    run({QStringLiteral("--status")}, {}, statusSeconds, std::move(done));
}

void SyncRunner::disconnectAccount(Done done)
{
    run({QStringLiteral("--disconnect")}, {}, statusSeconds, std::move(done));
}

void SyncRunner::run(const QStringList& arguments, const QString& input, int seconds, Done done)
{
    // Queued even when idle: startNext then takes it at once, and otherwise leaves it for the
    // running job's end.
    m_queue->waiting.push_back({arguments, input, seconds, std::move(done)});
    startNext(m_queue);
}

void SyncRunner::startNext(const std::shared_ptr<Queue>& queue)
{
    if (queue->busy || queue->waiting.empty())
        return;
    // Moved out first, because pop_front destroys the element.
    Job job = std::move(queue->waiting.front());
    queue->waiting.pop_front();
    queue->busy = true;
    ChildProcess::Options options;
    options.program = QFile::encodeName(queue->program);
    options.arguments = {"--data", QFile::encodeName(queue->dataDir)};
    for (const QString& argument : job.arguments)
        options.arguments.append(argument.toUtf8());
    options.input = job.input.toUtf8();
    options.workingDirectory = QFile::encodeName(queue->dataDir);
    // Its own session: no terminal of ours to ask a password on.
    options.ownSession = true;
    // A helper it might leave (a keyring prompt) must not hold up the answer.
    options.untilExit = true;
    // The weak pointer lets the runner go while a helper runs: waiting jobs are then dropped
    // without an answer, but the running one's `done` is still called. The launcher is held by
    // reference and must outlive that work.
    Handoff::toPool([&launcher = queue->launcher, options, seconds = job.seconds,
                     done = std::move(job.done), weak = std::weak_ptr<Queue>(queue)] {
        // The limit counts from here, so time spent waiting in the queue does not use it up.
        const ChildProcess::Result result = ChildProcess::run(
            launcher, options, std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
        const Answer answer = answerOf(result);
        Handoff::toMain([answer, done, weak] {
            done(answer);
            // The next one starts once this one's answer is taken in, which may ask for more.
            if (const std::shared_ptr<Queue> still = weak.lock()) {
                // Still true while `done` ran, so a command asked for there joined the back of the
                // queue instead of starting a second helper.
                still->busy = false;
                startNext(still);
            }
        });
    });
}
