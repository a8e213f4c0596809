#include "RealApp.h"
#include "StandInPanel.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QSet<QString> appWindows(qint64 pid)
{
    const QString list = xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid),
                                  u"--name"_s, u"^라몽"_s});
    const QStringList ids = list.split(u'\n', Qt::SkipEmptyParts);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

} // namespace

// "라몽 종료" in the tray menu can be clicked by any client of the session bus, at any
// moment: with a connect link's question open it still quits, and it asks first, like every
// other way out, when changes could not be saved.
class TestTrayMenuQuit : public QObject {
    Q_OBJECT
    StandInPanel m_panel;
    QString m_address;

    // The id of the menu's quit item, as a panel reads the layout; -1 while the menu is empty.
    int quitItem(QDBusConnection& bus, const QString& service)
    {
        QDBusMessage layout = QDBusMessage::createMethodCall(
            service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"GetLayout"_s);
        layout << 0 << -1 << QStringList{u"label"_s};
        const QDBusMessage reply = bus.call(layout, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return -1;
        const auto root = qdbus_cast<DBusMenuLayoutItem>(reply.arguments().value(1));
        for (const DBusMenuLayoutItem& item : root.children)
            if (item.properties.value(u"label"_s) == u"라몽 종료"_s)
                return item.id;
        return -1;
    }

    // The menu is filled once the list is loaded; the icon is up before that.
    bool listLoaded(const QString& service)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, u"panel"_s);
        return quitItem(bus, service) >= 0;
    }

    // Clicks the menu's quit item as a panel would: the layout first, then the event.
    bool clickQuit(const QString& service)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, u"panel"_s);
        const int quitId = quitItem(bus, service);
        if (quitId < 0)
            return false;
        QDBusMessage event = QDBusMessage::createMethodCall(
            service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"Event"_s);
        event << quitId << u"clicked"_s << QVariant::fromValue(QDBusVariant(0)) << 0u;
        return bus.call(event, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") ||
            QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
            QSKIP("needs an X display (scripts/with-desktop.sh) and xdotool");
        if (const QString missing = m_panel.start(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        m_address = m_panel.address();
    }

    void quitWhileALinkAsks_data()
    {
        QTest::addColumn<bool>("saveFails");
        QTest::newRow("everything saved") << false;
        QTest::newRow("the save failing") << true;
    }

    void quitWhileALinkAsks()
    {
        QFETCH(bool, saveFails);
        RealApp app;
        app.environment().insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
        app.environment().insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        const QString tool = app.home() + u"/.local/bin/claude"_s;
        QVERIFY(QDir().mkpath(QFileInfo(tool).path()));
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho ok\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        // A reminder due in a moment: firing it clears its time, which is a save.
        const QString due = QDateTime::currentDateTimeUtc().addSecs(2).toString(Qt::ISODate);
        app.writeTodos(QJsonArray{QJsonObject{{u"id"_s, u"0E7A5E2C-1111-4111-8111-111111111111"_s},
                                              {u"text"_s, u"보고서 쓰기"_s},
                                              {u"createdAt"_s, u"2026-12-30T09:00:00Z"_s},
                                              {u"done"_s, false},
                                              {u"guideState"_s, u"none"_s},
                                              {u"remindAt"_s, due}}});
        QVERIFY(app.start());
        const QString service = m_panel.registeredItem();
        QVERIFY(!service.isEmpty());
        if (saveFails) {
            // A folder in the file's place once the list is read: the reminder's save fails.
            QTRY_VERIFY_WITH_TIMEOUT(listLoaded(service), 10000);
            QVERIFY(QFile::rename(app.todoFile(), app.todoFile() + u".moved"_s));
            QVERIFY(QDir().mkpath(app.todoFile() + u"/blocker"_s));
        }
        // The reminder window, then the link's question over it.
        QTRY_VERIFY_WITH_TIMEOUT(!appWindows(app.pid()).isEmpty(), 10000);
        const QSet<QString> beforeLink = appWindows(app.pid());
        QVERIFY(app.handOff({u"ramong://connect?provider=claude&path="_s + tool}));
        QTRY_VERIFY_WITH_TIMEOUT(appWindows(app.pid()).size() >= beforeLink.size() + 2, 10000);
        const QSet<QString> withQuestion = appWindows(app.pid());

        QVERIFY(clickQuit(service));
        if (saveFails) {
            // The guard asks over the question; "저장하지 않고 종료" is its other button.
            QSet<QString> guard;
            QTRY_VERIFY_WITH_TIMEOUT(!(guard = appWindows(app.pid()) - withQuestion).isEmpty(),
                                     10000);
            QVERIFY(app.isRunning());
            xdotool({u"windowactivate"_s, u"--sync"_s, *guard.cbegin()});
            // Active is not yet focused: the keys go where the input focus is.
            QTRY_COMPARE_WITH_TIMEOUT(xdotool({u"getwindowfocus"_s}), *guard.cbegin(), 5000);
            xdotool({u"key"_s, u"shift+Tab"_s});
            xdotool({u"key"_s, u"space"_s});
        }
        QTRY_VERIFY_WITH_TIMEOUT(!app.isRunning(), 10000);
    }
};

QTEST_GUILESS_MAIN(TestTrayMenuQuit)
#include "tst_TrayMenuQuit.moc"
