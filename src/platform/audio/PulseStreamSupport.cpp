/*
 * Converts PulseAudio's latencies, byte counts and sample rates to and from chrono durations and
 * frame counts; the functions keep no state.
 */
#include "platform/audio/PulseStreamSupport.h"

namespace rz {

std::chrono::nanoseconds streamLatency(pa_stream* stream)
{
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &usec, &negative) != 0)
        return std::chrono::nanoseconds(0);
    const auto value = std::chrono::microseconds(usec);
    // PulseAudio reports size and sign apart: 1500 µs with `negative` set becomes -1,500,000 ns.
    return negative ? -std::chrono::nanoseconds(value) : std::chrono::nanoseconds(value);
}

std::uint32_t bytesFor(std::chrono::milliseconds duration, const pa_sample_spec& spec)
{
    return std::uint32_t(pa_usec_to_bytes(pa_usec_t(duration.count()) * PA_USEC_PER_MSEC, &spec));
}

std::chrono::nanoseconds durationOf(std::size_t frames, double rate)
{
    return std::chrono::nanoseconds(std::int64_t(double(frames) * 1e9 / rate));
}

std::size_t framesFor(std::chrono::milliseconds duration, double rate)
{
    return std::size_t(rate * double(duration.count()) / 1000);
}

std::uint32_t specRate(double rate)
{
    // NaN fails both comparisons and so gives 0 too; 44100.7 is cut to 44100.
    return std::uint32_t(rate > 0 && rate < 1e6 ? rate : 0);
}

} // namespace rz
