/*
 * Both ways out settle the pending saves and try once more after a failure; they part only when
 * that fails too. Then one leaves the choice to the user, and the other writes a copy without
 * asking and logs the outcome.
 */
#include "app/QuitGuard.h"

#include "core/todos/Store.h"
#include "ui/common/Desktop.h"

#include <QDebug>

namespace QuitGuard {

namespace {

// True when nothing is left unsaved, after one more attempt if the last save failed.
bool savedAfterRetry(Store& store)
{
    // Comes before the flag is read, so that the verdict does not rest on a save still under way.
    store.finishSaves();
    if (!store.saveFailed())
        return true;
    store.save();
    return !store.saveFailed();
}

} // namespace

bool mayQuit(Store& store, Desktop& desktop, QWidget* parent)
{
    if (savedAfterRetry(store))
        return true;
    return desktop.ask(parent,
                       {QStringLiteral("저장하지 못한 변경 사항이 있습니다."),
                        QStringLiteral("지금 종료하면 마지막 저장 이후에 바꾼 할 일과 "
                                       "예약이 사라집니다."),
                        QStringLiteral("저장하지 않고 종료"), QStringLiteral("취소"), true});
}

void saveBeforeExit(Store& store)
{
    if (savedAfterRetry(store))
        return;
    // An empty result means there is no copy, so the log then names only the folder and what its
    // file still holds.
    if (const std::optional<QString> copy = store.writeRescueCopy())
        qWarning().noquote() << "ramong: the to-do list could not be saved to" << store.dir()
                             << "- a copy was written to" << *copy
                             << "and is offered at the next start";
    else
        qWarning().noquote() << "ramong: the to-do list could not be saved to" << store.dir()
                             << "- the file keeps its state of the last successful save";
}

} // namespace QuitGuard
