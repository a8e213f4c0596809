/*
 * Builds the menu from the state of the to-do at the time of the call: a finished one gets only
 * edit and delete. Each handler except edit keeps the to-do's id and calls the store when its item
 * is chosen.
 */
#include "ui/todos/TodoActions.h"

#include "core/todos/Store.h"

#include <QDateTime>
#include <QMenu>

namespace TodoActions {

QString snoozeTitle(int minutes)
{
    return minutes == 60 ? QStringLiteral("1시간 뒤") : QStringLiteral("%1분 뒤").arg(minutes);
}

void fill(QMenu* menu, const Todo& todo, Store* store, const std::function<void()>& edit)
{
    const QUuid id = todo.id;
    QObject::connect(menu->addAction(QStringLiteral("수정…")), &QAction::triggered, menu,
                     [edit] { edit(); });
    // The store is the context of its handlers, so they are disconnected if it is destroyed before
    // the menu.
    if (!todo.done) {
        QMenu* snooze = menu->addMenu(QStringLiteral("다시 알림"));
        for (const int minutes : snoozeMinutes) {
            // "Now" is the moment the item is chosen, not when the menu opened.
            QObject::connect(snooze->addAction(snoozeTitle(minutes)), &QAction::triggered, store,
                             [store, id, minutes] {
                                 store->schedule({id}, store->now().addSecs(qint64(minutes) * 60));
                             });
        }
        // An empty time passed to the same schedule() call clears the reminder.
        if (todo.remindAt)
            QObject::connect(menu->addAction(QStringLiteral("예약 취소")), &QAction::triggered,
                             store, [store, id] { store->schedule({id}, std::nullopt); });
        if (todo.repeat)
            QObject::connect(menu->addAction(QStringLiteral("반복 끄기")), &QAction::triggered,
                             store, [store, id] { store->setRepeat(id, std::nullopt); });
        // A pending guide offers no item. State none offers to make one, and ready or failed to
        // make it again.
        if (store->usesCLI() && todo.guideState != GuideState::pending) {
            const QString title = todo.guideState == GuideState::none
                                      ? QStringLiteral("AI 처리 방법 만들기")
                                      : QStringLiteral("처리 방법 다시 만들기");
            QObject::connect(menu->addAction(title), &QAction::triggered, store,
                             [store, id] { store->regenerate(id); });
        }
    }
    menu->addSeparator();
    QObject::connect(menu->addAction(QStringLiteral("삭제")), &QAction::triggered, store,
                     [store, id] { store->remove(id); });
}

} // namespace TodoActions
