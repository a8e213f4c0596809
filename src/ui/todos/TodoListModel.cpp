/*
 * Turns the store's to-dos into one flat list of rows and carries each change over in small steps,
 * so that a view keeps its place. A change in the store, in the reminder ids or in the done fold
 * goes through refresh(): build() lists the wanted rows, the keyed diff moves the shown rows to
 * that order, and update() replaces the contents that differ. The wanted rows point into the
 * store's list, so they are used up before it can change. Which rows are expanded or being edited
 * is kept by to-do id, apart from the rows, and is dropped when a row is removed.
 */
#include "ui/todos/TodoListModel.h"

#include "core/time/QuickReminder.h"
#include "core/todos/Store.h"
#include "ui/todos/KeyedDiff.h"
#include "ui/todos/ListTexts.h"

#include <QDateTime>

#include <algorithm>
#include <utility>
#include <vector>

TodoListModel::TodoListModel(Store* store, QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
{
    connect(m_store, &Store::todosChanged, this, &TodoListModel::refresh);
    // The web button and the AI item depend on the provider; the rows redraw, nothing moves.
    for (auto signal :
         {&Store::providerChanged, &Store::providerPathChanged, &Store::webTargetChanged}) {
        // With no rows, the last index would be -1, so nothing is sent.
        connect(m_store, signal, this, [this] {
            if (!m_rows.isEmpty())
                emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        });
    }
    // There are no shown rows yet to compare with, so repeated ids are checked for at once. The
    // rows go in without signals because no view can be attached during construction.
    const QList<Wanted> rows = build(true);
    for (const Wanted& wanted : rows)
        m_rows.append(rowOf(wanted));
    // Only listed rows count: a pending guide of a done to-do is left out while the done ones are
    // folded.
    m_pending = int(std::count_if(rows.cbegin(), rows.cend(), [](const Wanted& wanted) {
        return wanted.todo && wanted.todo->guideState == GuideState::pending;
    }));
}

// Even an empty set turns this into a reminder list, as build() tests whether a set is there, not
// whether it holds ids.
void TodoListModel::setReminderIds(const QSet<QUuid>& ids)
{
    m_reminderIds = ids;
    refresh();
}

int TodoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TodoListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& r = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (r.kind) {
        case Kind::todo:
            return r.todo.text;
        case Kind::activeHeading:
            return ListTexts::activeHeading();
        case Kind::scheduledHeading:
            return ListTexts::scheduledHeading();
        case Kind::doneBar:
            return QStringLiteral("완료 %1개").arg(r.count);
        case Kind::emptyState:
            return ListTexts::empty();
        }
        return {};
    case Qt::AccessibleTextRole:
        return spokenText(r);
    case KindRole:
        return int(r.kind);
    case IdRole:
        return r.todo.id;
    case BadgeRole:
        // A guide in any state shows the badge, also on a done to-do. Without a guide it appears
        // only with the web provider and only on open to-dos.
        return r.kind == Kind::todo && (r.todo.guideState != GuideState::none ||
                                        (m_store->provider() == Provider::web && !r.todo.done));
    case BadgeTipRole:
        return badgeTip(r);
    default:
        return {};
    }
}

Qt::ItemFlags TodoListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Kind kind = m_rows[index.row()].kind;
    // Only rows that act take the keyboard focus; headings and the empty state are read only.
    if (kind == Kind::todo || kind == Kind::doneBar)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled;
}

// The tip has meaning only where BadgeRole is true: with no guide it names the web service even if
// another provider is chosen.
QString TodoListModel::badgeTip(const Row& r) const
{
    switch (r.todo.guideState) {
    case GuideState::pending:
        return ListTexts::guidePending();
    case GuideState::ready:
        return QStringLiteral("처리 방법 보기");
    case GuideState::failed:
        return ListTexts::guideFailed() + QStringLiteral(" — 우클릭해서 다시 시도");
    case GuideState::none:
        return m_store->webTarget() == WebTarget::claude
                   ? QStringLiteral("Claude에서 처리 방법 묻기")
                   : QStringLiteral("ChatGPT에서 처리 방법 묻기");
    }
    return {};
}

