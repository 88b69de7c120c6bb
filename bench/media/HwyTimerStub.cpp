// Preloaded into the codec instruction count only. libavcodec pulls in libhwy (through
// libjxl), whose start-up code asks this function for the timer's resolution; the real one
// runs RDTSCP, which valgrind 3.19 does not know, and the run stops before main. Nothing
// the count measures uses the timer.
#include <cstdint>

namespace hwy::platform {

__attribute__((visibility("default"))) std::uint64_t TimerResolution()
{
    return 1;
}

} // namespace hwy::platform
