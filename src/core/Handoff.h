#pragma once

#include <functional>

// Hands work to the main thread's event loop from any thread. The receiver lives for the
// whole process, so a hand-off never races with the destruction of the object it serves;
// callers guard their own objects (a QPointer made on the main thread).
namespace MainThread {

void post(std::function<void()> work);

} // namespace MainThread