// The parts follow a fixed order: text, done, reminder, guide. A done to-do with a folded, ready
// guide and no reminder reads as its text, "완료", "처리 방법 있음". The reminder is worded against the
// store's present time at each call.
QString TodoListModel::spokenText(const Row& r) const
{
    switch (r.kind) {
    case Kind::todo: {
        QStringList parts{r.todo.text};
        if (r.todo.done)
            parts.append(QStringLiteral("완료"));
        if (r.todo.remindAt)
            parts.append(
                QuickReminder::reminderLabel(*r.todo.remindAt, r.todo.repeat, m_store->now()));
        switch (r.todo.guideState) {
        case GuideState::pending:
            parts.append(ListTexts::guidePending());
            break;
        case GuideState::ready:
            parts.append(isExpanded(r.todo.id) ? QStringLiteral("처리 방법 펼침")
                                               : QStringLiteral("처리 방법 있음"));
            break;
        case GuideState::failed:
            parts.append(ListTexts::guideFailed());
            break;
        case GuideState::none:
            break;
        }
        return parts.join(QStringLiteral(", "));
    }
    case Kind::activeHeading:
        return QStringLiteral("%1 %2개").arg(ListTexts::activeHeading()).arg(r.count);
    case Kind::scheduledHeading:
        return QStringLiteral("%1 %2개").arg(ListTexts::scheduledHeading()).arg(r.count);
    case Kind::doneBar:
        return QStringLiteral("완료 %1개, %2")
            .arg(r.count)
            .arg(m_showDone ? QStringLiteral("펼침") : QStringLiteral("접힘"));
    case Kind::emptyState:
        return ListTexts::empty() + QStringLiteral(". ") + ListTexts::emptyHint();
    }
    return {};
}

// The index may be out of date, so its answer is checked against the row itself. If a to-do was
// indexed at 5 and a row comes in at 9, the entry still holds; if one comes in at 2, row 5 no
// longer matches and the index is rebuilt. A to-do that is not listed gives -1.
int TodoListModel::rowOf(const QUuid& id) const
{
    // A row that kept its place since the index was built needs no new index.
    const int known = m_todoRow.value(id, -1);
    if (known >= 0 && known < m_rows.size() && m_rows[known].kind == Kind::todo &&
        m_rows[known].todo.id == id)
        return known;
    return todoRows().value(id, -1);
}

// Rebuilt on demand, so several changes in a row cost one rebuild at most. The reference shows new
// content after the next one.
const QHash<QUuid, int>& TodoListModel::todoRows() const
{
    if (m_todoRowStale) {
        m_todoRow.clear();
        m_todoRow.reserve(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].kind == Kind::todo)
                m_todoRow.insert(m_rows[i].todo.id, i);
        m_todoRowStale = false;
    }
    return m_todoRow;
}

QList<QUuid> TodoListModel::todoIds() const
{
    QList<QUuid> ids;
    for (const Row& r : m_rows)
        if (r.kind == Kind::todo)
            ids.append(r.todo.id);
    return ids;
}

bool TodoListModel::blocked() const
{
    return m_store->blocked();
}

QDateTime TodoListModel::now() const
{
    return m_store->now();
}

// Folding removes the done rows, and with them their expanded and editing state.
void TodoListModel::setShowDone(bool show)
{
    if (show == m_showDone)
        return;
    m_showDone = show;
    refresh();
}

// A choice made by the user wins; without one, guides are open in a reminder list and folded in
// the full list.
bool TodoListModel::isExpanded(const QUuid& id) const
{
    const auto choice = m_expanded.constFind(id);
    return choice != m_expanded.cend() ? *choice : isReminderList();
}

void TodoListModel::toggleExpanded(const QUuid& id)
{
    // The choice is stored in both directions, as a fold in a reminder list must override the
    // default there.
    m_expanded.insert(id, !isExpanded(id));
    changed(rowOf(id));
    emit rowStateChanged(id);
}

void TodoListModel::setEditing(const QUuid& id, bool editing)
{
    // Ids that are not listed are refused. Together with the cleanup in apply(), this keeps
    // m_editing to rows that are shown.
    if (editing == m_editing.contains(id) || rowOf(id) < 0)
        return;
    if (editing)
        m_editing.insert(id);
    else
        m_editing.remove(id);
    changed(rowOf(id));
    emit rowStateChanged(id);
}

// An editor takes precedence over the guide, and a guide that is pending or failed without any
// content shows nothing.
bool TodoListModel::showsGuide(const QUuid& id) const
{
    const int i = rowOf(id);
    return i >= 0 && !m_editing.contains(id) && isExpanded(id) && m_rows[i].todo.guide.has_value();
}

QList<QUuid> TodoListModel::idsWithWidgets() const
{
    // No id comes twice, because showsGuide() is false for a row being edited.
    QList<QUuid> ids(m_editing.cbegin(), m_editing.cend());
    auto addGuide = [&](const QUuid& id) {
        if (showsGuide(id))
            ids.append(id);
    };
    // In a reminder list guides are open by default, so each row has to be asked. Elsewhere only
    // the ids with a stored choice can be open, which spares the walk over the list.
    if (isReminderList()) {
        for (const Row& r : m_rows)
            addGuide(r.todo.id);
    } else {
        for (auto it = m_expanded.cbegin(); it != m_expanded.cend(); ++it)
            if (it.value())
                addGuide(it.key());
    }
    return ids;
}

