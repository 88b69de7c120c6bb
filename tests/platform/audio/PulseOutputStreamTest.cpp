// A call's speaker stream against a private PulseAudio whose speaker is a null sink: the sink
// it plays into runs at a few milliseconds of latency, not at the sink's floor (where the server
// would wake thousands of times a second for the call), and what waits at the server stays
// about one frame long.
#include "platform/audio/PulseAudioBackend.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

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

TEST(CallSpeakerOnPulse, TheSinkRunsAtAFewMillisecondsAndTheServerHoldsAboutOneFrame)
{
    ASSERT_TRUE(isolated);
    for (const double rate : {8000.0, 16000.0}) {
        SCOPED_TRACE(rate);
        PulseAudioServer pulse{{"module-null-sink sink_name=speakers"}};
        ASSERT_TRUE(pulse.running()) << pulse.log();
        PulseAudioBackend backend(PulseAudioBackend::Options{.server = pulse.address(), .timeout = 2000ms});
        std::string error;
        auto speaker = backend.openOutput("speakers", rate, nullptr, nullptr, error);
        ASSERT_TRUE(speaker) << error;
        std::optional<Latencies> seen;
        ASSERT_TRUE(waitUntil([&] { return (seen = latencies(pulse)) && seen->sinkConfigured > 0; }, 5s));
        // A sink at its floor (0.5 ms for a null sink) is the fault; much more than a few
        // milliseconds would hold the caller's voice back, or leave the stream too little of
        // a cushion.
        EXPECT_GE(seen->sinkConfigured, 1500);
        EXPECT_LE(seen->sinkConfigured, 10000);
        EXPECT_LE(seen->sinkConfigured + seen->streamBuffer, 22000);
        speaker->stop();
    }
}

} // namespace rz::test::pulse_output_stream
