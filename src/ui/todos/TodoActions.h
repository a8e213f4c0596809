#pragma once

#include "core/todos/Todo.h"

#include <functional>

class QMenu;
class Store;

// The items of a to-do's menu, the same for its right click and its "할 일 메뉴" button.
namespace TodoActions {

// The snooze choices in minutes, in the order shown.
inline constexpr int snoozeMinutes[] = {10, 30, 60};
// "1시간 뒤" for 60 minutes, "{m}분 뒤" for any other value.
QString snoozeTitle(int minutes);

// Adds the items for `todo` as it is now to `menu`: edit, snooze, clear the reminder, the AI
// guide, delete. `edit` opens the row's editor; every other item is one store operation.
void fill(QMenu* menu, const Todo& todo, Store* store, const std::function<void()>& edit);

} // namespace TodoActions
