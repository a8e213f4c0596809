#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QFileSystemWatcher;

// Tells when something else may have changed the to-do file: an editor writing it in place,
// a file-sync tool renaming its copy over it. Idle costs nothing: the kernel reports changes
// and a short timer lets a writer finish. The watch is made anew after each of this app's
// own writes (rearm), which drops the events those caused.
class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(const QString& file, QObject* parent = nullptr);
    ~FileWatch() override;

    // Watches the file and its folder from now on.
    void rearm();
    // Hears nothing until the next rearm, not even what came before.
    void pause();

signals:
    void changed();

private:
    QString m_file;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_settle;
};
