#pragma once

#include "core/todos/Todo.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUuid>

#include <cstring>
#include <optional>

class Store;

// The rows of a to-do list, keyed by the to-do's id: in the main list the empty state, the
// "할 일" and "예약" groups under their headings, the done bar and, while it is open, the done
// to-dos; in a reminder list only the active to-dos of a given set of ids. Each store change
// is compared with the rows shown by key, so one changed to-do is one row's dataChanged and a
// moved to-do one move, never a reset. The model also keeps the rows' view state (the user's
// choice to show a guide, the open editors, whether done to-dos are listed), which lives as
// long as the row.
class TodoListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { emptyState, activeHeading, scheduledHeading, todo, doneBar };
    // BadgeRole: whether a to-do's line has a guide badge (a guide's state, or the web AI's
    // button); BadgeTipRole: its tooltip, which is also the name a screen reader gives it.
    enum Role { KindRole = Qt::UserRole + 1, IdRole, BadgeRole, BadgeTipRole };

    struct Row {
        Kind kind = Kind::todo;
        Todo todo;     // only for Kind::todo
        int count = 0; // the heading's or the done bar's count
        bool operator==(const Row&) const = default;
    };

    explicit TodoListModel(Store* store, QObject* parent = nullptr);

    // Turns this into a reminder list: only the store's active to-dos whose id is in `ids`, in
    // the store's order, with guides shown until the user hides them.
    void setReminderIds(const QSet<QUuid>& ids);
    bool isReminderList() const { return m_reminderIds.has_value(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const Row& row(int i) const { return m_rows[i]; }
    // The row of the to-do with this id, or -1.
    int rowOf(const QUuid& id) const;
    // The ids of the to-dos listed, top to bottom.
    QList<QUuid> todoIds() const;
    bool blocked() const;
    // "Now" by the store's clock, for the reminder labels.
    QDateTime now() const;
    Store* store() const { return m_store; }

    bool showDone() const { return m_showDone; }
    void setShowDone(bool show);

    // Whether the to-do's guide box is shown (before the user chose: shown in a reminder list).
    bool isExpanded(const QUuid& id) const;
    void toggleExpanded(const QUuid& id);
    bool isEditing(const QUuid& id) const { return m_editing.contains(id); }
    void setEditing(const QUuid& id, bool editing);
    // Whether the row shows its guide box: expanded, not editing, and there is a guide.
    bool showsGuide(const QUuid& id) const;
    // The listed to-dos that need a real widget: an editor or a shown guide.
    QList<QUuid> idsWithWidgets() const;
    int pendingCount() const { return m_pending; }

    // The badge's tooltip of a to-do row.
    QString badgeTip(const Row& row) const;
    // The text a screen reader speaks for a row.
    QString spokenText(const Row& row) const;

signals:
    // Something a row's real widget depends on changed (editing, expansion, a guide).
    void rowStateChanged(const QUuid& id);
    // A store change or the done bar has been applied to the rows.
    void rowsSettled();

private:
    struct Key {
        Kind kind;
        QUuid id;
        bool operator==(const Key& other) const
        {
            return kind == other.kind && sameBytes(id, other.id);
        }
    };
    friend size_t qHash(const Key& key, size_t seed)
    {
        return qHashMulti(seed, int(key.kind), key.id);
    }
    // A row as the store's list has it now: the to-do is the store's own, copied only into
    // rows that are new or changed.
    struct Wanted {
        Kind kind = Kind::todo;
        const Todo* todo = nullptr;
        int count = 0;
    };
    static Key keyOf(const Row& row) { return {row.kind, row.todo.id}; }
    static Key keyOf(const Wanted& row) { return {row.kind, row.todo ? row.todo->id : QUuid()}; }
    static Row rowOf(const Wanted& wanted)
    {
        return Row{wanted.kind, wanted.todo ? *wanted.todo : Todo(), wanted.count};
    }
    static bool same(const Row& row, const Wanted& wanted)
    {
        return row.kind == wanted.kind && row.count == wanted.count &&
               (wanted.todo ? sameTodo(row.todo, *wanted.todo) : row.todo == Todo());
    }
    // Every change compares each listed to-do with its row: a row copied from the store's
    // to-do shares its texts and holds the same bytes, so the bytes are compared first.
    template <typename T> static bool sameBytes(const T& a, const T& b)
    {
        return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(T)) ==
               0;
    }
    template <typename T> static bool same(const T& a, const T& b)
    {
        return sameBytes(a, b) || a == b;
    }
    static bool sameTodo(const Todo& a, const Todo& b);

    // `unique`: a to-do whose id is listed already is left out (a hand-edited file can hold
    // two), which costs a look-up for every row.
    QList<Wanted> build(bool unique) const;
    // Whether `rows` may list an id twice: only the rows that differ from those shown can.
    bool mayRepeatAnId(const QList<Wanted>& rows) const;
    void refresh();
    void apply(const QList<Wanted>& rows);
    // Takes the new content of rows whose key stayed; gives the to-dos whose guide changed.
    QList<QUuid> update(const QList<Wanted>& rows);
    void changed(int i);
    const QHash<QUuid, int>& todoRows() const;

    Store* m_store;
    std::optional<QSet<QUuid>> m_reminderIds;
    QList<Row> m_rows;
    // Rebuilt when a row is asked for by id after a change moved rows, not on every change.
    mutable QHash<QUuid, int> m_todoRow;
    mutable bool m_todoRowStale = true;
    bool m_showDone = false;
    QHash<QUuid, bool> m_expanded; // the user's own choice, per row
    QSet<QUuid> m_editing;
    int m_pending = 0;
};
