#include "WebHandoff.h"

#include "GuideQueue.h"
#include "Provider.h"
#include "Store.h"
#include "Workspace.h"

namespace WebHandoff {

std::optional<QUrl> url(const Store& store, const QString& todoText)
{
    return webURL(store.webTarget(), GuideQueue::guidePrompt(todoText));
}

void open(const Store& store, const QString& todoText)
{
    if (const std::optional<QUrl> address = url(store, todoText))
        Workspace::openUrl(*address);
}

} // namespace WebHandoff
