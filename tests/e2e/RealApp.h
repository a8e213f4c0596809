#pragma once

#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>

// The real ramong binary as a person starts it on the desktop the test runs in: home, data,
// settings and runtime folders of its own, onboarding already done.
class RealApp {
public:
    RealApp();
    ~RealApp();
    RealApp(const RealApp&) = delete;
    RealApp& operator=(const RealApp&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString home() const { return m_dir.path(); }
    QString todoFile() const;
    // Variables for the app, changed before start().
    QProcessEnvironment& environment() { return m_environment; }
    void writeTodos(const QJsonArray& todos);

    bool start();
    // A later start with these arguments: it hands them to the running copy and exits 0.
    bool handOff(const QStringList& arguments);
    qint64 pid() const { return m_app.processId(); }
    bool isRunning() const { return m_app.state() == QProcess::Running; }
    QJsonArray todos() const;

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    QProcess m_app;
};
