#pragma once

#include <QString>
#include <QTemporaryDir>

// A home folder of the test's own: HOME, XDG_DATA_HOME (home/data) and XDG_CONFIG_HOME
// (home/config) point into it while it exists, so no test reads or writes the user's files.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_home;
    QByteArray m_dataHome;
    QByteArray m_configHome;
};
