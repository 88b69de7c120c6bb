// The audio engine's connection to a private PulseAudio: its loop thread, which feeds the
// speaker and drains the microphone, asks for an audio thread's priority once, before it
// serves the streams.
#include "platform/audio/PulseAudioBackend.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

namespace rz::test::pulse_connection_test {

using namespace std::chrono_literals;

const bool isolated = PulseAudioServer::isolateThisProcess();

TEST(AudioEngineConnection, ItsLoopThreadAsksForAnAudioThreadOnce)
{
    ASSERT_TRUE(isolated);
    PulseAudioServer pulse{{"module-null-sink sink_name=speakers"}};
    ASSERT_TRUE(pulse.running()) << pulse.log();
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> raised; // label, the thread's name
    PulseAudioBackend backend(PulseAudioBackend::Options{
        .server = pulse.address(), .timeout = 2000ms, .audioThread = [&](const std::string& label) {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            std::lock_guard guard(mutex);
            raised.emplace_back(label, name);
        }});
    std::string error;
    auto speaker = backend.openOutput("speakers", 8000, nullptr, nullptr, error);
    ASSERT_TRUE(speaker) << error;
    auto again = backend.openOutput("speakers", 16000, nullptr, nullptr, error);
    ASSERT_TRUE(again) << error;
    speaker->stop();
    again->stop();
    std::lock_guard guard(mutex);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].first, "reziziriza.pulse");
    // PulseAudio names its loop thread as told, cut to the 15 characters a thread name has.
    EXPECT_EQ(raised[0].second, "reziziriza.puls");
}

} // namespace rz::test::pulse_connection_test
