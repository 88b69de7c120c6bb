#pragma once

#include <functional>

namespace rz {

// Where the sound objects run slow work (rendering a ringtone, decoding a theme sound): the
// global thread pool in production; tests keep the jobs and run them when they choose. The
// work hands its result to the main thread through the owner's main queue.
using BackgroundWork = std::function<void(std::function<void()>)>;

BackgroundWork threadPoolWork();

} // namespace rz
