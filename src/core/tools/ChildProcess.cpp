#include "core/tools/ChildProcess.h"

#include <algorithm>

namespace ChildProcess {
namespace {

using Pipe = LaunchedProcess::Pipe;

// Milliseconds to the deadline, at most a minute; nothing once it has passed.
std::optional<int> waitLimit(const std::optional<Deadline>& deadline)
{
    if (!deadline)
        return -1;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return std::nullopt;
    return static_cast<int>(std::min<long long>(left.count(), 60'000));
}

// One child being run: what is left to write, and what it wrote so far.
class Session {
public:
    Session(LaunchedProcess& child, const Options& options, Result& result)
        : m_child(child)
        , m_options(options)
        , m_result(result)
    {
        if (m_options.input.isEmpty())
            m_child.close(Pipe::input);
    }

    // Whether nothing more is to be read: the child exited and its pipes reached their end,
    // or, for untilExit, it exited and what its pipes hold now has been read.
    bool done(bool exited)
    {
        if (!exited)
            return false;
        if (m_options.untilExit) {
            readAll();
            return true;
        }
        return !m_child.isOpen(Pipe::output) && !m_child.isOpen(Pipe::error);
    }

    void serve(const LaunchedProcess::Ready& ready)
    {
        if (ready.output)
            m_child.read(Pipe::output, m_result.output);
        if (ready.error)
            m_child.read(Pipe::error, m_result.error);
        if (ready.input)
            writeSome();
    }

    void readAll()
    {
        m_child.read(Pipe::output, m_result.output);
        m_child.read(Pipe::error, m_result.error);
    }

    // Past the bound, with what was kept cut to it.
    bool overflowed()
    {
        const qsizetype most = m_options.maxOutput;
        if (m_result.output.size() <= most && m_result.error.size() <= most)
            return false;
        m_result.output.truncate(most);
        m_result.error.truncate(most);
        return true;
    }

private:
    void writeSome()
    {
        m_written += m_child.write(QByteArrayView(m_options.input).sliced(m_written));
        if (m_written == m_options.input.size())
            m_child.close(Pipe::input);
    }

    LaunchedProcess& m_child;
    const Options& m_options;
    Result& m_result;
    qsizetype m_written = 0;
};

} // namespace

Result run(ProcessLauncher& launcher, const Options& options, std::optional<Deadline> deadline)
{
    Result result;
    const std::unique_ptr<LaunchedProcess> child = launcher.launch(options, result.launchError);
    if (!child)
        return result;
    Session session(*child, options, result);
    bool exited = false;
    std::optional<Deadline> graceEnd;
    while (!session.done(exited)) {
        // The tool has answered and gone; a helper it started may hold the pipes for as long
        // as it likes, and the run must not wait for that.
        if (exited && !options.untilExit && !graceEnd)
            graceEnd = std::chrono::steady_clock::now() + options.exitGrace;
        const bool graceFirst = graceEnd && (!deadline || *graceEnd <= *deadline);
        const std::optional<int> limit = waitLimit(graceFirst ? graceEnd : deadline);
        if (!limit && graceFirst) {
            session.readAll();
            break;
        }
        if (!limit) {
            child->abandon(options.afterTimeout);
            result.kind = Result::Kind::timedOut;
            return result;
        }
        const LaunchedProcess::Ready ready = child->wait(*limit);
        if (ready.failed)
            break;
        session.serve(ready);
        if (session.overflowed()) {
            child->abandon(options.afterTimeout);
            result.kind = Result::Kind::tooMuchOutput;
            return result;
        }
        exited = ready.exited;
    }
    // Helpers left behind go with the tool, whether or not they still held the pipes.
    if (exited && !options.untilExit)
        child->endGroup();
    result.exitStatus = child->reap();
    result.kind = session.overflowed() ? Result::Kind::tooMuchOutput : Result::Kind::finished;
    return result;
}

} // namespace ChildProcess
