#pragma once

class QMessageBox;

// The app's alerts stand above its own windows, the always-on-top reminder window included,
// and take the focus visibly when they appear: an alert hidden behind a window would look
// like a frozen app, and a key typed "into" that window would answer it unseen.
namespace FrontAlert {

// For an alert that comes up on its own (a link handed in from outside): the keys of its first
// moment are ignored as well.
enum class Keys { taken, guarded };

// Call before exec().
void prepare(QMessageBox& box, Keys keys = Keys::taken);

} // namespace FrontAlert
