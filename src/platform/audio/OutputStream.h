#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace rz {

// A running playback stream of the sound server: mono 32-bit float at the rate it was opened
// with (see AudioBackend::openOutput). Blocks play in the order they were scheduled; while
// none is waiting the stream plays silence, so the device never runs dry and the delay stays
// constant. Releasing it stops it.
class OutputStream {
public:
    using Completion = std::function<void()>;
    // Sees every block on its way to the device, silence included, with the time until its
    // first sample sounds. Runs on the server's thread: it must only copy what it needs.
    using RenderTap = std::function<void(std::span<const float> samples, std::chrono::nanoseconds untilHeard)>;

    virtual ~OutputStream() = default;

    // Any thread, returns at once (a call's stream may wait for the server's lock, never for
    // the device). `completion` runs once the block has gone to the device, or for a call's
    // stream to the server, which plays it in turn: on the server's thread or the caller's.
    // After stop() a block neither plays nor completes.
    virtual void schedule(std::vector<float> samples, Completion completion) = 0;
    virtual void stop() = 0;
    // Blocks that found the device run dry since the stream opened (it had played all it was
    // given and filled the wait with silence, a gap the listener heard); the first block does
    // not count. Any thread, without waiting. A stream that cannot tell says 0.
    virtual std::size_t underruns() const { return 0; }
};

} // namespace rz
