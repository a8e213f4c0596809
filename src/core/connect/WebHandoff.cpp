#include "core/connect/WebHandoff.h"

#include "core/connect/Provider.h"
#include "core/time/LocalTime.h"
#include "core/todos/Store.h"
#include "core/tools/GuideQueue.h"
#include "core/tools/ShortText.h"
#include "platform/Workspace.h"

namespace WebHandoff {

std::optional<QUrl> url(const Store& store, const QString& todoText)
{
    // Percent-encoded, a Korean character takes nine bytes of the address; past about 14,000 of
    // them the address no longer fits a program argument, and the chat sites refuse long ones
    // well before that. The to-do is cut, so the prompt's instructions after it still arrive.
    return webURL(store.webTarget(),
                  GuideQueue::guidePrompt(ShortText::cut(todoText, maxTodoLength),
                                          LocalTime::dayOf(store.now())));
}

void open(Workspace& workspace, const Store& store, const QString& todoText)
{
    if (const std::optional<QUrl> address = url(store, todoText))
        workspace.openUrl(*address);
}

} // namespace WebHandoff
