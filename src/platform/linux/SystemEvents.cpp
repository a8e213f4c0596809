#include "platform/SystemEvents.h"

#include <QCryptographicHash>
#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QVariantMap>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <limits>
#include <sys/inotify.h>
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
        // The notifiers must let go of the descriptors before they are closed.
        delete m_clockNotifier;
        delete m_zoneNotifier;
        if (m_clockFd >= 0)
            close(m_clockFd);
        if (m_inotify >= 0)
            close(m_inotify);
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

    // Watches the zone files themselves, never their folder: /etc changes all day for other
    // reasons (lock files of user tools, package updates), and each change would wake the app.
    // A replaced link or file shows as an event on the old one; the folder is watched only
    // while the zone link is missing, to see it appear.
    void watchZone()
    {
        m_signature = zoneSignature();
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_inotify < 0)
            return;
        rewatch();
        m_zoneNotifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_zoneNotifier, &QSocketNotifier::activated, this, [this] { readZoneEvents(); });
    }

    // Each zone file as a link (a new link renamed over it) and as what it points to (tzdata
    // rewritten); the watches of files that went away are dropped.
    void rewatch()
    {
        constexpr uint32_t fileEvents = IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
        QList<int> watches;
        const auto add = [&](const QString& path, uint32_t mask) {
            const int wd = inotify_add_watch(m_inotify, QFile::encodeName(path).constData(), mask);
            if (wd >= 0)
                watches << wd;
            return wd >= 0;
        };
        bool linkMissing = false;
        for (qsizetype i = 0; i < m_zone.files.size(); ++i) {
            const QString& file = m_zone.files.at(i);
            const bool watched = add(file, fileEvents | IN_DONT_FOLLOW);
            if (watched && QFileInfo(file).isSymLink())
                add(file, fileEvents);
            linkMissing = linkMissing || (i == 0 && !watched);
        }
        m_folderWatch = -1;
        if (linkMissing && add(m_zone.folder, IN_CREATE | IN_MOVED_TO | IN_ONLYDIR))
            m_folderWatch = watches.last();
        for (int wd : std::as_const(m_watches)) {
            if (!watches.contains(wd))
                inotify_rm_watch(m_inotify, wd);
        }
        m_watches = watches;
    }

    void readZoneEvents()
    {
        alignas(inotify_event) char buffer[4096];
        bool relevant = false;
        for (;;) {
            const ssize_t n = read(m_inotify, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_IGNORED)
                    continue; // a watch this object dropped, or one whose file went away
                if (event->wd != m_folderWatch || isZoneFileName(event->name))
                    relevant = true;
            }
        }
        if (relevant)
            zoneMayHaveChanged();
    }

    // Only the names of the zone files count; anything else in the folder is not even read.
    bool isZoneFileName(const char* name) const
    {
        const QString text = QFile::decodeName(name);
        for (const QString& file : m_zone.files) {
            if (QFileInfo(file).fileName() == text)
                return true;
        }
        return false;
    }

    // The link targets and contents of the zone files: a rewritten file with the same zone, or a
    // link put back as it was, is no new zone.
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
    int m_inotify = -1;
    QSocketNotifier* m_zoneNotifier = nullptr;
    QList<int> m_watches;
    int m_folderWatch = -1;
    QByteArray m_signature;
};

} // namespace linux_events

std::unique_ptr<SystemEvents> SystemEvents::create()
{
    // The zone link and the Debian-style name file; the folder to see the link come back.
    return create({QStringLiteral("/etc"),
                   {QStringLiteral("/etc/localtime"), QStringLiteral("/etc/timezone")},
                   true});
}

std::unique_ptr<SystemEvents> SystemEvents::create(const ZoneSources& zone)
{
    return std::make_unique<linux_events::LinuxSystemEvents>(zone);
}

#include "SystemEvents.moc"
