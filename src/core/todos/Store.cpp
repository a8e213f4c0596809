#include "core/todos/Store.h"

#include "core/AppInfo.h"
#include "core/time/Calendar.h"
#include "core/time/TimeList.h"
#include "core/todos/IsoDate.h"
#include "core/todos/SaveThread.h"
#include "core/todos/Settings.h"
#include "core/todos/TodoFileLock.h"
#include "platform/PrivateFolder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// A text setting as the user wrote it. QSettings reads an unquoted comma in a hand-edited INI
// value as a list, whose toString() is empty: the daily times would silently stop, a tool
// path be lost.
QString textSetting(const QSettings& settings, QAnyStringView key, const QString& absent = {})
{
    const QVariant value = settings.value(key, absent);
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

Provider storedProvider(const QSettings& settings)
{
    return providerFromRaw(textSetting(settings, Settings::provider)).value_or(Provider::none);
}

std::optional<QString> storedProviderPath(const QSettings& settings)
{
    if (!settings.contains(Settings::providerPath))
        return std::nullopt;
    return textSetting(settings, Settings::providerPath);
}

// A local-time value keeps its wall-clock reading when the zone changes and so moves in time;
// the list holds instants. A date the file cannot write (invalid, or a year outside 0000-9999)
// would make every later save of the whole list fail, so it is no reminder at all.
std::optional<QDateTime> instant(const std::optional<QDateTime>& date)
{
    if (!date || !IsoDate::format(*date))
        return std::nullopt;
    return date->toUTC();
}

// The settings name the program that runs for every to-do: only the user may read them. Qt
// rewrites the file with the permissions it finds, so a private file stays private.
void keepSettingsPrivate(const QSettings& settings)
{
    const QString file = settings.fileName();
    if (file.isEmpty())
        return;
    // An existing folder is closed too: an older version made it open to all.
    PrivateFolder::prepare(QFileInfo(file).absolutePath());
    QFile created(file);
    if (!created.exists())
        created.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

Store::Store(QSettings* settings, const StoreParts& parts, QObject* parent)
    : Store(Folder{AppInfo::dataDir()}, settings, parts, parent)
{
}

Store::Store(const QString& base, QSettings* settings, const StoreParts& parts, QObject* parent)
    : Store(Folder{AppInfo::dataDirIn(base)}, settings, parts, parent)
{
}

Store::Store(Folder folder, QSettings* settings, const StoreParts& parts, QObject* parent)
    : QObject(parent)
    , m_clock(parts.clock ? parts.clock : systemClock())
    , m_dir(std::move(folder.path))
    , m_runtimeFolder(parts.runtimeFolder)
    , m_file(m_dir, parts.mover, m_clock)
    , m_settings(settings)
    , m_watch(m_file.path(), [this] { return m_file.asLastSeen(); })
    , m_background(parts.saveInBackground)
{
    // Often enough to take the lock soon after a holder's save, which takes milliseconds.
    m_lockRetry.setSingleShot(true);
    m_lockRetry.setInterval(20);
    connect(&m_lockRetry, &QTimer::timeout, this, &Store::startSave);

    // A failure here shows up in the file's own load and save results.
    PrivateFolder::prepare(m_dir);
    keepSettingsPrivate(*m_settings);
    m_timesText = TimeList::repair(
        textSetting(*m_settings, Settings::timesText, QString(Settings::defaultTimesText)));
    m_provider = storedProvider(*m_settings);
    m_providerPath = storedProviderPath(*m_settings);
    if (m_providerPath && parts.toolCheck && !parts.toolCheck(m_provider, *m_providerPath))
        m_providerPath.reset();
    m_webTarget = webTargetFromRaw(textSetting(*m_settings, Settings::webTarget));
    m_onboarded = m_settings->value(Settings::onboarded, false).toBool();

    if (parts.readOnly)
        m_file.openReadOnly();
    TodoFile::LoadResult loaded = m_file.load();
    m_todos = std::move(loaded.todos);
    m_fileNotice = std::move(loaded.notice);
    m_saveFailed = m_file.writeFailed();
    m_saveProblem = m_file.saveProblem();
    // A list the load could not write is not in the file yet.
    if (m_saveFailed)
        m_unsaved = TodoMerge::changesAgainst(m_todos, {});
    if (!m_file.blocked()) {
        connect(&m_watch, &FileWatch::changed, this, &Store::takeOutsideChanges);
        m_watch.rearm();
    }
}

Store::~Store()
{
    // Nobody listens any more; what is due still reaches the disk.
    blockSignals(true);
    finishSaves();
}

void Store::enqueuePending()
{
    if (m_file.blocked())
        return;
    for (const Todo& todo : std::as_const(m_todos)) {
        if (!todo.done && todo.guideState == GuideState::pending)
            enqueueGuide(todo.id);
    }
}

void Store::setTodos(const QList<Todo>& todos)
{
    const bool changed = todos != m_todos;
    if (changed) {
        const TodoMerge::Changes changes = TodoMerge::changesAgainst(todos, m_todos);
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            noteChange(it.key(), it.value());
    }
    m_todos = todos;
    saveList(changed);
}

void Store::setFileNotice(const std::optional<QString>& notice)
{
    if (notice == m_fileNotice)
        return;
    m_fileNotice = notice;
    emit fileNoticeChanged();
}

void Store::setProvider(Provider provider)
{
    setConnection(provider, m_providerPath);
}

void Store::setProviderPath(const std::optional<QString>& path)
{
    setConnection(m_provider, path);
}

void Store::setConnection(Provider provider, const std::optional<QString>& path)
{
    const bool providerChanges = provider != m_provider;
    const bool pathChanges = path != m_providerPath;
    if (!providerChanges && !pathChanges)
        return;
    m_provider = provider;
    m_providerPath = path;
    if (providerChanges)
        m_settings->setValue(Settings::provider, rawValue(provider));
    if (pathChanges && path)
        m_settings->setValue(Settings::providerPath, *path);
    else if (pathChanges)
        m_settings->remove(Settings::providerPath);
    if (providerChanges)
        emit providerChanged();
    if (pathChanges)
        emit providerPathChanged();
    emit connectionChanged();
}

QString Store::lastFiredSlot() const
{
    return textSetting(*m_settings, Settings::lastFiredSlot);
}

void Store::setLastFiredSlot(const QString& slot)
{
    m_settings->setValue(Settings::lastFiredSlot, slot);
}

bool Store::autoLaunchDefaulted() const
{
    return m_settings->value(Settings::autoLaunchDefaulted, false).toBool();
}

void Store::setAutoLaunchDefaulted(bool tried)
{
    m_settings->setValue(Settings::autoLaunchDefaulted, tried);
}

void Store::setWebTarget(WebTarget target)
{
    if (target == m_webTarget)
        return;
    m_webTarget = target;
    m_settings->setValue(Settings::webTarget, rawValue(target));
    emit webTargetChanged();
}

void Store::setOnboarded(bool onboarded)
{
    if (onboarded == m_onboarded)
        return;
    m_onboarded = onboarded;
    m_settings->setValue(Settings::onboarded, onboarded);
    emit onboardedChanged();
}

void Store::setTimesText(const QString& text)
{
    if (text == m_timesText)
        return;
    m_timesText = text;
    m_settings->setValue(Settings::timesText, text);
    emit timesTextChanged();
}

QList<Todo> Store::openTodos() const
{
    QList<Todo> result;
    std::copy_if(m_todos.cbegin(), m_todos.cend(), std::back_inserter(result),
                 [](const Todo& t) { return !t.done; });
    return result;
}

QList<Todo> Store::doneTodos() const
{
    QList<Todo> result;
    std::copy_if(m_todos.cbegin(), m_todos.cend(), std::back_inserter(result),
                 [](const Todo& t) { return t.done; });
    return result;
}

QList<Todo> Store::activeTodos() const
{
    QList<Todo> result;
    std::copy_if(m_todos.cbegin(), m_todos.cend(), std::back_inserter(result),
                 [](const Todo& t) { return !t.done && !t.remindAt; });
    return result;
}

QList<Todo> Store::scheduledTodos() const
{
    QList<Todo> result;
    std::copy_if(m_todos.cbegin(), m_todos.cend(), std::back_inserter(result),
                 [](const Todo& t) { return !t.done && t.remindAt; });
    std::stable_sort(result.begin(), result.end(),
                     [](const Todo& a, const Todo& b) { return *a.remindAt < *b.remindAt; });
    return result;
}

bool Store::usesCLI() const
{
    return isCli(m_provider) && m_providerPath.has_value();
}

void Store::save()
{
    while (m_saving)
        takeSaved(true);
    m_lockRetry.stop();
    m_lockWait.invalidate();
    m_saveAgain = false;
    // From the last read of the file to the rename, no other process writes it. While another
    // one holds it the changes stay unsaved; its rename wakes the watch, which saves them.
    TodoFileLock lock(m_dir);
    if (m_file.blocked() || lock.lock())
        saveLocked(std::nullopt);
    else
        saveLocked(lock.heldMessage());
}

void Store::finishSaves()
{
    while (m_saving)
        takeSaved(true);
    if (m_lockRetry.isActive())
        save();
}

void Store::saveLocked(const std::optional<QString>& heldBy)
{
    if (!m_file.blocked())
        m_file.setLockedOut(heldBy);
    if (mergeOutsideChanges(true))
        emit todosChanged();
    if (m_file.save(m_todos))
        m_unsaved.clear();
    m_file.setLockedOut(std::nullopt);
    if (!m_file.blocked())
        m_watch.rearm();
    setSaveFailed(m_file.writeFailed());
    sendGuides(std::exchange(m_guidesWaiting, {}));
}

void Store::requestSave()
{
    if (m_saving)
        m_saveAgain = true;
    else if (!m_lockRetry.isActive())
        startSave();
}

void Store::startSave()
{
    std::optional<TodoFile::Write> job = m_file.prepareSave(m_todos);
    if (!job) {
        saveLocked(std::nullopt); // blocked: says so
        return;
    }
    // The lock and the look at the file are the thread's: making the lock file waits for the
    // disk too.
    startWrite(std::move(*job), nullptr);
}

void Store::startSaveAfterMerge()
{
    // From the read of their file to our rename, the lock is held.
    auto lock = std::make_unique<TodoFileLock>(m_dir);
    if (!lock->lock(0)) {
        waitForLock(lock->heldMessage());
        return;
    }
    m_lockWait.invalidate();
    if (mergeOutsideChanges(true))
        emit todosChanged();
    std::optional<TodoFile::Write> job = m_file.prepareSave(m_todos);
    if (!job) {
        saveLocked(std::nullopt); // a damaged file that could not be set aside
        return;
    }
    startWrite(std::move(*job), std::move(lock));
}

void Store::waitForLock(const QString& heldBy)
{
    if (!m_lockWait.isValid())
        m_lockWait.start();
    if (m_lockWait.elapsed() < TodoFileLock::waitMs) {
        m_lockRetry.start();
        return;
    }
    // Held all along, as long as a save would have waited: it fails the same way.
    m_lockWait.invalidate();
    saveLocked(heldBy);
}

void Store::startWrite(TodoFile::Write job, std::unique_ptr<TodoFileLock> lock)
{
    // The watch would hear this save's own rename and the lock going; it is made anew when the
    // save is done.
    m_watch.pause();
    m_inFlight = std::exchange(m_unsaved, {});
    m_guidesInFlight = std::exchange(m_guidesWaiting, {});
    m_saving = true;
    if (!m_thread)
        m_thread = std::make_unique<SaveThread>(
            [this] { QMetaObject::invokeMethod(this, [this] { takeSaved(false); }); });
    m_thread->start(std::move(job), std::move(lock));
}

void Store::takeSaved(bool wait)
{
    // A late word of a save that save() or finishSaves took already, maybe with the next one
    // under way.
    if (!m_saving || (!wait && m_thread->busy()))
        return;
    const std::optional<SaveThread::Outcome> outcome = m_thread->take();
    m_saving = false;
    const bool tried = outcome && !outcome->heldBy && !outcome->changedOutside;
    if (!tried || !m_file.finishSave(outcome->written)) {
        // The file still holds what it held before this save: the changes it carried are
        // unsaved again, each against that older state.
        for (auto it = m_inFlight.cbegin(); it != m_inFlight.cend(); ++it)
            m_unsaved.insert(it.key(), it.value());
    }
    m_inFlight.clear();
    m_watch.rearm();
    if (!tried) {
        // Nothing was written: the same save again, once the lock is free or their file merged.
        m_guidesWaiting = m_guidesInFlight + m_guidesWaiting;
        m_guidesInFlight.clear();
        m_saveAgain = false;
        if (outcome && outcome->heldBy)
            waitForLock(*outcome->heldBy);
        else
            startSaveAfterMerge();
        return;
    }
    m_lockWait.invalidate();
    setSaveFailed(m_file.writeFailed());
    sendGuides(std::exchange(m_guidesInFlight, {}));
    if (std::exchange(m_saveAgain, false)) {
        startSave();
        return;
    }
    // The watch was off while the save ran: another program's write since the rename is
    // merged now, and saved with ours if a failed save left any.
    if (mergeOutsideChanges(false)) {
        if (!m_unsaved.isEmpty())
            requestSave();
        emit todosChanged();
    }
}

void Store::sendGuides(QList<QUuid> ids)
{
    for (const QUuid& id : std::as_const(ids))
        emit guideRequested(id);
}

QStringList Store::rescueFolders() const
{
    const QString settingsFile = m_settings->fileName();
    return {settingsFile.isEmpty() ? QString() : QFileInfo(settingsFile).absolutePath(),
            m_runtimeFolder};
}

std::optional<QString> Store::writeRescueCopy() const
{
    return m_file.writeRescue(m_todos, rescueFolders());
}

QStringList Store::rescueCopies() const
{
    return TodoFile::rescueCopies(rescueFolders());
}

bool Store::takeRescueCopy(const QString& path)
{
    const std::optional<QList<Todo>> rescued = TodoFile::readTodos(path);
    if (!rescued)
        return false;
    const TodoMerge::Result merged =
        TodoMerge::merge(*rescued, TodoMerge::changesAgainst(*rescued, m_todos), m_todos, true);
    setTodos(merged.todos);
    finishSaves();
    if (!m_saveFailed && !m_file.blocked())
        QFile::remove(path);
    return true;
}

void Store::takeOutsideChanges()
{
    if (m_saving)
        return; // looked at when the save is done
    const bool changed = mergeOutsideChanges(false);
    // Changes a failed save left behind go into the file with theirs.
    if (!m_unsaved.isEmpty() && !m_file.blocked() && m_background)
        requestSave();
    else if (!m_unsaved.isEmpty() && !m_file.blocked())
        save();
    else if (!m_file.blocked())
        m_watch.rearm();
    if (changed)
        emit todosChanged();
}

bool Store::mergeOutsideChanges(bool beforeSave)
{
    const std::optional<TodoFile::OutsideChange> outside = m_file.readIfChanged(beforeSave);
    if (!outside) {
        if (m_file.blocked() && m_file.blockedNotice())
            setFileNotice(m_file.blockedNotice());
        return false;
    }
    const TodoMerge::Result merged =
        TodoMerge::merge(m_todos, m_unsaved, outside->todos, outside->complete);
    QString notice = QStringLiteral("다른 곳에서 할 일 파일을 바꿔서 그 내용을 목록에 합쳤어요.");
    if (merged.keptTwice > 0)
        notice += QStringLiteral(" 양쪽에서 고친 할 일 %1개는 두 내용을 모두 남겨 뒀어요.")
                      .arg(merged.keptTwice);
    if (!outside->complete)
        notice += QStringLiteral(" 읽지 못한 부분이 있는 파일은 %1에 남겨 뒀어요.")
                      .arg(outside->brokenName);
    // Against the file as it is now: what is still ours alone to write.
    m_unsaved = outside->complete ? TodoMerge::changesAgainst(merged.todos, outside->todos)
                                  : TodoMerge::changesAgainst(merged.todos, {});
    const bool changed = merged.todos != m_todos;
    m_todos = merged.todos;
    // Two versions kept, or a damaged file moved aside, are news even from our own helper.
    if (!m_quietOutside || merged.keptTwice > 0 || !outside->complete)
        setFileNotice(notice);
    return changed;
}

void Store::add(const QString& text, bool withAI, const std::optional<QDateTime>& remindAt,
                const std::optional<QString>& repeat)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    Todo todo;
    todo.id = QUuid::createUuid();
    todo.text = trimmed;
    todo.createdAt = now();
    todo.remindAt = instant(remindAt);
    if (todo.remindAt)
        todo.repeat = repeat;
    const bool wantsGuide = withAI && usesCLI();
    if (wantsGuide)
        todo.guideState = GuideState::pending;
    noteChange(todo.id, std::nullopt);
    m_todos.prepend(todo);
    saveList(true);
    if (wantsGuide)
        enqueueGuide(todo.id);
}

void Store::toggle(const QUuid& id)
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    noteChange(m_todos.at(i).id, m_todos.at(i));
    Todo& todo = m_todos[i];
    // Done early (before the occurrence) skips that occurrence too.
    const QDateTime after = todo.remindAt ? std::max(now(), *todo.remindAt) : now();
    if (const auto next = todo.done ? std::nullopt : Calendar::nextOccurrence(todo, after)) {
        todo.remindAt = instant(next);
        saveList(true);
        return;
    }
    todo.done = !todo.done;
    todo.doneAt = todo.done ? std::optional(now()) : std::nullopt;
    todo.remindAt.reset();
    saveList(true);
}

