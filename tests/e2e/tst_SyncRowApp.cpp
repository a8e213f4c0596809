// Connecting sync the way a person does, in the real app: the popup, the settings, the "동기화"
// row typed into and clicked with the pointer (each control found where the accessibility bus
// says it is), a server with two task lists to choose from (a real Radicale), the throw-away
// desktop's Secret Service, and a second device nobody here wrote (python3-caldav).
#include "CalDavServer.h"
#include "DesktopHarness.h"
#include "RealApp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;
using DesktopHarness::output;

namespace {

const QString python = u"/usr/bin/python3"_s;
const QString tree = QStringLiteral(RUK_SOURCE_DIR "/tests/e2e/atspi_tree.py");
const QString phoneScript = QStringLiteral(RUK_SOURCE_DIR "/tests/sync/lists_device.py");
const QString user = u"dana"_s;
const QString password = u"row-e2e-Pw7"_s;

bool toolsInstalled()
{
    return !QStandardPaths::findExecutable(u"xdotool"_s).isEmpty() &&
           !QStandardPaths::findExecutable(u"secret-tool"_s).isEmpty() &&
           QFile::exists(u"/usr/bin/radicale"_s) &&
           QFile::exists(u"/usr/libexec/at-spi-bus-launcher"_s) &&
           output(python, {u"-c"_s, u"import pyatspi, caldav"_s});
}

struct Place {
    QRect box;
    QString name;
};

// Where the app shows the control of that name (a name ending in "*": that begins so;
// "role=…": of that role), once it shows, waited for up to `ms`.
Place placeOf(const RealApp& app, const QString& name, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    do {
        if (const auto where =
                output(python, {tree, u"where"_s, QString::number(app.pid()), name})) {
            const QStringList parts = QString::fromUtf8(*where).trimmed().split(u' ');
            if (parts.size() >= 4)
                return {{parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()},
                        parts.mid(4).join(u' ')};
        }
        QTest::qWait(200);
    } while (!deadline.hasExpired());
    return {};
}

bool click(const RealApp& app, const QString& name)
{
    const QRect place = placeOf(app, name).box;
    if (place.isEmpty())
        return false;
    xdotool({u"mousemove"_s, u"--sync"_s, QString::number(place.center().x()),
             QString::number(place.center().y())});
    xdotool({u"click"_s, u"1"_s});
    return true;
}

bool typeInto(const RealApp& app, const QString& field, const QString& text)
{
    if (!click(app, field))
        return false;
    xdotool({u"type"_s, u"--delay"_s, u"30"_s, text});
    return true;
}

QStringList phone(const CalDavServer& server, const QStringList& command)
{
    const auto out =
        output(python, QStringList{phoneScript, server.url(), user, password} + command, 30000);
    return out ? QString::fromUtf8(*out).split(u'\n', Qt::SkipEmptyParts) : QStringList{u"?"_s};
}

QStringList texts(const RealApp& app)
{
    QStringList result;
    for (const QJsonValue& todo : app.todos())
        result.append(todo[u"text"_s].toString());
    return result;
}

QJsonObject accountOf(const RealApp& app)
{
    QFile file(app.dataDir() + u"/sync-account.json"_s);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

// Every file of the app's home and runtime folder that holds `secret`.
QStringList filesHolding(const RealApp& app, const QByteArray& secret)
{
    QStringList holding;
    for (const QString& root : {app.home(), app.runtimeDir()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
                holding.append(file.fileName());
        }
    }
    return holding;
}

} // namespace

class TestSyncRowApp : public QObject {
    Q_OBJECT
private slots:
    void connectingThroughTheSettingsRow()
    {
        if (!toolsInstalled())
            QSKIP("xdotool, secret-tool, radicale, at-spi2-core, python3-pyatspi or "
                  "python3-caldav is not installed (scripts/deps.sh)");
        if (!DesktopHarness::accessibilityBusRuns())
            RUK_RERUN_INSIDE(u"with-desktop.sh"_s, {u"--atspi"_s},
                             "the accessibility bus did not start");
        CalDavServer server(u"radicale"_s, user, password);
        QVERIFY(server.start());
        for (const auto& [id, name] :
             {std::pair{u"home"_s, u"집"_s}, std::pair{u"work"_s, u"일"_s}}) {
            phone(server, {u"make"_s, id, name, u"VTODO"_s});
            phone(server, {u"add"_s, id, QUuid::createUuid().toString(QUuid::WithoutBraces),
                           u"%1의 할 일"_s.arg(name)});
        }

        RealApp app;
        app.writeTodos({QJsonObject{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                    {u"text"_s, u"노트북의 할 일"_s},
                                    {u"createdAt"_s, u"2026-03-01T09:00:00Z"_s},
                                    {u"done"_s, false},
                                    {u"guideState"_s, u"none"_s}}});
        app.environment().insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        QVERIFY(app.start());
        QVERIFY(app.handOff({u"--show-popover"_s}));
        const QString popup = app.waitForWindow(u"^라몽$"_s, QSize(400, 560));
        QVERIFY(!popup.isEmpty());
        xdotool({u"windowactivate"_s, u"--sync"_s, popup});

        QVERIFY(click(app, u"설정"_s));
        QVERIFY(typeInto(app, u"서버 주소"_s, server.url()));
        QVERIFY(typeInto(app, u"사용자 이름"_s, user));
        QVERIFY(typeInto(app, u"비밀번호"_s, password));
        QVERIFY(click(app, u"연결"_s));

        // Two lists, offered in the server's order with the first one picked; the other one,
        // chosen from the box as a person does: open it, one down, Return.
        const Place box = placeOf(app, u"role=combo box"_s);
        QVERIFY2(box.name == u"일"_s || box.name == u"집"_s, qPrintable(box.name));
        const QString wanted = box.name == u"일"_s ? u"집"_s : u"일"_s;
        const QString wantedId = wanted == u"일"_s ? u"work"_s : u"home"_s;
        const QString otherId = wanted == u"일"_s ? u"home"_s : u"work"_s;
        const qsizetype windows = visibleWindows(app.pid(), {}).size();
        QVERIFY(click(app, u"role=combo box"_s));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWindows(app.pid(), {}).size() > windows, 10000);
        DesktopHarness::screenshot(u"sync-row-lists"_s);
        xdotool({u"key"_s, u"--delay"_s, u"150"_s, u"Down"_s, u"Return"_s});
        QTRY_COMPARE_WITH_TIMEOUT(placeOf(app, u"role=combo box"_s).name, wanted, 10000);
        QVERIFY(click(app, u"이 목록과 연결"_s));

