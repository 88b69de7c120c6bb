#pragma once

#include "platform/audio/PulseConnection.h"

#include <span>
#include <string>
#include <string_view>

namespace rz {

// A sink mixes its streams ahead of the device by its latency and wakes the server once per
// latency for that. A frame written later than that can still sound at once where the server
// takes back what it mixed ahead and mixes again with the frame in it (a rewind): then a
// call's speaker lets the sink mix ahead in larger, rarer steps and writes each frame just a
// margin ahead of what is heard. Only PulseAudio itself rewinds (PipeWire never takes back
// what it gave its graph), and of its sinks only those known to: sound cards driven by the
// timer (the ones with a latency that follows their streams) and null sinks, and the filter
// sinks that pass a rewind on to the sink they play into. Anywhere else a frame written behind
// what the sink mixed would lose its start, so the speaker writes ahead of that instead.

// One sink on the way to the device, as the server describes it.
struct SinkDescription {
    std::string driver;          // the module that made it, as "module-null-sink.c"
    bool dynamicLatency = false; // its latency follows what its streams ask for
    std::string master;          // the sink a filter sink plays into; empty for any other
};

// Whether frames written behind what `chain` mixed ahead are mixed again: `chain` is the
// sink a stream plays into, then the sink that one plays into, and so on to the device.
bool sinkRewindsLateWrites(std::string_view serverName, std::span<const SinkDescription> chain);

// The same for `sink` (empty: the server's default sink) on the server behind `connection`,
// false when the server does not answer. Not on the loop thread; every wait is bounded by the
// connection's timeout.
bool sinkRewindsLateWrites(PulseConnection& connection, const std::string& sink);

} // namespace rz