void Store::edit(const QUuid& id, const QString& text, const std::optional<QDateTime>& remindAt)
{
    const qsizetype i = indexOf(id);
    if (i >= 0)
        edit(id, text, remindAt, m_todos.at(i).repeat);
}

void Store::edit(const QUuid& id, const QString& text, const std::optional<QDateTime>& remindAt,
                 const std::optional<QString>& repeat)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    const qsizetype i = indexOf(id);
    if (i < 0)
        return;
    const Todo before = m_todos.at(i);
    Todo& todo = m_todos[i];
    if (trimmed != todo.text) {
        // A guide answers the old text, so it goes with it.
        todo.text = trimmed;
        todo.guide.reset();
        todo.guideState = GuideState::none;
    }
    todo.remindAt = todo.done ? std::nullopt : instant(remindAt);
    todo.repeat = todo.remindAt ? repeat : std::nullopt;
    if (todo != before)
        noteChange(before.id, before);
    saveList(todo != before);
}

void Store::setRepeat(const QUuid& id, const std::optional<QString>& repeat)
{
    const qsizetype i = indexOf(id);
    if (i < 0 || m_todos.at(i).repeat == repeat)
        return;
    noteChange(m_todos.at(i).id, m_todos.at(i));
    m_todos[i].repeat = repeat;
    saveList(true);
}

