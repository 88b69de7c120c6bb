#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace rz {

// Sizes and timing of the engine's PulseAudio streams.

// With the loop lock held: how far the stream's server side is ahead of or behind us
// (playback: until the data just written sounds; record: since the data just read was heard),
// 0 while the server has not told yet.
std::chrono::nanoseconds streamLatency(pa_stream* stream);

// Bytes of `duration` in `spec`.
std::uint32_t bytesFor(std::chrono::milliseconds duration, const pa_sample_spec& spec);

// How long `frames` frames sound at `rate`.
std::chrono::nanoseconds durationOf(std::size_t frames, double rate);

// How many frames sound for `duration` at `rate`.
std::size_t framesFor(std::chrono::milliseconds duration, double rate);

// A rate the engine asked for as a PulseAudio sample rate; 0 (which PulseAudio refuses) for
// one that is not a positive number below a megahertz.
std::uint32_t specRate(double rate);

} // namespace rz
