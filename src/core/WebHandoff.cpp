/*
 * Opens the web chat that the store selects, with a guide prompt for the to-do built for the
 * store's current day; without a valid address nothing is opened.
 */
#include "WebHandoff.h"

#include "GuideQueue.h"
#include "LocalTime.h"
#include "Provider.h"
#include "Store.h"
#include "Workspace.h"

namespace WebHandoff {

std::optional<QUrl> url(const Store& store, const QString& todoText)
{
    return webURL(store.webTarget(),
                  GuideQueue::guidePrompt(todoText, LocalTime::dayOf(store.now())));
}

void open(Workspace& workspace, const Store& store, const QString& todoText)
{
    if (const std::optional<QUrl> address = url(store, todoText))
        workspace.openUrl(*address);
}

} // namespace WebHandoff
