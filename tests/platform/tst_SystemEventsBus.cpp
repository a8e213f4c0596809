#include "platform/SystemEvents.h"

#include "../support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString login1Path = u"/org/freedesktop/login1"_s;
const QString timedatePath = u"/org/freedesktop/timedate1"_s;

} // namespace

// A private bus daemon stands in for the system bus, and a second connection on it stands in
// for logind and timedated, so the real signals travel the real way.
class TestSystemEventsBus : public QObject {
    Q_OBJECT
    QProcess m_daemon;
    std::optional<QDBusConnection> m_peer;
    QTemporaryDir m_etc;
    std::unique_ptr<SystemEvents> m_events;

    void prepareForSleep(bool start)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            login1Path, u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s);
        signal << start;
        m_peer->send(signal);
    }

    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            timedatePath, u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s);
        signal << interface << changed << invalidated;
        m_peer->send(signal);
    }

private slots:
    void initTestCase()
    {
        const std::optional<QByteArray> bus = startPrivateBus(m_daemon);
        if (!bus)
            QSKIP("no dbus-daemon on this machine");
        const QByteArray address = *bus;
        QVERIFY(!address.isEmpty());
        // Read when the system bus is first asked for, which is inside create() below.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        m_peer = QDBusConnection::connectToBus(QString::fromUtf8(address), u"services"_s);
        QVERIFY(m_peer->isConnected());
        QVERIFY(m_peer->registerService(u"org.freedesktop.login1"_s));
        QVERIFY(m_peer->registerService(u"org.freedesktop.timedate1"_s));
        m_events = SystemEvents::create({m_etc.path(), {}, true});
    }

    void cleanupTestCase()
    {
        m_events.reset();
        m_peer.reset();
        QDBusConnection::disconnectFromBus(u"services"_s);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    void wakeIsTheEndOfSleepOnly()
    {
        QSignalSpy woke(m_events.get(), &SystemEvents::woke);
        QVERIFY(sendUntilHeard([this] { prepareForSleep(false); }, woke));
        // Late copies of the repeated sends arrive before the count starts.
        QTest::qWait(200);
        woke.clear();

        prepareForSleep(true);
        // Fixed on purpose: no wake may follow the start of sleep.
        QTest::qWait(300);
        QCOMPARE(woke.count(), 0);
        prepareForSleep(false);
        QTRY_COMPARE(woke.count(), 1);
    }

    void timedatedZoneChange()
    {
        QSignalSpy changed(m_events.get(), &SystemEvents::timeZoneChanged);
        const QString timedate = u"org.freedesktop.timedate1"_s;
        QVERIFY(sendUntilHeard(
            [&] {
                propertiesChanged(timedate, {{u"Timezone"_s, u"Asia/Seoul"_s}}, {});
            },
            changed));
        // Late copies of the repeated sends arrive before the count starts.
        QTest::qWait(200);
        changed.clear();

        // Other properties, and the same property name on another interface, are not a zone.
        propertiesChanged(timedate, {{u"NTP"_s, true}}, {});
        propertiesChanged(u"org.example.Other"_s, {{u"Timezone"_s, u"UTC"_s}}, {});
        // Fixed on purpose: neither may be taken for a zone change.
        QTest::qWait(300);
        QCOMPARE(changed.count(), 0);
        propertiesChanged(timedate, {}, {u"Timezone"_s});
        QTRY_COMPARE(changed.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSystemEventsBus)
#include "tst_SystemEventsBus.moc"
