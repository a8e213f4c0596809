#include "platform/WallClockTimer.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// A timerfd on the real-time clock, armed for an absolute moment: the kernel counts the time
// asleep, and a jump of the clock cancels the read, after which the same moment is re-armed.
class LinuxWallClockTimer final : public WallClockTimer {
public:
    LinuxWallClockTimer()
        : m_fd(timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK))
    {
        if (m_fd < 0)
            return;
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LinuxWallClockTimer::onReadable);
    }

    ~LinuxWallClockTimer() override
    {
        // The notifier must let go of the descriptor before it is closed.
        delete m_notifier;
        if (m_fd >= 0)
            close(m_fd);
    }

    void arm(const QDateTime& at) override
    {
        m_at = at;
        set(at);
    }

    void stop() override
    {
        m_at.reset();
        if (m_fd >= 0) {
            itimerspec off{};
            timerfd_settime(m_fd, 0, &off, nullptr);
        }
    }

    std::optional<QDateTime> armedFor() const override { return m_at; }

private:
    void set(const QDateTime& at)
    {
        if (m_fd < 0)
            return;
        const qint64 ms = at.toMSecsSinceEpoch();
        itimerspec moment{};
        moment.it_value.tv_sec = static_cast<time_t>(ms / 1000);
        moment.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
        // A zero value would disarm; any moment this early is past anyway.
        if (ms <= 0) {
            moment.it_value.tv_sec = 0;
            moment.it_value.tv_nsec = 1;
        }
        timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &moment, nullptr);
    }

    void onReadable()
    {
        std::uint64_t expirations = 0;
        if (read(m_fd, &expirations, sizeof expirations) == sizeof expirations) {
            m_at.reset();
            emit timeout();
            return;
        }
        // The clock was set: the kernel dropped the expiry, so arm the same moment anew.
        if (errno == ECANCELED && m_at)
            set(*m_at);
    }

    int m_fd;
    QSocketNotifier* m_notifier = nullptr;
    std::optional<QDateTime> m_at;
};

} // namespace

std::unique_ptr<WallClockTimer> WallClockTimer::create()
{
    return std::make_unique<LinuxWallClockTimer>();
}
