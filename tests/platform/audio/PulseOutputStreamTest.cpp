// A call's speaker stream against a private PulseAudio whose speaker is a null sink: the sink
// it plays into runs at a few milliseconds of latency, not at the sink's floor (where the server
// would wake thousands of times a second for the call), what waits at the server stays
// about one frame long, and a frame is heard a few milliseconds after the playout clock hands
// it over, with no queue of ours in between.
#include "platform/audio/PulseAudioBackend.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rz::test::pulse_output_stream {

using namespace std::chrono_literals;

const bool isolated = PulseAudioServer::isolateThisProcess();

// The number of microseconds after `label` in the block of `listing` that starts at `from`.
std::optional<long> usecAfter(const std::string& listing, std::size_t from, const std::string& label)
{
    const auto at = listing.find(label, from);
    if (at == std::string::npos)
        return std::nullopt;
    return std::atol(listing.c_str() + at + label.size());
}

struct Latencies {
    long sinkConfigured = 0; // what the sink was set to, in µs
    long streamBuffer = 0;   // what waits in the stream at the server, in µs
};

std::optional<Latencies> latencies(const PulseAudioServer& pulse)
{
    const std::string sinks = pulse.pactl({"list", "sinks"}).output;
    const auto speakers = sinks.find("Name: speakers\n");
    const std::string inputs = pulse.pactl({"list", "sink-inputs"}).output;
    if (speakers == std::string::npos || inputs.find("Sink Input #") == std::string::npos)
        return std::nullopt;
    const auto configured = usecAfter(sinks, speakers, "configured ");
    const auto buffer = usecAfter(inputs, 0, "Buffer Latency: ");
    if (!configured || !buffer)
        return std::nullopt;
    return Latencies{*configured, *buffer};
}

// A private PulseAudio whose speaker is a null sink, our backend on it, and a call's speaker
// stream opened by open().
struct SpeakerSink {
    PulseAudioServer pulse{{"module-null-sink sink_name=speakers"}};
    PulseAudioBackend backend{PulseAudioBackend::Options{.server = pulse.address(), .timeout = 2000ms}};
    std::unique_ptr<OutputStream> speaker;

    void open(double rate)
    {
        ASSERT_TRUE(pulse.running()) << pulse.log();
        std::string error;
        speaker = backend.openOutput("speakers", rate, nullptr, nullptr, error);
        ASSERT_TRUE(speaker) << error;
    }
};

TEST(CallSpeakerOnPulse, TheSinkRunsAtAFewMillisecondsAndTheServerHoldsAboutOneFrame)
{
    ASSERT_TRUE(isolated);
    for (const double rate : {8000.0, 16000.0}) {
        SCOPED_TRACE(rate);
        SpeakerSink sink;
        ASSERT_NO_FATAL_FAILURE(sink.open(rate));
        std::optional<Latencies> seen;
        ASSERT_TRUE(waitUntil([&] { return (seen = latencies(sink.pulse)) && seen->sinkConfigured > 0; }, 5s));
        // A sink at its floor (0.5 ms for a null sink) is the fault; much more than a few
        // milliseconds would hold the caller's voice back, or leave the stream too little of
        // a cushion.
        EXPECT_GE(seen->sinkConfigured, 1500);
        EXPECT_LE(seen->sinkConfigured, 10000);
        EXPECT_LE(seen->sinkConfigured + seen->streamBuffer, 22000);
        sink.speaker->stop();
    }
}

// Onsets on a sink's monitor: a sample louder than a tenth after at least 200 ms of quieter
// ones, timed when the sink plays it (the block's arrival less the monitor's latency, which is
// below zero by what the sink mixed ahead).
class MonitorOnsets {
public:
    using Clock = std::chrono::steady_clock;

    MonitorOnsets(AudioBackend& backend, const std::string& source, double rate) : rate_(rate)
    {
        std::string error;
        stream_ = backend.openCapture(source, {rate, 1}, [this](CaptureBuffer buffer) { take(buffer); }, nullptr, error);
    }
    ~MonitorOnsets()
    {
        if (stream_)
            stream_->stop();
    }
    bool running() const { return stream_ != nullptr; }
    std::vector<Clock::time_point> onsets() const
    {
        std::lock_guard guard(mutex_);
        return onsets_;
    }

private:
    // A null sink plays by the system clock, so its monitor's samples keep time by their
    // count: each block's arrival less its latency says when sample 0 played, and the median
    // of the first blocks' readings holds for the rest. (Readings of a monitor's latency wander
    // by milliseconds on a busy machine; a count does not.)
    static constexpr std::size_t readingsForStart = 25;

