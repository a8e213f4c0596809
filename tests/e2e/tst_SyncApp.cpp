// Sync through the real app: the real ramong-sync it starts, a real Radicale on the loopback,
// the throw-away desktop's Secret Service, and a second device nobody here wrote
// (python3-caldav). The account is connected with the helper, as `ramong --sync-setup` does.
#include "CalDavServer.h"
#include "RealApp.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

const QString user = u"carol"_s;
const QString password = u"e2e-비밀-word"_s;
const QString helper = QStringLiteral(RUK_BINARY_DIR "/src/sync/ramong-sync");

QString run(const QString& program, const QStringList& arguments, const QString& input = {},
            int* exitCode = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    process.write(input.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished();
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The texts of the to-dos the second device sees on the server.
QStringList onServer(const CalDavServer& server)
{
    QStringList texts;
    const QString out =
        run(u"/usr/bin/python3"_s, {QStringLiteral(RUK_SOURCE_DIR "/tests/sync/second_device.py"),
                                    server.url(), user, password, u"list"_s});
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
        texts.append(QJsonDocument::fromJson(line.toUtf8()).object().value(u"summary").toString());
    return texts;
}

QStringList texts(const QJsonArray& todos)
{
    QStringList result;
    for (const QJsonValue& todo : todos)
        result.append(todo.toObject().value(u"text").toString());
    return result;
}

QJsonObject newTodo(const QString& text)
{
    return {{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
            {u"text"_s, text},
            {u"createdAt"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
            {u"done"_s, false},
            {u"guideState"_s, u"none"_s}};
}

QJsonObject syncStatus(const RealApp& app)
{
    QFile file(app.home() + u"/data/Ruk/sync-status.json"_s);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

} // namespace

class TestSyncApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs the throw-away desktop (scripts/with-desktop.sh)");
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() ||
            !bus.interface()->isServiceRegistered(u"org.freedesktop.secrets"_s))
            QSKIP("needs a Secret Service on the session bus (scripts/with-desktop.sh)");
        if (!QFile::exists(u"/usr/bin/radicale"_s))
            QSKIP("needs radicale");
    }

    // Both ways, an outside writer, the server going away and coming back: the app runs the
    // helper on its own each time, and nothing made on either side is lost.
    void theRunningAppKeepsBothSidesTheSame()
    {
        CalDavServer server(u"radicale"_s, user, password);
        QVERIFY(server.start());
        RealApp app;
        const QString data = app.home() + u"/data/Ruk"_s;
        int status = -1;
        const QString connected =
            run(helper, {u"--data"_s, data, u"--connect"_s, server.url(), user}, password + u'\n',
                &status);
        QVERIFY2(status == 0, qPrintable(connected));
        run(u"/usr/bin/python3"_s,
            {QStringLiteral(RUK_SOURCE_DIR "/tests/sync/second_device.py"), server.url(), user,
             password, u"add"_s, QUuid::createUuid().toString(QUuid::WithoutBraces),
             u"폰에서 적은 일"_s});

        // The start finds the account and syncs at once.
        QVERIFY(app.start());
        QTRY_VERIFY_WITH_TIMEOUT(texts(app.todos()).contains(u"폰에서 적은 일"_s), 30000);

        // Another program changes the file: the app merges it and sends it within seconds.
        QJsonArray todos = app.todos();
        todos.append(newTodo(u"노트북에서 적은 일"_s));
        app.writeTodos(todos);
        QTRY_VERIFY_WITH_TIMEOUT(onServer(server).contains(u"노트북에서 적은 일"_s), 30000);

        // The server goes away: the to-do stays here and the failure is the helper's reason.
        server.stop();
        todos = app.todos();
        todos.append(newTodo(u"서버가 꺼진 동안"_s));
        app.writeTodos(todos);
        QTRY_VERIFY_WITH_TIMEOUT(syncStatus(app).value(u"ok"_s) == QJsonValue(false), 30000);
        QCOMPARE(syncStatus(app).value(u"message"_s).toString(), u"서버에 연결할 수 없어요"_s);
        QVERIFY(texts(app.todos()).contains(u"서버가 꺼진 동안"_s));

        // Back on its old port: opening the popup after a failure asks again at once.
        QVERIFY(server.start());
        QVERIFY(app.handOff({u"--show-popover"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(onServer(server).contains(u"서버가 꺼진 동안"_s), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(syncStatus(app).value(u"ok"_s) == QJsonValue(true), 30000);
        const QStringList there = onServer(server);
        QCOMPARE(there.count(u"폰에서 적은 일"_s), 1);
        QCOMPARE(there.count(u"노트북에서 적은 일"_s), 1);
        QCOMPARE(texts(app.todos()).size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestSyncApp)
#include "tst_SyncApp.moc"
