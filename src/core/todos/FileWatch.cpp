#include "core/todos/FileWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

// Long enough for a writer's truncate and write to land together, short enough to feel
// immediate.
constexpr int settleMs = 250;

} // namespace

FileWatch::FileWatch(const QString& file, std::function<bool()> asLastSeen, QObject* parent)
    : QObject(parent)
    , m_file(file)
    , m_asLastSeen(std::move(asLastSeen))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &FileWatch::changed);
}

FileWatch::~FileWatch() = default;

void FileWatch::rearm()
{
    if (!m_watcher) {
        m_watcher = std::make_unique<QFileSystemWatcher>();
        connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, &FileWatch::heard);
        connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &FileWatch::heard);
    }
    watchAgain();
    m_paused = false;
}

void FileWatch::watchAgain()
{
    // The folder hears a file renamed over the to-do file, the file a write in place. A rename
    // over the file ends the watch of the file it replaced, a folder made anew that of the old.
    const QString folder = QFileInfo(m_file).absolutePath();
    if (!m_watcher->directories().contains(folder) && QFileInfo(folder).isDir())
        m_watcher->addPath(folder);
    if (!m_watcher->files().contains(m_file) && QFileInfo::exists(m_file))
        m_watcher->addPath(m_file);
}

void FileWatch::pause()
{
    m_paused = true;
    m_settle.stop();
}

void FileWatch::heard()
{
    watchAgain();
    if (m_paused || (m_asLastSeen && m_asLastSeen()))
        return;
    m_settle.start();
}
