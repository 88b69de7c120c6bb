// The greeting sheets' rules without a window: when a greeting can be recorded on this
// desktop, and what of a typed text is spoken into a greeting.
#include "ui/settings/announcements/MicrophoneCheck.h"
#include "ui/settings/announcements/SpeechGreeting.h"

#include <gtest/gtest.h>

namespace rz {
namespace greeting_sheet_rules_test {

// Builds just the two fields that matter here: the name, which a default source is matched by, and
// the monitor flag.
SoundServerState::Endpoint source(const char* name, bool monitor)
{
    SoundServerState::Endpoint endpoint;
    endpoint.name = name;
    endpoint.isMonitor = monitor;
    return endpoint;
}

// A monitor plays back what a speaker puts out, so it does not count as a microphone on its own.
// Choosing it as the default source makes it count.
TEST(MicrophoneCheck, AMicrophoneIsASourceThatIsNoMonitorOrTheDefaultOne)
{
    SoundServerState none;
    SoundServerState onlyMonitor;
    onlyMonitor.sources = {source("alsa_output.monitor", true)};
    // The later states are copies of the one with only a monitor, so each differs from it in a
    // single point: one more source, or a default.
    SoundServerState microphone = onlyMonitor;
    microphone.sources.push_back(source("alsa_input.usb", false));
    SoundServerState monitorAsDefault = onlyMonitor;
    monitorAsDefault.defaultSource = "alsa_output.monitor";
    // An empty optional stands for no sound server at all, a default state for a server without
    // sources; both mean no microphone.
    const struct {
        const char* what;
        std::optional<SoundServerState> state;
        bool present;
    } rows[] = {
        {"no sound server", std::nullopt, false},
        {"no source", none, false},
        {"only a speaker's monitor", onlyMonitor, false},
        {"a microphone", microphone, true},
        {"a monitor chosen as the default source", monitorAsDefault, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MicrophoneCheck::hasMicrophone(row.state), row.present) << row.what;
}

TEST(SpeechGreeting, TheSpokenTextIsTheTextWithoutBlanksAndLineBreaksAround)
{
    // Only the ends are trimmed: the empty line between two sentences stays, and a text of nothing
    // but white space becomes empty.
    const std::pair<const char*, const char*> rows[] = {
        {"Guten Tag", "Guten Tag"},
        {"\n\n  Guten Tag.\n\n", "Guten Tag."},
        {"Zeile eins\n\nZeile zwei", "Zeile eins\n\nZeile zwei"},
        {" \t\r\n ", ""},
        {"", ""},
    };
    for (const auto& [typed, spoken] : rows)
        EXPECT_EQ(SpeechGreeting::spokenText(QString::fromUtf8(typed)), QString::fromUtf8(spoken)) << typed;
}

} // namespace greeting_sheet_rules_test
} // namespace rz
