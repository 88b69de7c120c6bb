#pragma once

#include "platform/audio/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <string>

namespace rz {

// Steps shared by the engine's PulseAudio streams.

// Waits (bounded by the connection's timeout, without the loop lock) until `stream` is ready.
// Returns false with a German `error` when it failed or did not get ready in time. The stream's
// state callback must call connection.notify().
bool waitUntilStreamReady(PulseConnection& connection, pa_stream* stream, std::string& error);

// With the loop lock held: detaches every callback and ends the stream. On the loop thread
// the stream is ended from a deferred step instead, as this may run inside one of the
// stream's own callbacks.
void releaseStream(PulseConnection& connection, pa_stream* stream);

// With the loop lock held: how far the stream's server side is ahead of or behind us
// (playback: until the data just written sounds; record: since the data just read was heard),
// 0 while the server has not told yet.
std::chrono::nanoseconds streamLatency(pa_stream* stream);

// Bytes of `duration` in `spec`.
std::uint32_t bytesFor(std::chrono::milliseconds duration, const pa_sample_spec& spec);

} // namespace rz
