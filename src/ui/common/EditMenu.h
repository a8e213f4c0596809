#pragma once

class QLineEdit;
class QMenu;
class QWidget;

// The context menu of the app's text fields: the edit commands with their Korean titles and
// the Ctrl shortcuts they already answer to (Ctrl+Shift+Z redoes).
namespace EditMenu {

// Replaces the field's own context menu with ours.
void install(QLineEdit* field);
// The menu for `field` as it is now: items that cannot act are disabled. The caller owns it.
QMenu* create(QLineEdit* field, QWidget* parent);

} // namespace EditMenu
