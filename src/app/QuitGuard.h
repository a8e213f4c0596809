#pragma once

class Desktop;
class QWidget;
class Store;

// Quitting must not silently drop changes the last save could not write.
namespace QuitGuard {

// Whether the app may quit now: yes when nothing is unsaved or a second save works;
// otherwise the user decides ("취소" keeps the app running).
bool mayQuit(Store& store, Desktop& desktop, QWidget* parent = nullptr);

// For a way out that cannot wait for an answer (a signal, a session that ends without
// interaction): a second save; when that fails too, a rescue copy beside the settings or in
// the runtime folder, whose place goes to the log; the next start offers it.
void saveBeforeExit(Store& store);

} // namespace QuitGuard
