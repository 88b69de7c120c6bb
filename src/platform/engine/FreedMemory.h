#pragma once

#include "platform/engine/SerialQueue.h"

#include <memory>

namespace rz {

// Memory that many short-lived things freed (a burst of calls: dialogs and transactions on the
// SIP threads, call windows on the main thread) stays with the C library's allocator, each
// thread's arena keeping its own pages; giving it back makes the program as small as before.
namespace FreedMemory {

// Gives the freed memory back to the system on `queue` once `quiet` has passed since the
// last call of this (a burst asks many times and pays once, after it).
void giveBackAfter(const std::shared_ptr<SerialQueue>& queue, Duration quiet);

} // namespace FreedMemory

} // namespace rz