void Store::remove(const QUuid& id)
{
    const auto removed = m_todos.removeIf([this, &id](const Todo& t) {
        if (t.id != id)
            return false;
        noteChange(t.id, t);
        return true;
    });
    saveList(removed > 0);
}

void Store::clearDone()
{
    const auto removed = m_todos.removeIf([this](const Todo& t) {
        if (!t.done)
            return false;
        noteChange(t.id, t);
        return true;
    });
    saveList(removed > 0);
}

void Store::regenerate(const QUuid& id)
{
    if (!usesCLI())
        return;
    const qsizetype i = indexOf(id);
    if (i >= 0) {
        noteChange(id, m_todos.at(i));
        Todo& todo = m_todos[i];
        todo.guideState = GuideState::pending;
        todo.guide.reset();
        saveList(true);
    }
    enqueueGuide(id);
}

void Store::schedule(const QSet<QUuid>& ids, const std::optional<QDateTime>& at)
{
    if (ids.isEmpty())
        return;
    const std::optional<QDateTime> when = instant(at);
    // Only remindAt (and, with it cleared, the repeat) is touched, so comparing them is the
    // same as comparing whole lists, and changing the list in place spares a copy of it.
    const auto changes = [&](const Todo& t) {
        return !t.done && (t.remindAt != when || (!when && t.repeat)) && ids.contains(t.id);
    };
    if (std::none_of(m_todos.cbegin(), m_todos.cend(), changes))
        return;
    for (Todo& todo : m_todos) {
        if (changes(todo)) {
            noteChange(todo.id, todo);
            todo.remindAt = when;
            if (!when)
                todo.repeat.reset(); // a repeat lives on its reminder
        }
    }
    saveList(true);
}

