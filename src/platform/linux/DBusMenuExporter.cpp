/*
 * Answers a host's menu calls by reading the live QMenu tree each time. A layout walk gives an
 * action its number when it first meets it, and later property, event and show calls find the
 * action through that number, so an id means nothing until a walk has reached its action. Id 0
 * stands for the root menu and has no action behind it. Edits to the watched menus arrive through
 * the event filter and end in one LayoutUpdated with a higher revision.
 */
#include "platform/linux/DBusMenuExporter.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// dbusmenu marks the mnemonic with "_" where Qt uses "&": "&&" is a plain "&", a plain "_"
// is doubled so the host does not take it for a mnemonic.
QString dbusLabel(const QString& text)
{
    QString label;
    label.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // "Save && &Quit_now" becomes "Save & _Quit__now": the pair is consumed as one character,
        // the single "&" turns into the mnemonic mark. A "&" at the very end has nothing to mark
        // and is copied as it is.
        if (c == u'&' && i + 1 < text.size()) {
            label += text.at(i + 1) == u'&' ? u'&' : u'_';
            if (text.at(i + 1) == u'&')
                ++i;
        } else if (c == u'_') {
            label += u"__"_s;
        } else {
            label += c;
        }
    }
    return label;
}

} // namespace

DBusMenuExporter::DBusMenuExporter(QMenu* menu, QObject* object, const QDBusConnection& bus)
    : QDBusAbstractAdaptor(object)
    , m_bus(bus)
    , m_menu(menu)
{
    // The types must be known to QtDBus before the object carrying this adaptor is registered.
    // Only the root menu is watched here; submenus follow in idOf().
    registerDBusTrayTypes();
    watch(menu);
}

QString DBusMenuExporter::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? u"rtl"_s : u"ltr"_s;
}

int DBusMenuExporter::idOf(QAction* action)
{
    const auto known = m_ids.constFind(action);
    if (known != m_ids.constEnd())
        return *known;
    // Numbers only go up and are not handed out again, so an id the host still remembers cannot
    // come to mean a different action.
    const int id = m_nextId++;
    m_ids.insert(action, id);
    m_actions.insert(id, action);
    // The action is already being torn down when this runs, so its pointer serves only as a hash
    // key and must not be dereferenced.
    connect(action, &QObject::destroyed, this, [this, action, id] {
        m_ids.remove(action);
        m_actions.remove(id);
    });
    // A submenu is watched from the moment its action gets a number, so later edits inside it are
    // announced too.
    if (action->menu())
        watch(action->menu());
    return id;
}

bool DBusMenuExporter::exists(int id) const
{
    // The stored pointer turns null when its action dies, so a dead action counts as missing, just
    // like an unknown id.
    return id == 0 || m_actions.value(id);
}

void DBusMenuExporter::refuse(const QDBusMessage& call, const QString& why)
{
    // Marking the reply as delayed stops QtDBus from sending the slot's return value as a second
    // answer after the error.
    call.setDelayedReply(true);
    m_bus.send(call.createErrorReply(QDBusError::InvalidArgs, why));
}

QMenu* DBusMenuExporter::menuOf(int id) const
{
    if (id == 0)
        return m_menu;
    const QAction* action = m_actions.value(id);
    return action ? action->menu() : nullptr;
}

QVariantMap DBusMenuExporter::properties(int id, const QStringList& names) const
{
    QVariantMap all;
    if (id == 0) {
        all.insert(u"children-display"_s, u"submenu"_s);
    } else if (const QAction* action = m_actions.value(id)) {
        if (action->isSeparator()) {
            all.insert(u"type"_s, u"separator"_s);
        } else {
            all.insert(u"label"_s, dbusLabel(action->text()));
            all.insert(u"enabled"_s, action->isEnabled());
            if (action->isCheckable()) {
                const QActionGroup* group = action->actionGroup();
                const bool radio = group && group->isExclusive();
                all.insert(u"toggle-type"_s, radio ? u"radio"_s : u"checkmark"_s);
                all.insert(u"toggle-state"_s, action->isChecked() ? 1 : 0);
            }
            if (action->menu())
                all.insert(u"children-display"_s, u"submenu"_s);
        }
        // Separators carry visibility as well, so hiding one in the QMenu hides it at the host.
        all.insert(u"visible"_s, action->isVisible());
    }
    // An empty list of names means all properties; otherwise names the item does not have are left
    // out without an error.
    if (names.isEmpty())
        return all;
    QVariantMap chosen;
    for (const QString& name : names) {
        const auto value = all.constFind(name);
        if (value != all.constEnd())
            chosen.insert(name, *value);
    }
    return chosen;
}

