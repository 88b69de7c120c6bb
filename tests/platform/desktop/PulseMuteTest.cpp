// The program's microphone mute and the headset's mute switch on a private PulseAudio whose
// null sources stand in for microphones.
#include "platform/desktop/PulseHeadsetMuteMonitor.h"
#include "platform/desktop/PulseInputMute.h"

#include "platform/audio/PulseAudioBackend.h"
#include "support/PulseAudioServer.h"
#include "support/TempDir.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QList>

#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>

namespace rz {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;
using test::PulseAudioServer;

// Runs each test against a PulseAudio server of its own, records from its null sources through
// PulseAudioBackend and judges the result from outside with pactl. The mute test boils the list of
// recordings down to a Tally that separates this process from others by process id. The monitor
// test collects the handler's calls in a list while it lets Qt events run. The isolation happens
// before main(), ahead of any server or client, and both tests stop if it failed.
const bool isolated = PulseAudioServer::isolateThisProcess();

// One recording stream as pactl lists it.
struct SourceOutput {
    bool muted = false;
    // Stays empty when the listing names no process; tally() then counts the recording among the
    // others.
    std::string processId;
};

// Turns pactl's text into entries: a header line opens a new one and the lines after it fill the
// last one. Lines ahead of the first header belong to no recording and are skipped.
std::vector<SourceOutput> sourceOutputs(const PulseAudioServer& pulse)
{
    std::vector<SourceOutput> outputs;
    std::istringstream in(pulse.pactl({"list", "source-outputs"}).output);
    for (std::string line; std::getline(in, line);) {
        // Gives the rest of the line behind key, wherever key stands, so indentation does not
        // matter: "Mute: yes" yields "yes". For the process id the rest still ends in a quote,
        // which is cut off below.
        const auto value = [&](const std::string& key) {
            const auto at = line.find(key);
            return at == std::string::npos ? std::optional<std::string>() : line.substr(at + key.size());
        };
        // Searching backwards from position 0 can only match at the start of the line.
        if (line.rfind("Source Output #", 0) == 0)
            outputs.emplace_back();
        else if (outputs.empty())
            continue;
        else if (auto m = value("Mute: "))
            outputs.back().muted = *m == "yes";
        else if (auto p = value("application.process.id = \""))
            outputs.back().processId = p->substr(0, p->find('"'));
    }
    return outputs;
}

// How many recordings of this process, and of others, are there, and how many are muted.
struct Tally {
    int ours = 0;
    int oursMuted = 0;
    int others = 0;
    int othersMuted = 0;
    // Compares all four counts, so Tally{1, 1, 1, 0} also demands that the other program's
    // recording is still there and unmuted.
    friend bool operator==(const Tally&, const Tally&) = default;
};

Tally tally(const PulseAudioServer& pulse)
{
    Tally t;
    const std::string us = std::to_string(::getpid());
    for (const SourceOutput& o : sourceOutputs(pulse)) {
        if (o.processId == us) {
            ++t.ours;
            t.oursMuted += o.muted;
        } else {
            ++t.others;
            t.othersMuted += o.muted;
        }
    }
    return t;
}

void PrintTo(const Tally& t, std::ostream* os)
{
    *os << "ours " << t.ours << " (" << t.oursMuted << " muted), others " << t.others << " (" << t.othersMuted << " muted)";
}

bool sourceMuted(const PulseAudioServer& pulse, const std::string& source)
{
    // Anything without "yes" reads as unmuted, including a call that printed nothing.
    return pulse.pactl({"get-source-mute", source}).output.find("yes") != std::string::npos;
}

// The samples are thrown away; the tests only need the stream to exist, and they hold on to it so
// that it stays listed.
std::unique_ptr<CaptureStream> record(PulseAudioBackend& backend, const std::string& source)
{
    std::string error;
    auto stream = backend.openCapture(source, {16000, 1}, [](CaptureBuffer) {}, {}, error);
    EXPECT_TRUE(stream) << error;
    return stream;
}

// Waits until `done` holds, asking pactl every 50 ms.
bool eventually(const std::function<bool()>& done)
{
    return test::waitUntil(done, 5s, 50ms);
}

TEST(PulseInputMute, MutesOnlyThisProgramsRecordingsNeverTheSource)
{
    ASSERT_TRUE(isolated);
    PulseAudioServer pulse({"module-null-source source_name=mic", "module-null-sink sink_name=speaker"});
    ASSERT_TRUE(pulse.running()) << pulse.log();
    PulseAudioBackend backend({.server = pulse.address()});
    auto ours = record(backend, "mic");
    test::TempDir folder("rz-input-mute");
    // A separate process on the same source: it has another process id, and muting the source
    // itself would silence it as well.
    auto other = test::PeerProcess::start(pulse.recordCommand("mic", folder / "other.raw"), folder / "parec.log");
    ASSERT_TRUE(other);
    // Both recordings must be listed unmuted first, so that the later change is the work of the
    // mute.
    ASSERT_TRUE(eventually([&] { return tally(pulse) == Tally{1, 0, 1, 0}; })) << ::testing::PrintToString(tally(pulse));

    PulseInputMute mute({.server = pulse.address()});
    mute.setMuted(true);
    EXPECT_TRUE(mute.isMuted());
    EXPECT_TRUE(eventually([&] { return tally(pulse) == Tally{1, 1, 1, 0}; })) << ::testing::PrintToString(tally(pulse));
    EXPECT_FALSE(sourceMuted(pulse, "mic"));

    // A recording that starts while the mute is on hears silence too.
    auto later = record(backend, "mic");
    // The second stream opened after setMuted(true), so the mute has to notice new recordings, not
    // just go through the present ones.
    EXPECT_TRUE(eventually([&] { return tally(pulse) == Tally{2, 2, 1, 0}; })) << ::testing::PrintToString(tally(pulse));

    mute.setMuted(false);
    EXPECT_FALSE(mute.isMuted());
    EXPECT_TRUE(eventually([&] { return tally(pulse) == Tally{2, 0, 1, 0}; })) << ::testing::PrintToString(tally(pulse));
    EXPECT_FALSE(sourceMuted(pulse, "mic"));
    other->stop();
}

TEST(PulseHeadsetMuteMonitor, ReportsEachFlipOfTheSourceInUseOnce)
{
    ASSERT_TRUE(isolated);
    PulseAudioServer pulse({"module-null-source source_name=desk_mic", "module-null-source source_name=headset_mic",
                            "module-null-sink sink_name=speaker"});
    ASSERT_TRUE(pulse.running()) << pulse.log();
    // Two microphones are loaded, so the default is set explicitly before the monitor looks for
    // it.
    pulse.setDefaultSource("desk_mic");

    PulseHeadsetMuteMonitor monitor({.server = pulse.address()});
    QList<bool> flips;
    monitor.setHandler([&](bool muted) { flips.append(muted); });
    // A flip made before the source is watched could go unseen, hence the wait.
    ASSERT_TRUE(processEventsUntil([&] { return monitor.watchedSource() == "desk_mic"; }));
    // The condition is never met, so events run for the full 300 ms. That gives a surplus or late
    // report time to arrive before the list is compared.
    auto quietThen = [&] {
        processEventsUntil([] { return false; }, 300ms);
        return flips;
    };

    // Recording nothing, the default source is the one in use.
    pulse.pactl({"set-source-mute", "desk_mic", "1"});
    // Waits for each report before flipping back; two flips in quick succession could look like no
    // change.
    ASSERT_TRUE(processEventsUntil([&] { return flips.size() >= 1; }));
    pulse.pactl({"set-source-mute", "desk_mic", "0"});
    ASSERT_TRUE(processEventsUntil([&] { return flips.size() >= 2; }));
    // Changes the source without touching its mute state, so it must not add an entry.
    pulse.pactl({"set-source-volume", "desk_mic", "40%"}); // no flip
    EXPECT_EQ(quietThen(), (QList<bool>{true, false}));

    // While this program records from the headset, the headset's switch counts.
    PulseAudioBackend backend({.server = pulse.address()});
    auto call = record(backend, "headset_mic");
    ASSERT_TRUE(processEventsUntil([&] { return monitor.watchedSource() == "headset_mic"; }));
    // The default source is no longer the one in use, so its switch adds nothing. Moving to the
    // headset added nothing either.
    pulse.pactl({"set-source-mute", "desk_mic", "1"});
    EXPECT_EQ(quietThen(), (QList<bool>{true, false}));
    pulse.pactl({"set-source-mute", "headset_mic", "1"});
    ASSERT_TRUE(processEventsUntil([&] { return flips.size() >= 3; }));
    EXPECT_EQ(quietThen(), (QList<bool>{true, false, true}));

    // Without a handler nothing is watched, and nothing arrives.
    monitor.setHandler({});
    pulse.pactl({"set-source-mute", "headset_mic", "0"});
    EXPECT_EQ(quietThen(), (QList<bool>{true, false, true}));
    // Clearing the handler also ends the watching, at the latest by the end of the quiet wait.
    EXPECT_EQ(monitor.watchedSource(), "");
}

} // namespace
} // namespace rz
