#include "app/AppSync.h"

#include "core/autosync/SyncScheduler.h"
#include "core/todos/Store.h"
#include "platform/SystemEvents.h"
#include "platform/WallClockTimer.h"
#include "platform/linux/NetworkWatch.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <utility>

namespace {

// The helper keeps the account (never the password) in this file of the data folder: that it
// exists tells a start without sync, with no process, that there is nothing to do.
const QString accountFile = QStringLiteral("/sync-account.json");

std::optional<QDateTime> isoDate(const QJsonValue& value)
{
    const QDateTime at = QDateTime::fromString(value.toString(), Qt::ISODate);
    return at.isValid() ? std::optional(at.toUTC()) : std::nullopt;
}

} // namespace

AppSync::AppSync(ProcessLauncher& launcher, Store& store, SyncStatus& status,
                 const QString& program, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_status(status)
    , m_runner(launcher, program, store.dir())
{
    // Every change of the list asks for a run: one made here, or another program's merged
    // from the file. So does the helper's own write, merged while it runs; the one more run it
    // queues finds nothing to do (one request), and a change that really came from elsewhere
    // during the run is not left for the quarter hour.
    connect(&m_store, &Store::todosChanged, this, [this] {
        if (m_scheduler)
            m_scheduler->localChange();
    });
}

AppSync::~AppSync() = default;

bool AppSync::accountStored() const
{
    return QFile::exists(m_store.dir() + accountFile);
}

void AppSync::start()
{
    if (m_scheduler || !accountStored())
        return;
    // Connected from the command line while a choice was open here: that choice is void.
    m_choosing.reset();
    // Shown as connected at once; the helper fills in the rest.
    m_status.setConnected({});
    readStatus();
    schedule();
}

void AppSync::watch(SystemEvents* events)
{
    if (!events)
        return;
    connect(events, &SystemEvents::woke, this, [this] {
        if (m_scheduler)
            m_scheduler->woke();
    });
}

void AppSync::schedule()
{
    if (m_scheduler)
        return;
    m_scheduler = std::make_unique<SyncScheduler>([&store = m_store] { return store.now(); },
                                                  WallClockTimer::create());
    connect(m_scheduler.get(), &SyncScheduler::runRequested, this, &AppSync::runSync);
    m_network = std::make_unique<NetworkWatch>();
    connect(m_network.get(), &NetworkWatch::cameBack, this, &AppSync::networkBack);
    m_scheduler->start();
}

void AppSync::unschedule()
{
    m_network.reset();
    m_scheduler.reset();
}

void AppSync::connectAccount(const QString& url, const QString& user, const QString& password)
{
    if (m_status.connection() != SyncStatus::Connection::none)
        return;
    m_status.setConnecting();
    const quint64 round = ++m_round;
    m_runner.lists(url, user, password,
                   [self = QPointer<AppSync>(this), round, url, user,
                    password](const SyncRunner::Answer& answer) {
                       if (!self || round != self->m_round)
                           return;
                       if (!answer.ok()) {
                           self->m_status.setDisconnected(answer.result(), true);
                           return;
                       }
                       const QJsonObject found =
                           QJsonDocument::fromJson(answer.result().toUtf8()).object();
                       if (!found.value(u"lists").isArray()) {
                           self->m_status.setDisconnected(
                               QStringLiteral("동기화 도구가 알 수 없는 답을 했어요"), true);
                           return;
                       }
                       QList<SyncStatus::TaskList> lists;
                       for (const QJsonValue& list : found.value(u"lists").toArray())
                           lists.append({list[u"href"].toString(), list[u"name"].toString()});
                       if (lists.size() <= 1) {
                           self->connectTo(url, user, password,
                                           lists.isEmpty() ? QString() : lists.first().href);
                           return;
                       }
                       self->m_choosing = Login{url, user, password};
                       self->m_status.setChoosing(lists);
                   });
}

void AppSync::chooseList(const QString& href)
{
    if (m_status.connection() != SyncStatus::Connection::choosing || !m_choosing)
        return;
    const Login login = *std::exchange(m_choosing, std::nullopt);
    m_status.setConnecting();
    // An empty choice is a new list: the helper makes the app's own when the home has none of
    // that name, and the row offers it only then.
    connectTo(login.url, login.user, login.password,
              href.isEmpty() ? QStringLiteral("라몽") : href);
}

void AppSync::connectTo(const QString& url, const QString& user, const QString& password,
                        const QString& list)
{
    const quint64 round = ++m_round;
    m_runner.connectAccount(
        url, user, password, list,
        [self = QPointer<AppSync>(this), round, url, user](const SyncRunner::Answer& answer) {
            if (!self || round != self->m_round)
                return;
            if (!answer.ok()) {
                self->m_status.setDisconnected(answer.result(), true);
                return;
            }
            self->m_status.setConnected({url, user, QString()}, answer.result());
            self->readStatus();
            self->schedule();
        });
}

void AppSync::readStatus()
{
    const quint64 round = m_round;
    m_runner.status([self = QPointer<AppSync>(this), round](const SyncRunner::Answer& answer) {
        if (!self || round != self->m_round || !self->m_status.connected() || !answer.ran)
            return;
        const QJsonObject status =
            QJsonDocument::fromJson(answer.lines.join(u'\n').toUtf8()).object();
        if (status.isEmpty())
            return;
        if (!status.value(u"connected").toBool()) {
            self->forget(status.value(u"message").toString());
            return;
        }
        self->m_status.setConnected({status.value(u"server").toString(),
                                     status.value(u"user").toString(),
                                     status.value(u"list").toString()});
        if (!self->m_status.running()) {
            self->m_status.setLastSync(isoDate(status.value(u"lastSync")));
            if (status.contains(u"ok"))
                self->m_status.setProblem(
                    status.value(u"ok").toBool() ? QString() : status.value(u"message").toString());
        }
    });
}

void AppSync::syncNow()
{
    if (m_scheduler)
        m_scheduler->runNow();
}

void AppSync::popupOpened()
{
    if (m_scheduler)
        m_scheduler->popupOpened();
    else
        start(); // connected meanwhile from the command line (ramong --sync-setup)
}

void AppSync::networkBack()
{
    if (m_scheduler)
        m_scheduler->networkBack();
}

void AppSync::runSync()
{
    m_status.setRunning(true);
    // What the helper writes into the file is ours: merged without "another program changed it".
    m_store.setQuietOutsideChanges(true);
    m_runner.sync([self = QPointer<AppSync>(this)](const SyncRunner::Answer& answer) {
        if (self)
            self->synced(answer);
    });
}

void AppSync::synced(const SyncRunner::Answer& answer)
{
    // The helper's writes are in the list before its notices speak of them.
    m_store.takeOutsideChanges();
    m_store.setQuietOutsideChanges(false);
    m_status.setRunning(false);
    if (m_scheduler)
        m_scheduler->finished(answer.ok());
    if (!m_status.connected())
        return;
    showNotices(answer.notices());
    if (answer.ran && answer.exitCode == SyncRunner::noAccount) {
        forget(answer.result());
        return;
    }
    if (answer.ok()) {
        m_status.setLastSync(m_store.now());
        m_status.setProblem(QString());
    } else {
        m_status.setProblem(answer.result());
    }
}

void AppSync::showNotices(const QStringList& notices)
{
    // A blocked file's notice explains why nothing can be saved; it is not replaced.
    if (notices.isEmpty() || m_store.blocked())
        return;
    QStringList shown;
    if (const std::optional<QString> notice = m_store.fileNotice())
        shown.append(*notice);
    shown += notices;
    m_store.setFileNotice(shown.join(u'\n'));
}

void AppSync::disconnectAccount()
{
    if (m_status.connection() == SyncStatus::Connection::choosing) {
        m_choosing.reset();
        ++m_round;
        m_status.setDisconnected();
        return;
    }
    if (!m_status.connected())
        return;
    const quint64 round = ++m_round;
    unschedule();
    m_runner.disconnectAccount(
        [self = QPointer<AppSync>(this), round](const SyncRunner::Answer& answer) {
            if (!self || round != self->m_round)
                return;
            self->forget(answer.result());
        });
    // Off at once: the helper only has to forget the account.
    m_status.setDisconnected();
}

void AppSync::forget(const QString& message)
{
    unschedule();
    m_status.setDisconnected(message);
}