DBusMenuLayoutItem DBusMenuExporter::layout(int id, int depth, const QStringList& names)
{
    DBusMenuLayoutItem item{id, properties(id, names), {}};
    const QMenu* menu = menuOf(id);
    // At depth 0 the children are left out, but "children-display" among the properties can still
    // tell the host that a submenu exists.
    if (!menu || depth == 0)
        return item;
    // Depth 1 gives the direct children, which are then built with depth 0; a negative depth stays
    // at -1 and so reaches the whole tree. Calling idOf() here is what makes these items
    // addressable later.
    for (QAction* action : menu->actions())
        item.children.append(layout(idOf(action), depth < 0 ? -1 : depth - 1, names));
    return item;
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                 const QDBusMessage& message, DBusMenuLayoutItem& layoutOut)
{
    if (!exists(parentId)) {
        refuse(message, u"no menu item %1"_s.arg(parentId));
        return 0;
    }
    layoutOut = layout(parentId, recursionDepth, propertyNames);
    return m_revision;
}

DBusMenuItemList DBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                      const QStringList& propertyNames)
{
    QList<int> wanted = ids;
    if (wanted.isEmpty()) {
        // An empty list asks for every item: walk the whole tree once so each has an id.
        layout(0, -1, {});
        wanted = m_actions.keys();
        wanted.prepend(0);
    }
    DBusMenuItemList items;
    for (const int id : std::as_const(wanted)) {
        // Unknown ids are skipped, so the answer can be shorter than the request.
        if (id == 0 || m_actions.value(id))
            items.append({id, properties(id, propertyNames)});
    }
    return items;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name, const QDBusMessage& message)
{
    if (!exists(id)) {
        refuse(message, u"no menu item %1"_s.arg(id));
        return {};
    }
    // An empty variant cannot be sent: without this the caller would wait for its timeout.
    const QVariant value = properties(id, {name}).value(name);
    if (!value.isValid()) {
        // The name comes from the caller, so at most 64 characters of it are echoed. Asking a
        // plain item for "toggle-type" ends here, since only checkable items have it.
        refuse(message, u"menu item %1 has no property %2"_s.arg(id).arg(name.left(64)));
        return {};
    }
    return QDBusVariant(value);
}

// Shared by Event and EventGroup. False means only that the id is unknown; an event name not
// handled below is accepted and does nothing, as is a click on id 0.
bool DBusMenuExporter::handleEvent(int id, const QString& eventId)
{
    if (id != 0 && !m_actions.value(id))
        return false;
    if (eventId == u"clicked") {
        // Triggered after the reply: the action may open a modal dialog, and the host is
        // waiting for this call to return.
        if (QAction* action = m_actions.value(id))
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    } else if (eventId == u"opened") {
        if (QMenu* menu = menuOf(id))
            emit menu->aboutToShow();
    } else if (eventId == u"closed") {
        if (QMenu* menu = menuOf(id))
            emit menu->aboutToHide();
    }
    return true;
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant&, uint,
                             const QDBusMessage& message)
{
    if (!handleEvent(id, eventId))
        refuse(message, u"no menu item %1"_s.arg(id));
}

QList<int> DBusMenuExporter::EventGroup(const DBusMenuEventList& events)
{
    QList<int> errors;
    for (const DBusMenuEvent& event : events) {
        // A bad id does not stop the rest of the batch; it is reported back to the caller instead.
        if (!handleEvent(event.id, event.eventId))
            errors.append(event.id);
    }
    return errors;
}

bool DBusMenuExporter::AboutToShow(int id, const QDBusMessage& message)
{
    if (!exists(id)) {
        refuse(message, u"no menu item %1"_s.arg(id));
        return false;
    }
    // An existing item without a submenu gives false here, not an error, while AboutToShowGroup
    // lists such an id among its errors.
    return aboutToShow(id);
}

bool DBusMenuExporter::aboutToShow(int id)
{
    QMenu* menu = menuOf(id);
    if (!menu)
        return false;
    // Slots connected to aboutToShow may fill the menu during the emit. Qt delivers the resulting
    // action events at once, so changed() sets the flag before it is read, and true tells the host
    // to fetch the layout again.
    m_changedSinceShow = false;
    emit menu->aboutToShow();
    return m_changedSinceShow;
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    QList<int> updates;
    for (const int id : ids) {
        if (!menuOf(id))
            idErrors.append(id);
        else if (aboutToShow(id))
            updates.append(id);
    }
    return updates;
}

void DBusMenuExporter::watch(QMenu* menu)
{
    if (menu)
        menu->installEventFilter(this);
}

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
        changed();
        break;
    default:
        break;
    }
    // Events are only observed, and the menu still gets them through the base class.
    return QDBusAbstractAdaptor::eventFilter(watched, event);
}

// Changes come in bursts (a menu being filled): one LayoutUpdated for each burst.
void DBusMenuExporter::changed()
{
    // Set before the early return, because aboutToShow() needs to see a change even when an
    // announcement is already waiting.
    m_changedSinceShow = true;
    if (m_updatePending)
        return;
    m_updatePending = true;
    // Runs once control is back in the event loop. Adding five actions in a row raises the
    // revision once, say from 1 to 2; parent 0 declares the whole tree outdated.
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        ++m_revision;
        emit LayoutUpdated(m_revision, 0);
    });
}
