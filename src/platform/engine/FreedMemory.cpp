#include "platform/engine/FreedMemory.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rz::FreedMemory {

void giveBackAfter(const std::shared_ptr<SerialQueue>& queue, Duration quiet)
{
    static std::mutex mutex;
    static std::shared_ptr<Timer> pending;
    std::lock_guard lock(mutex);
    if (pending)
        pending->cancel();
    pending = queue->postAfter(quiet, [] {
#if defined(__GLIBC__)
        // Every arena, also the free pages inside them, not only the top of the main heap.
        ::malloc_trim(0);
#endif
    });
}

} // namespace rz::FreedMemory