bool Store::setTimes(const QString& text)
{
    const std::optional<QList<TimeList::Time>> times = TimeList::parse(text);
    if (!times)
        return false;
    const QString formatted = TimeList::format(*times);
    if (formatted == m_timesText)
        return true;
    setTimesText(formatted);
    return true;
}

std::optional<Todo> Store::todo(const QUuid& id) const
{
    const qsizetype i = indexOf(id);
    if (i < 0)
        return std::nullopt;
    return m_todos.at(i);
}

void Store::replaceTodo(const Todo& todo)
{
    const qsizetype i = indexOf(todo.id);
    if (i < 0)
        return;
    const bool changed = m_todos.at(i) != todo;
    if (changed)
        noteChange(todo.id, m_todos.at(i));
    m_todos[i] = todo;
    saveList(changed);
}

void Store::setSaveFailed(bool failed)
{
    const std::optional<QString> problem = failed ? m_file.saveProblem() : std::nullopt;
    if (failed == m_saveFailed && problem == m_saveProblem)
        return;
    m_saveFailed = failed;
    m_saveProblem = problem;
    emit saveFailedChanged();
}

void Store::saveList(bool changed)
{
    if (m_background)
        requestSave();
    else
        save();
    if (changed)
        emit todosChanged();
}

void Store::noteChange(const QUuid& id, const std::optional<Todo>& before)
{
    if (!m_unsaved.contains(id))
        m_unsaved.insert(id, before);
}

void Store::enqueueGuide(const QUuid& id)
{
    // Once the to-do is on disk, or its save has failed.
    if (m_saving && m_inFlight.contains(id))
        m_guidesInFlight.append(id);
    else if ((m_saving || m_lockRetry.isActive()) && m_unsaved.contains(id))
        m_guidesWaiting.append(id);
    else
        emit guideRequested(id);
}

qsizetype Store::indexOf(const QUuid& id) const
{
    const auto it =
        std::find_if(m_todos.cbegin(), m_todos.cend(), [&id](const Todo& t) { return t.id == id; });
    return it == m_todos.cend() ? -1 : it - m_todos.cbegin();
}

std::optional<QDateTime> Store::nextReminder(const QDateTime& after) const
{
    return Calendar::nextDue(m_todos,
                             TimeList::parse(m_timesText).value_or(QList<TimeList::Time>()), after,
                             Calendar::Slots::whileActive);
}
