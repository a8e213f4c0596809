#include "platform/linux/NetworkWatch.h"

#include "../support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

// A private bus daemon stands in for the system bus, a connection on it for NetworkManager,
// and another for some other program sending the same signal.
class TestNetworkWatch : public QObject {
    Q_OBJECT
    QProcess m_daemon;
    std::optional<QDBusConnection> m_manager;
    std::optional<QDBusConnection> m_stranger;

    static void sendState(QDBusConnection& from, uint state)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(u"/org/freedesktop/NetworkManager"_s,
                                       u"org.freedesktop.NetworkManager"_s, u"StateChanged"_s);
        signal << state;
        from.send(signal);
    }

private slots:
    void initTestCase()
    {
        const std::optional<QByteArray> bus = startPrivateBus(m_daemon);
        if (!bus)
            QSKIP("no dbus-daemon on this machine");
        QVERIFY(!bus->isEmpty());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", *bus);
        m_manager = QDBusConnection::connectToBus(QString::fromUtf8(*bus), u"manager"_s);
        m_stranger = QDBusConnection::connectToBus(QString::fromUtf8(*bus), u"stranger"_s);
        QVERIFY(m_manager->isConnected() && m_stranger->isConnected());
        QVERIFY(m_manager->registerService(u"org.freedesktop.NetworkManager"_s));
    }

    void cleanupTestCase()
    {
        m_manager.reset();
        m_stranger.reset();
        QDBusConnection::disconnectFromBus(u"manager"_s);
        QDBusConnection::disconnectFromBus(u"stranger"_s);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    void speaksOnceWhenTheInternetIsReachableAgain()
    {
        NetworkWatch watch;
        QSignalSpy back(&watch, &NetworkWatch::cameBack);
        // Heard once the match rule is in place; then down (20), then only the local network
        // (50): not back yet.
        QVERIFY(sendUntilHeard([this] { sendState(*m_manager, 70); }, back));
        sendState(*m_manager, 20);
        sendState(*m_manager, 50);
        QTest::qWait(300);
        back.clear();
        QTest::qWait(300);
        QCOMPARE(back.count(), 0);
        sendState(*m_manager, 70);
        QTRY_COMPARE(back.count(), 1);
        // Still connected: no news.
        sendState(*m_manager, 70);
        QTest::qWait(300);
        QCOMPARE(back.count(), 1);
        // Another program's signal of the same name is not NetworkManager's.
        sendState(*m_manager, 20);
        sendState(*m_stranger, 70);
        QTest::qWait(300);
        QCOMPARE(back.count(), 1);
        sendState(*m_manager, 70);
        QTRY_COMPARE(back.count(), 2);
    }
};

QTEST_GUILESS_MAIN(TestNetworkWatch)
#include "tst_NetworkWatch.moc"
