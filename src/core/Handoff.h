#pragma once

#include <functional>

// Moves work between the main thread and the global thread pool.
//
// Qt's own queues already order a hand-off before the work runs, but their locks are invisible
// to the thread sanitizer; both functions also take a lock of ours on each side, which shows it
// that order without changing it.
namespace Handoff {

// Runs the work on the global thread pool at default priority.
void toPool(std::function<void()> work);

// Runs the work on the main thread's event loop; callable from any thread. The receiver lives
// for the whole process, so a hand-off never races with the end of the object it serves:
// callers guard their own objects with a QPointer made on the main thread.
void toMain(std::function<void()> work);

} // namespace Handoff