// A row of -1 is ignored, so callers can pass the result of rowOf() directly.
void TodoListModel::changed(int i)
{
    if (i >= 0)
        emit dataChanged(index(i), index(i));
}

// Lists the rows in display order without touching the shown ones. Two active, one scheduled and
// three folded done to-dos give six rows: a heading with 2, two lines, a heading with 1, one line
// and the bar with 3. Unfolded, three more follow the bar. The result holds pointers that end with
// the next change of the store's list.
QList<TodoListModel::Wanted> TodoListModel::build(bool unique) const
{
    // Pointers into the store's list, walked once: no copy of the list or of a to-do.
    const QList<Todo>& todos = m_store->todos();
    // Plain vectors: every change walks the whole list, and QList's append costs several times
    // a push_back.
    std::vector<const Todo*> active, scheduled, done;
    active.reserve(todos.size());
    // Rows are keyed by id: a second to-do with the same id (a hand-edited file) is not listed
    // twice.
    QSet<QUuid> seen;
    if (unique)
        seen.reserve(todos.size());
    qsizetype doneCount = 0;
    for (const Todo& todo : todos) {
        if (todo.done) {
            ++doneCount;
            // Folded, the done to-dos are only counted: there are usually far more of them.
            if (!m_showDone)
                continue;
        }
        // A reminder list takes open to-dos from the set that have no reminder of their own.
        if (m_reminderIds && (todo.done || todo.remindAt || !m_reminderIds->contains(todo.id)))
            continue;
        if (unique) {
            if (seen.contains(todo.id))
                continue;
            seen.insert(todo.id);
        }
        (todo.done ? done : todo.remindAt ? scheduled : active).push_back(&todo);
    }
    QList<Wanted> rows;
    rows.reserve(qsizetype(active.size() + scheduled.size() + done.size()) + 4);
    auto add = [&rows](const std::vector<const Todo*>& list) {
        const qsizetype at = rows.size();
        rows.resize(at + qsizetype(list.size()));
        Wanted* out = rows.data() + at;
        for (const Todo* todo : list)
            *out++ = Wanted{Kind::todo, todo, 0};
    };
    // The filter above left scheduled and done empty here. Such a list has no headings and no
    // empty state, so it can have no rows at all.
    if (m_reminderIds) {
        add(active);
        return rows;
    }
    // Stable, so to-dos with the same time keep the store's order and do not swap places between
    // refreshes.
    std::stable_sort(scheduled.begin(), scheduled.end(),
                     [](const Todo* a, const Todo* b) { return *a->remindAt < *b->remindAt; });
    // Done to-dos do not prevent the empty state; the bar then stands below it.
    if (active.empty() && scheduled.empty())
        rows.append(Wanted{Kind::emptyState, nullptr, 0});
    if (!active.empty()) {
        rows.append(Wanted{Kind::activeHeading, nullptr, int(active.size())});
        add(active);
    }
    if (!scheduled.empty()) {
        rows.append(Wanted{Kind::scheduledHeading, nullptr, int(scheduled.size())});
        add(scheduled);
    }
    if (doneCount > 0) {
        rows.append(Wanted{Kind::doneBar, nullptr, int(doneCount)});
        add(done);
    }
    return rows;
}

// The first build skips the check for repeated ids, which costs a hash entry per listed to-do. It
// is built again with the check only when a repeat is possible.
void TodoListModel::refresh()
{
    QList<Wanted> rows = build(false);
    if (mayRepeatAnId(rows))
        rows = build(true);
    apply(rows);
}

// With 100 rows shown and one added at 40, the head is 40 and the tail 60, so 101 - 60 - 40 leaves
// a single row to look up. True means only that a repeat is possible.
bool TodoListModel::mayRepeatAnId(const QList<Wanted>& rows) const
{
    // The rows that stand as shown at either end are the shown ones, which are unique; a
    // repeated id needs one of the others, each looked for in the store's list.
    const int common = int(std::min(m_rows.size(), rows.size()));
    int head = 0;
    while (head < common && keyOf(m_rows[head]) == keyOf(rows[head]))
        ++head;
    int tail = 0;
    // The bound keeps the tail from counting rows the head already took; an unchanged list ends
    // with a tail of 0.
    while (tail < common - head &&
           keyOf(m_rows[m_rows.size() - 1 - tail]) == keyOf(rows[rows.size() - 1 - tail]))
        ++tail;
    const int changed = int(rows.size()) - tail - head;
    // Each changed row costs a walk over the store's list, so beyond eight the checked build is
    // used instead.
    if (changed > 8)
        return true;
    const QList<Todo>& todos = m_store->todos();
    for (int i = head; i < head + changed; ++i) {
        if (!rows[i].todo)
            continue;
        const QUuid id = rows[i].todo->id;
        // To-dos that are not listed count too, so this can ask for the checked build needlessly
        // but does not overlook a repeat.
        if (std::count_if(todos.cbegin(), todos.cend(),
                          [&id](const Todo& todo) { return sameBytes(todo.id, id); }) > 1)
            return true;
    }
    return false;
}

