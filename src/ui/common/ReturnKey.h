#pragma once

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace ReturnKey {

// Return and Enter press the focused button, as they do in a dialog, and otherwise the view's
// default button. True when the key was one of them and is used up.
bool press(const QKeyEvent* event, const QWidget* view, QAbstractButton* defaultButton);

} // namespace ReturnKey
