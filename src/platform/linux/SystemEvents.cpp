#include "platform/SystemEvents.h"

#include <QCryptographicHash>
#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QVariantMap>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>

namespace linux_events {

// Hand-written D-Bus proxies: a Qt signal of the same name and signature as the bus signal
// is relayed by QDBusAbstractInterface, so it can be connected like any other signal.
class Login1Manager : public QDBusAbstractInterface {
    Q_OBJECT
public:
    Login1Manager(const QDBusConnection& bus, QObject* parent)
        : QDBusAbstractInterface(QStringLiteral("org.freedesktop.login1"),
                                 QStringLiteral("/org/freedesktop/login1"),
                                 "org.freedesktop.login1.Manager", bus, parent)
    {
    }

signals:
    void PrepareForSleep(bool start);
};

class TimedateProperties : public QDBusAbstractInterface {
    Q_OBJECT
public:
    TimedateProperties(const QDBusConnection& bus, QObject* parent)
        : QDBusAbstractInterface(QStringLiteral("org.freedesktop.timedate1"),
                                 QStringLiteral("/org/freedesktop/timedate1"),
                                 "org.freedesktop.DBus.Properties", bus, parent)
    {
    }

signals:
    void PropertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);
};

class LinuxSystemEvents final : public SystemEvents {
public:
    explicit LinuxSystemEvents(const ZoneSources& zone)
        : m_zone(zone)
        , m_clockFd(timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK))
    {
        watchClock();
        watchZone();
        if (zone.systemBus)
            watchBus();
    }

    ~LinuxSystemEvents() override
    {
        // The notifier must let go of the descriptor before it is closed.
        delete m_clockNotifier;
        if (m_clockFd >= 0)
            close(m_clockFd);
    }

private:
    // A cancel-on-set timer that never expires: its read fails with ECANCELED whenever the
    // real-time clock is set, whether or not a reminder timer is armed.
    void watchClock()
    {
        if (m_clockFd < 0 || !armClock())
            return;
        m_clockNotifier = new QSocketNotifier(m_clockFd, QSocketNotifier::Read, this);
        connect(m_clockNotifier, &QSocketNotifier::activated, this, [this] {
            std::uint64_t expirations = 0;
            if (read(m_clockFd, &expirations, sizeof expirations) < 0 && errno == ECANCELED) {
                armClock();
                emit clockChanged();
            }
        });
    }

    bool armClock()
    {
        itimerspec never{};
        never.it_value.tv_sec = std::numeric_limits<time_t>::max();
        constexpr int flags = TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET;
        if (timerfd_settime(m_clockFd, flags, &never, nullptr) == 0)
            return true;
        // Some kernels refuse the largest value; 2038 is still far enough.
        never.it_value.tv_sec = std::numeric_limits<std::int32_t>::max();
        return timerfd_settime(m_clockFd, flags, &never, nullptr) == 0;
    }

    void watchZone()
    {
        m_signature = zoneSignature();
        m_watcher = new QFileSystemWatcher(this);
        rewatch();
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
                [this] { zoneMayHaveChanged(); });
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this,
                [this] { zoneMayHaveChanged(); });
    }

    // A replaced file drops out of the watcher; watch the new one again.
    void rewatch()
    {
        QStringList paths;
        if (QFileInfo(m_zone.folder).isDir())
            paths << m_zone.folder;
        for (const QString& file : m_zone.files) {
            if (QFileInfo::exists(file))
                paths << file;
        }
        const QStringList watched = m_watcher->files() + m_watcher->directories();
        for (const QString& path : paths) {
            if (!watched.contains(path))
                m_watcher->addPath(path);
        }
    }

    // The link targets and contents of the zone files: the folder also changes for
    // unrelated files, which must not count as a new zone.
    QByteArray zoneSignature() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString& path : m_zone.files) {
            hash.addData(QFile::encodeName(QFileInfo(path).symLinkTarget()));
            hash.addData("\n");
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                hash.addData(file.readAll());
            hash.addData("\n");
        }
        return hash.result();
    }

    void zoneMayHaveChanged()
    {
        rewatch();
        const QByteArray signature = zoneSignature();
        if (signature == m_signature)
            return;
        m_signature = signature;
        zoneChanged();
    }

    void zoneChanged()
    {
        // The C library caches the zone until asked to read it again.
        tzset();
        emit timeZoneChanged();
    }

    void watchBus()
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return;
        auto* login = new Login1Manager(bus, this);
        connect(login, &Login1Manager::PrepareForSleep, this, [this](bool start) {
            if (!start)
                emit woke();
        });
        auto* timedate = new TimedateProperties(bus, this);
        connect(timedate, &TimedateProperties::PropertiesChanged, this,
                [this](const QString& interface, const QVariantMap& changed,
                       const QStringList& invalidated) {
                    const QString zone = QStringLiteral("Timezone");
                    if (interface != u"org.freedesktop.timedate1" ||
                        (!changed.contains(zone) && !invalidated.contains(zone)))
                        return;
                    // The watcher sees the same change; remember it so it is reported once.
                    m_signature = zoneSignature();
                    zoneChanged();
                });
    }

    ZoneSources m_zone;
    int m_clockFd;
    QSocketNotifier* m_clockNotifier = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    QByteArray m_signature;
};

} // namespace linux_events

std::unique_ptr<SystemEvents> SystemEvents::create(const ZoneSources& zone)
{
    return std::make_unique<linux_events::LinuxSystemEvents>(zone);
}

#include "SystemEvents.moc"
