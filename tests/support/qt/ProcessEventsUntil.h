#pragma once

#include <chrono>
#include <functional>

namespace rz::test {

// Runs the main thread's events until `done` holds or `limit` has passed; returns done().
// For work that reports back through queued signals or the thread pool.
bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5));

} // namespace rz::test