    void take(const CaptureBuffer& buffer)
    {
        const auto arrival = Clock::now();
        const auto* samples = reinterpret_cast<const float*>(buffer.data.data());
        std::lock_guard guard(mutex_);
        const auto counted = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames_) / rate_));
        if (startReadings_.size() < readingsForStart) {
            startReadings_.push_back(arrival - std::chrono::duration_cast<Clock::duration>(buffer.delay) - counted);
            std::vector<Clock::time_point> sorted = startReadings_;
            std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
            start_ = sorted[sorted.size() / 2];
        }
        for (std::uint32_t i = 0; i < buffer.frames; ++i) {
            if (std::abs(samples[i]) <= 0.1f)
                continue;
            const auto at = start_ + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(double(frames_ + i) / rate_));
            if (!lastLoud_ || at - *lastLoud_ > 200ms)
                onsets_.push_back(at);
            lastLoud_ = at;
        }
        frames_ += buffer.frames;
    }

    const double rate_;
    std::unique_ptr<CaptureStream> stream_;
    mutable std::mutex mutex_;
    std::uint64_t frames_ = 0;
    std::vector<Clock::time_point> startReadings_;
    Clock::time_point start_;
    std::optional<Clock::time_point> lastLoud_;
    std::vector<Clock::time_point> onsets_;
};

TEST(CallSpeakerOnPulse, AFrameSoundsAMarginAfterThePlayoutClockHandsItOver)
{
    // Frames of 20 ms on a clock of their own, as the playout clock hands them over; every
    // fifteenth is a burst of tone that starts loud. A queue of ours between them and the
    // server, answering the server's requests, held each frame 15 to 30 ms longer than the
    // server's margin of a few milliseconds.
    ASSERT_TRUE(isolated);
    constexpr double rate = 8000;
    constexpr std::size_t frameSamples = 160;
    SpeakerSink sink;
    MonitorOnsets ear(sink.backend, "speakers.monitor", rate);
    ASSERT_TRUE(ear.running());
    ASSERT_NO_FATAL_FAILURE(sink.open(rate));
    OutputStream& speaker = *sink.speaker;

    std::vector<float> burst(frameSamples);
    for (std::size_t i = 0; i < frameSamples; ++i)
        burst[i] = float(0.5 * std::cos(2 * std::numbers::pi * 1000 * double(i) / rate));
    std::vector<MonitorOnsets::Clock::time_point> handedOver;
    const auto start = MonitorOnsets::Clock::now();
    for (int k = 0; k < 200; ++k) {
        // The frame clock: each frame at its time on the grid.
        std::this_thread::sleep_until(start + k * 20ms);
        const bool loud = k % 15 == 14;
        if (loud)
            handedOver.push_back(MonitorOnsets::Clock::now());
        speaker.schedule(loud ? burst : std::vector<float>(frameSamples, 0.0f), nullptr);
    }
    std::vector<double> delays; // ms, from handing a burst over to hearing it
    ASSERT_TRUE(waitUntil(
        [&] {
            delays.clear();
            const auto heard = ear.onsets();
            // The first bursts come while the stream settles.
            for (std::size_t b = 3; b < handedOver.size(); ++b) {
                const auto at = std::find_if(heard.begin(), heard.end(),
                                             [&](auto h) { return h > handedOver[b] - 5ms && h < handedOver[b] + 250ms; });
                if (at != heard.end())
                    delays.push_back(std::chrono::duration<double, std::milli>(*at - handedOver[b]).count());
            }
            return delays.size() == handedOver.size() - 3;
        },
        5s))
        << delays.size() << " of " << handedOver.size() - 3 << " bursts heard" << [&] {
               std::string text;
               for (auto h : ear.onsets())
                   text += " " + std::to_string(std::chrono::duration<double, std::milli>(h - start).count());
               text += " /";
               for (auto h : handedOver)
                   text += " " + std::to_string(std::chrono::duration<double, std::milli>(h - start).count());
               return text;
           }();
    speaker.stop();
    std::string all;
    for (double d : delays)
        all += " " + std::to_string(d);
    // A frame handed over on time sounds after the server's margin, 6 ms to begin with, and
    // what the sink has mixed ahead of what is heard, up to its latency of 4 ms. A queue that
    // waits for the server's requests never gets below 18 ms: the server then holds at least
    // its target less one request, and the queue its own margin on top. Where the frame clock
    // itself comes late on a busy machine, the margin grows by a few milliseconds.
    EXPECT_LE(*std::min_element(delays.begin(), delays.end()), 14.0) << all;
}

TEST(CallSpeakerOnPulse, AFrameThatComesAfterTheServerRanDryCountsAsAnUnderrun)
{
    // The playout clock hands over frames every 20 ms, stalls for 100 ms once (a loaded
    // machine), and goes on: the frame after the stall finds the server played out, a gap the
    // user heard, and the stream counts it for the engine's statistics.
    ASSERT_TRUE(isolated);
    constexpr double rate = 8000;
    SpeakerSink sink;
    ASSERT_NO_FATAL_FAILURE(sink.open(rate));
    OutputStream& speaker = *sink.speaker;
    const std::vector<float> frame(160, 0.25f);
    auto due = std::chrono::steady_clock::now();
    for (int k = 0; k < 30; ++k) {
        due += k == 15 ? 120ms : 20ms;
        std::this_thread::sleep_until(due);
        speaker.schedule(frame, nullptr);
    }
    EXPECT_GE(speaker.underruns(), 1u);
    const auto counted = speaker.underruns();
    speaker.stop();
    // What was counted stays readable once the stream is stopped.
    EXPECT_EQ(speaker.underruns(), counted);
}

} // namespace rz::test::pulse_output_stream