// Brings the shown rows to `rows` with the keyed diff's removals, moves and insertions, then
// one dataChanged per row whose content changed.
void TodoListModel::apply(const QList<Wanted>& rows)
{
    // The steps must run in the order given, as each one's positions apply to the rows the earlier
    // ones left behind.
    const auto steps = KeyedDiff::steps(
        int(m_rows.size()), [this](int i) { return keyOf(m_rows[i]); }, int(rows.size()),
        [&rows](int i) { return keyOf(rows[i]); });
    for (const KeyedDiff::Step& step : steps) {
        switch (step.kind) {
        case KeyedDiff::Step::Kind::remove:
            beginRemoveRows({}, step.first, step.last);
            // The ids have to be read before the rows go. A to-do that comes back later starts
            // without its old state.
            for (int k = step.first; k <= step.last; ++k) {
                m_expanded.remove(m_rows[k].todo.id);
                m_editing.remove(m_rows[k].todo.id);
            }
            m_rows.remove(step.first, step.last - step.first + 1);
            // Marked before the end signal, since a receiver may call rowOf() from it.
            m_todoRowStale = true;
            endRemoveRows();
            break;
        case KeyedDiff::Step::Kind::move:
            // The model's destination is the row the moved one goes before.
            beginMoveRows({}, step.first, step.first, {},
                          step.last > step.first ? step.last + 1 : step.last);
            // QList takes the final place, whereas the model counts before the row is lifted out:
            // from 2 to 5 is 5 here and 6 above, while from 5 to 2 is 2 in both.
            m_rows.move(step.first, step.last);
            m_todoRowStale = true;
            endMoveRows();
            break;
        case KeyedDiff::Step::Kind::insert:
            // A row goes in at the number it has in the wanted list, so whatever belongs before it
            // must already be in place.
            beginInsertRows({}, step.first, step.last);
            for (int k = step.first; k <= step.last; ++k)
                m_rows.insert(k, rowOf(rows[k]));
            m_todoRowStale = true;
            endInsertRows();
            break;
        }
    }
    // By now both lists have the same keys in the same order, which update() relies on when it
    // compares them by position.
    const QList<QUuid> guides = update(rows);
    m_pending = int(std::count_if(rows.cbegin(), rows.cend(), [](const Wanted& wanted) {
        return wanted.todo && wanted.todo->guideState == GuideState::pending;
    }));
    // Sent after the contents and the pending count are up to date, so a receiver that asks back
    // sees the new state.
    for (const QUuid& id : guides)
        emit rowStateChanged(id);
    // Sent after each refresh, even if no row changed.
    emit rowsSettled();
}

bool TodoListModel::sameTodo(const Todo& a, const Todo& b)
{
    // Every member of Todo, as its operator== compares them.
    return a.done == b.done && a.guideState == b.guideState && sameBytes(a.id, b.id) &&
           same(a.text, b.text) && same(a.createdAt, b.createdAt) && same(a.doneAt, b.doneAt) &&
           same(a.remindAt, b.remindAt) && same(a.guide, b.guide) && same(a.repeat, b.repeat) &&
           same(a.unknown, b.unknown);
}

QList<QUuid> TodoListModel::update(const QList<Wanted>& rows)
{
    QList<QUuid> guides; // told once every row is in place
    for (int i = 0; i < rows.size(); ++i) {
        if (same(m_rows[i], rows[i]))
            continue;
        const Row now = rowOf(rows[i]);
        // Compared before the old row is overwritten. A changed text causes only dataChanged,
        // while a guide going from pending to ready also puts the id in the returned list.
        const bool guideChanged = m_rows[i].todo.guide != now.todo.guide ||
                                  m_rows[i].todo.guideState != now.todo.guideState;
        m_rows[i] = now;
        changed(i);
        if (guideChanged && now.kind == Kind::todo)
            guides.append(now.todo.id);
    }
    return guides;
}
