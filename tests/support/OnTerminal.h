#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

// A program run as from a terminal: a pseudo-terminal of its own is its controlling terminal
// and its standard input, output and error; the test types into it and reads what it shows.
class OnTerminal {
public:
    OnTerminal(const QString& program, const QStringList& arguments)
    {
        if (::openpty(&m_master, &m_terminal, nullptr, nullptr, nullptr) != 0)
            return;
        // Made before the fork: the child of a threaded process only execs.
        QList<QByteArray> argv{QFile::encodeName(program)};
        for (const QString& argument : arguments)
            argv.append(argument.toUtf8());
        QList<char*> pointers;
        for (QByteArray& arg : argv)
            pointers.append(arg.data());
        pointers.append(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::setsid();
            ::ioctl(m_terminal, TIOCSCTTY, 0);
            for (const int fd : {0, 1, 2})
                ::dup2(m_terminal, fd);
            ::execv(pointers.first(), pointers.data());
            ::_exit(127);
        }
    }
    ~OnTerminal()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (const int fd : {m_master, m_terminal})
            if (fd >= 0)
                ::close(fd);
    }
    OnTerminal(const OnTerminal&) = delete;
    OnTerminal& operator=(const OnTerminal&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // The terminal's own side, for its modes (echo).
    int terminal() const { return m_terminal; }
    // Everything it has shown so far.
    const QByteArray& shown() const { return m_shown; }
    void forget() { m_shown.clear(); }

    // Reads what it shows until `text` appears or `ms` pass; whether it appeared.
    bool waitFor(const QByteArray& text, int ms = 60000)
    {
        QDeadlineTimer deadline(ms);
        while (!m_shown.contains(text) && !deadline.hasExpired())
            readFor(100);
        return m_shown.contains(text);
    }
    void type(const QByteArray& keys) const
    {
        [[maybe_unused]] const ssize_t written = ::write(m_master, keys.constData(), keys.size());
    }
    // Its wait status once it ended within `ms` (reading what it shows meanwhile); -1 if not.
    int waitForEnd(int ms = 60000)
    {
        QDeadlineTimer deadline(ms);
        int status = 0;
        while (!deadline.hasExpired()) {
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                return status;
            }
            readFor(100);
        }
        return -1;
    }

private:
    void readFor(int ms)
    {
        pollfd ready{m_master, POLLIN, 0};
        if (::poll(&ready, 1, ms) > 0) {
            char chunk[512];
            const ssize_t got = ::read(m_master, chunk, sizeof chunk);
            if (got > 0)
                m_shown.append(chunk, got);
        }
    }

    int m_master = -1;
    int m_terminal = -1;
    pid_t m_pid = -1;
    bool m_ended = false;
    QByteArray m_shown;
};
