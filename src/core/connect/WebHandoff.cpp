#include "core/connect/WebHandoff.h"

#include "core/connect/Provider.h"
#include "core/time/LocalTime.h"
#include "core/todos/Store.h"
#include "core/tools/GuidePrompt.h"
#include "core/tools/ShortText.h"

namespace WebHandoff {

std::optional<QUrl> url(const Store& store, const QString& todoText)
{
    // Percent-encoded, a Korean character takes nine bytes of the address; past about 14,000 of
    // them the address no longer fits a program argument, and the chat sites refuse long ones
    // well before that. The to-do is cut, so the prompt's instructions after it still arrive.
    return webURL(store.webTarget(), GuidePrompt::forTodo(ShortText::cut(todoText, maxTodoLength),
                                                          LocalTime::dayOf(store.now())));
}

} // namespace WebHandoff
