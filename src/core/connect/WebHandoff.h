#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class Store;

// Sends one to-do to the web AI the user chose: its guide prompt travels in the chat address.
namespace WebHandoff {

// The longest to-do text the address carries, in characters (UTF-16 units), "…" included.
inline constexpr qsizetype maxTodoLength = 2000;

// The chat address for the store's web target carrying the to-do's guide prompt, with the
// to-do's text cut to maxTodoLength; the view opens it in the default browser.
std::optional<QUrl> url(const Store& store, const QString& todoText);

} // namespace WebHandoff
