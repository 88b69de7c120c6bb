// Which sinks a call's speaker trusts to mix again what a frame written late falls into: only
// PulseAudio's own, and of those only sound cards on the timer, null sinks and the filter
// sinks that pass a rewind on to one of them.
#include "platform/audio/PulseSinkRewinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rz::test::pulse_sink_rewinds {

// Checks sinkRewindsLateWrites against a table in which each row gives a server name, a chain of
// sink descriptions and the expected verdict. A chain starts with the outermost sink, and a filter
// is followed by the sink it feeds, so the verdict depends on every link down to the last. The
// constants and filter() build the links that recur, and a failing row is reported by its name.
struct Case {
    std::string name;
    std::string server;
    std::vector<SinkDescription> chain;
    bool rewinds;
};

// An empty master ends a chain: this sink feeds no other. The sound card below differs from the
// interrupts row only in dynamicLatency, so that flag alone decides between the two.
const SinkDescription nullSink{.driver = "module-null-sink.c", .dynamicLatency = true, .master = {}};
const SinkDescription soundCard{.driver = "module-alsa-card.c", .dynamicLatency = true, .master = {}};

// The latency flag is fixed to true, so a filter row that expects false fails for its driver, its
// master or the sink beneath it.
SinkDescription filter(const std::string& driver, const std::string& master)
{
    return {.driver = driver, .dynamicLatency = true, .master = master};
}

TEST(SinkRewinds, OnlyKnownSinksOfPulseAudioItselfAreTrusted)
{
    const std::string pulse = "pulseaudio";
    // Two filters over a null sink pass and four over the same sink do not; the table leaves three
    // undecided.
    const std::vector<Case> cases = {
        {"null sink", pulse, {nullSink}, true},
        {"sound card on the timer", pulse, {soundCard}, true},
        {"sound card on interrupts", pulse, {{.driver = "module-alsa-card.c", .dynamicLatency = false, .master = {}}}, false},
        {"sound card alone", pulse, {{.driver = "module-alsa-sink.c", .dynamicLatency = true, .master = {}}}, true},
        {"PipeWire", "PulseAudio (on PipeWire 0.3.65)", {nullSink}, false},
        {"no server name", "", {nullSink}, false},
        {"Bluetooth headset", pulse, {{.driver = "module-bluez5-device.c", .dynamicLatency = false, .master = {}}}, false},
        {"combined sinks", pulse, {{.driver = "module-combine-sink.c", .dynamicLatency = true, .master = {}}}, false},
        {"network tunnel", pulse, {{.driver = "module-tunnel-sink-new.c", .dynamicLatency = true, .master = {}}}, false},
        {"remap on a sound card", pulse, {filter("module-remap-sink.c", "card"), soundCard}, true},
        {"echo canceller on a remap on a null sink", pulse,
         {filter("module-echo-cancel.c", "remap"), filter("module-remap-sink.c", "null"), nullSink}, true},
        {"filter on a Bluetooth headset", pulse,
         {filter("module-remap-sink.c", "headset"), {.driver = "module-bluez5-device.c", .dynamicLatency = false, .master = {}}},
         false},
        {"filter whose master was not found", pulse, {filter("module-remap-sink.c", "gone")}, false},
        {"filter without a master", pulse, {filter("module-remap-sink.c", "")}, false},
        {"unknown filter on a null sink", pulse, {filter("module-something-sink.c", "null"), nullSink}, false},
        {"filters deeper than followed", pulse,
         {filter("module-remap-sink.c", "a"), filter("module-remap-sink.c", "b"), filter("module-remap-sink.c", "c"),
          filter("module-remap-sink.c", "d"), nullSink},
         false},
        {"no sink", pulse, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sinkRewindsLateWrites(c.server, c.chain), c.rewinds) << c.name;
}

} // namespace rz::test::pulse_sink_rewinds
