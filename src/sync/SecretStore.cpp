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

} // namespace

SecretStore::SecretStore(const QString& key)
    : m_key(key)
{
}

QString SecretStore::keyFor(const QString& dataDir, const QString& server, const QString& user)
{
    return QStringLiteral("%1 %2 %3").arg(QDir(dataDir).absolutePath(), server, user);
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
    if (job.error() == QKeychain::NoError)
        return {};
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
    QKeychain::DeletePasswordJob job(service);
    job.setKey(m_key);
    runToEnd(job);
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}
