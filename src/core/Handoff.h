#pragma once

#include <functional>

class QThreadPool;

// Moves work between the main thread and the background pool of searches and tests.
namespace Handoff {

// The pool toPool() uses. It is never deleted and nothing waits for it at exit, unlike the
// global pool, so quitting is not held up by a tool test or a login shell still answering.
QThreadPool* pool();

// Runs the work on pool() at default priority.
void toPool(std::function<void()> work);

// Runs the work on the main thread's event loop; callable from any thread. The receiver lives
// for the whole process, so a hand-off never races with the end of the object it serves:
// callers guard their own objects with a QPointer made on the main thread.
void toMain(std::function<void()> work);

} // namespace Handoff
