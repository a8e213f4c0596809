#include "RealApp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

const QString binary = QStringLiteral(RUK_APP_BINARY);

} // namespace

RealApp::RealApp()
    : m_environment(QProcessEnvironment::systemEnvironment())
{
    const QString home = m_dir.path();
    QDir().mkpath(home + u"/data/Ruk"_s);
    QDir().mkpath(home + u"/run"_s);
    QFile::setPermissions(home + u"/run"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // Without these the first start opens onboarding, registers a login item and may
        // catch up on a daily reminder time already past, each a window of its own.
        QSettings settings(home + u"/config/Ruk/Ruk.ini"_s, QSettings::IniFormat);
        settings.setValue(u"onboarded"_s, true);
        settings.setValue(u"autoLaunchDefaulted"_s, true);
        settings.setValue(u"timesText"_s, QString());
    }
    m_environment.insert(u"HOME"_s, home);
    m_environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
    m_environment.insert(u"XDG_DATA_HOME"_s, home + u"/data"_s);
    m_environment.insert(u"XDG_RUNTIME_DIR"_s, home + u"/run"_s);
    // CTest runs every test offscreen; the app must show on the test's desktop, and picks
    // its platform there as it does for a user.
    m_environment.remove(u"QT_QPA_PLATFORM"_s);
    m_app.setProcessChannelMode(QProcess::ForwardedChannels);
}

RealApp::~RealApp()
{
    if (m_app.state() == QProcess::NotRunning)
        return;
    m_app.terminate();
    if (!m_app.waitForFinished(5000)) {
        m_app.kill();
        m_app.waitForFinished(2000);
    }
}

QString RealApp::todoFile() const
{
    return m_dir.filePath(u"data/Ruk/todos.json"_s);
}

void RealApp::writeTodos(const QJsonArray& todos)
{
    QFile file(todoFile());
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(todos).toJson());
}

bool RealApp::start()
{
    m_app.setProcessEnvironment(m_environment);
    m_app.start(binary, {});
    if (!m_app.waitForStarted())
        return false;
    // Ready for a later start once its instance socket is there; until then a later start
    // would take over as the first copy.
    const QString socket = home() + u"/run/ramong/instance.sock"_s;
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(socket) && isRunning() && !deadline.hasExpired())
        m_app.waitForFinished(50);
    return QFileInfo::exists(socket) && isRunning();
}

bool RealApp::handOff(const QStringList& arguments)
{
    QProcess later;
    later.setProcessEnvironment(m_environment);
    later.setProcessChannelMode(QProcess::ForwardedChannels);
    later.start(binary, arguments);
    return later.waitForFinished(10000) && later.exitStatus() == QProcess::NormalExit &&
           later.exitCode() == 0;
}

QJsonArray RealApp::todos() const
{
    QFile file(todoFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();
}
