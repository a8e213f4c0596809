#include "sync/SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

const QString service = QStringLiteral("ramong-sync");

// Whether the session offers a Secret Service at all: without one, QtKeychain's answer
// ("no backend", a D-Bus error) says little a person could act on.
bool secretServiceOffered()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    if (bus.interface()->isServiceRegistered(name))
        return true;
    const QDBusReply<QStringList> activatable =
        bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(name);
}

const QString noService = QStringLiteral(
    "이 데스크톱에 비밀번호를 보관할 곳(Secret Service)이 없어서 아무것도 저장하지 않았어요");

// Runs a job to its end: the jobs answer through the event loop.
void runToEnd(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

bool removeKey(const QString& key)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(key);
    runToEnd(job);
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

} // namespace

SecretStore::SecretStore(const QString& dataDir, const QString& server, const QString& user)
{
    const QString absolute = QDir(dataDir).absolutePath();
    const QString canonical = QDir(dataDir).canonicalPath();
    auto key = [&](const QString& path) {
        return QStringLiteral("%1 %2 %3").arg(path, server, user);
    };
    m_key = key(canonical.isEmpty() ? absolute : canonical);
    m_earlierKey = key(absolute);
}

QString SecretStore::unavailable()
{
    return secretServiceOffered() ? QString() : noService;
}

QString SecretStore::store(const QString& password) const
{
    if (!secretServiceOffered())
        return noService;
    QKeychain::WritePasswordJob job(service);
    job.setKey(m_key);
    job.setTextData(password);
    runToEnd(job);
    if (job.error() == QKeychain::NoError) {
        // A password stored under the earlier key is not left behind beside it.
        if (m_earlierKey != m_key)
            removeKey(m_earlierKey);
        return {};
    }
    if (job.error() == QKeychain::NoBackendAvailable)
        return noService;
    if (job.error() == QKeychain::AccessDeniedByUser || job.error() == QKeychain::AccessDenied)
        return QStringLiteral("비밀번호 보관함이 저장을 허락하지 않았어요");
    return QStringLiteral("비밀번호를 보관함에 저장하지 못했어요 (%1)").arg(job.errorString());
}

SecretStore::Read SecretStore::read() const
{
    if (!secretServiceOffered())
        return {std::nullopt, QStringLiteral("이 데스크톱에 비밀번호 보관함(Secret Service)이 "
                                             "없어서 비밀번호를 읽지 못했어요")};
    QKeychain::ReadPasswordJob job(service);
    job.setKey(m_key);
    runToEnd(job);
    if (job.error() == QKeychain::NoError)
        return {job.textData(), {}};
    // Stored by a version that keyed the folder by the path as given: found once there and
    // moved to the key, so the folder reached another way finds it from now on.
    if (job.error() == QKeychain::EntryNotFound && m_earlierKey != m_key) {
        QKeychain::ReadPasswordJob earlier(service);
        earlier.setKey(m_earlierKey);
        runToEnd(earlier);
        if (earlier.error() == QKeychain::NoError) {
            const QString password = earlier.textData();
            store(password);
            return {password, {}};
        }
    }
    if (job.error() == QKeychain::EntryNotFound)
        return {std::nullopt, QStringLiteral("보관함에 비밀번호가 없어요. 다시 연결해 주세요")};
    if (job.error() == QKeychain::AccessDeniedByUser || job.error() == QKeychain::AccessDenied)
        return {std::nullopt, QStringLiteral("비밀번호 보관함이 열리지 않았어요")};
    return {std::nullopt,
            QStringLiteral("비밀번호를 보관함에서 읽지 못했어요 (%1)").arg(job.errorString())};
}

bool SecretStore::remove() const
{
    if (!secretServiceOffered())
        return false;
    const bool gone = removeKey(m_key);
    return (m_earlierKey == m_key || removeKey(m_earlierKey)) && gone;
}
