#pragma once

#include "platform/linux/DBusTrayTypes.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QPointer>

class QAction;
class QMenu;

// Publishes a QMenu over com.canonical.dbusmenu, so a StatusNotifier host can draw it in
// its own style and send the clicks back. The menu is read on every request, so changes
// to it need no call; they are announced with LayoutUpdated. Any client of the session bus
// may call; a call about an item that does not exist gets an error reply, never silence.
class DBusMenuExporter final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version CONSTANT)
    Q_PROPERTY(QString TextDirection READ textDirection CONSTANT)
    Q_PROPERTY(QString Status READ status CONSTANT)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath CONSTANT)
public:
    // `object` is the object registered on `bus`; `menu` is kept, not owned.
    DBusMenuExporter(QMenu* menu, QObject* object, const QDBusConnection& bus);

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   const QDBusMessage& message, DBusMenuLayoutItem& layout);
    DBusMenuItemList GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name, const QDBusMessage& message);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp,
               const QDBusMessage& message);
    QList<int> EventGroup(const DBusMenuEventList& events);
    bool AboutToShow(int id, const QDBusMessage& message);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const DBusMenuItemList& updatedProps,
                                const DBusMenuItemKeysList& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int idOf(QAction* action);
    bool exists(int id) const;
    // Answers the call with InvalidArgs; what the slot returns is then not sent.
    void refuse(const QDBusMessage& call, const QString& why);
    bool aboutToShow(int id);
    // The menu whose items are the children of `id`; nullptr when `id` has no submenu.
    QMenu* menuOf(int id) const;
    QVariantMap properties(int id, const QStringList& names) const;
    DBusMenuLayoutItem layout(int id, int depth, const QStringList& names);
    bool handleEvent(int id, const QString& eventId);
    void watch(QMenu* menu);
    void changed();

    QDBusConnection m_bus;
    QPointer<QMenu> m_menu;
    QHash<QAction*, int> m_ids;
    QHash<int, QPointer<QAction>> m_actions;
    int m_nextId = 1;
    uint m_revision = 1;
    bool m_updatePending = false;
    bool m_changedSinceShow = false;
};