        // The chosen list's name and a good sync in the row; the to-dos on both sides.
        const QString shown = u"‘%1’ 목록 · dana · 127.0.0.1:"_s.arg(wanted);
        QVERIFY2(!placeOf(app, shown + u'*', 60000).box.isEmpty(), "the chosen list is not shown");
        QVERIFY2(!placeOf(app, u"마지막 동기화 오늘*"_s, 60000).box.isEmpty(),
                 "no good sync shown");
        DesktopHarness::screenshot(u"sync-row-connected"_s);
        QVERIFY(accountOf(app).value(u"collection"_s).toString().endsWith(u'/' + wantedId + u'/'));
        QTRY_VERIFY_WITH_TIMEOUT(phone(server, {u"list"_s, wantedId}).contains(u"노트북의 할 일"_s),
                                 30000);
        QTRY_VERIFY_WITH_TIMEOUT(texts(app).contains(u"%1의 할 일"_s.arg(wanted)), 30000);
        // The other list is left as it was: nothing of ours in it, nothing of it here.
        QCOMPARE(phone(server, {u"list"_s, otherId}), QStringList{u"%1의 할 일"_s.arg(box.name)});
        QCOMPARE(texts(app).size(), 2);

        // The password is in the desktop's keyring, under the account's key, and in no file.
        const auto kept =
            output(u"secret-tool"_s,
                   {u"lookup"_s, u"server"_s, u"ramong-sync"_s, u"user"_s,
                    QDir(app.dataDir()).absolutePath() + u' ' + server.url() + u' ' + user});
        QVERIFY(kept);
        QCOMPARE(QString::fromUtf8(*kept).trimmed(), password);
        QCOMPARE(filesHolding(app, password.toUtf8()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSyncRowApp)
#include "tst_SyncRowApp.moc"
