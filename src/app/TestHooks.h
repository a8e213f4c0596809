#pragma once

class QMessageBox;
class SingleInstance;

// The hooks that the end-to-end tests drive the real binary with, all read from RUK_TEST_*
// variables here and nowhere else; each does nothing when its variable is unset. They log
// one compact JSON line per event to the file a test named. docs/ARCHITECTURE.md lists them.
namespace TestHooks {

// RUK_TEST_FORWARD_LOG: every argument list that a later start hands over, as a JSON array.
void logHandOffs(SingleInstance& instance);

// RUK_TEST_ALERT_LOG: the alert's title, texts, buttons and width once it is shown;
// RUK_TEST_ALERT_AUTOCLOSE_MS: it is dismissed after that many milliseconds (its escape
// button, else its default button).
void watchAlert(QMessageBox& box);

} // namespace TestHooks
