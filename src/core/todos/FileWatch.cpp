#include "core/todos/FileWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

// Long enough for a writer's truncate and write to land together, short enough to feel
// immediate.
constexpr int settleMs = 250;

} // namespace

FileWatch::FileWatch(const QString& file, QObject* parent)
    : QObject(parent)
    , m_file(file)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &FileWatch::changed);
}

FileWatch::~FileWatch() = default;

void FileWatch::rearm()
{
    m_watcher = std::make_unique<QFileSystemWatcher>();
    // The folder hears a file renamed over the to-do file, the file a write in place.
    m_watcher->addPath(QFileInfo(m_file).absolutePath());
    if (QFileInfo::exists(m_file))
        m_watcher->addPath(m_file);
    const auto settle = [this] { m_settle.start(); };
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, settle);
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, settle);
}

void FileWatch::pause()
{
    m_watcher.reset();
    m_settle.stop();
}
