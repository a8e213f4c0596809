#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QFileSystemWatcher;

// Tells when something else may have changed the to-do file: an editor writing it in place,
// a file-sync tool renaming its copy over it. Idle costs nothing: the kernel reports changes
// and a short timer lets a writer finish. What this app's own writes cause is not told: the
// watch is off while one runs, and a report that finds the file as `asLastSeen` says is
// dropped at once. The one watcher lives as long as this object: closing an inotify instance
// waits for the kernel for milliseconds, too long to pay at every save.
class FileWatch : public QObject {
    Q_OBJECT
public:
    // `asLastSeen`: whether the file is as this app last read or wrote it.
    explicit FileWatch(const QString& file, std::function<bool()> asLastSeen,
                       QObject* parent = nullptr);
    ~FileWatch() override;

    // Watches the file and its folder from now on.
    void rearm();
    // Tells nothing until the next rearm, not even what came before.
    void pause();

signals:
    void changed();

private:
    void heard();
    void watchAgain();

    QString m_file;
    std::function<bool()> m_asLastSeen;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_settle;
    bool m_paused = true;
};
