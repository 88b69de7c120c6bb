// Echo cancellation of the voice-processing chain: the far end played through the engine
// comes back into the microphone later and weaker, as from a loudspeaker in the room, and
// must leave the engine far weaker still. Generated signals, virtual time.
#include "media/audio/AudioEngineFixture.h"
#include "media/audio/AudioSignals.h"

#include <gtest/gtest.h>

#include <deque>

namespace rz::test {
namespace {

using namespace std::chrono_literals;

struct EchoCase {
    bool wideband;
    std::chrono::milliseconds delay;
    float gain;
};

class AudioIOEcho : public AudioEngineTest, public testing::WithParamInterface<EchoCase> {
protected:
    AudioIOEcho() : AudioEngineTest(FakeAudioBackend::Options{false}) {}
};

TEST_P(AudioIOEcho, TheVoiceProcessingChainRemovesTheEchoOfWhatItPlays)
{
    const EchoCase c = GetParam();
    audio->setWideband(c.wideband);
    audio->start();
    settle();
    ASSERT_TRUE(audio->stats().voiceProcessing);

    const double rate = c.wideband ? 16000 : 8000;
    const std::size_t frame = c.wideband ? 320 : 160;
    const std::size_t piece = frame / 2; // the device works in 10 ms
    const auto far = speechLike(rate, 12.0);
    // The room: what the speaker plays reaches the microphone `delay` later, scaled, with a
    // little noise of its own.
    std::deque<float> room(std::size_t(rate * double(c.delay.count()) / 1000.0), 0.0f);
    std::mt19937 random(7);
    std::normal_distribution<float> hiss(0, 0.0005f);

    const std::size_t measureFrom = std::size_t(rate * 6); // after convergence
    double echoIn = 0;
    std::size_t measured = 0;
    for (std::size_t at = 0; at + frame <= far.size(); at += frame) {
        AudioIO::Frame received{int(rate), std::vector<std::int16_t>(frame)};
        for (std::size_t i = 0; i < frame; ++i)
            received[i] = std::int16_t(far[at + i] * 32767);
        audio->play(received);
        for (int half = 0; half < 2; ++half) {
            const std::vector<float> heard = sound->render(piece);
            std::vector<float> microphone(piece);
            for (std::size_t i = 0; i < piece; ++i) {
                room.push_back(heard[i]);
                microphone[i] = c.gain * room.front() + hiss(random);
                room.pop_front();
            }
            if (at >= measureFrom) {
                for (float x : microphone)
                    echoIn += double(x) * x;
                measured += piece;
            }
            sound->feedMicrophone(microphone, rate);
            settle(10ms);
        }
    }
    const auto frames = takeFrames();
    ASSERT_GE(frames.size(), far.size() / frame - 2);
    double echoOut = 0;
    std::size_t counted = 0;
    for (std::size_t f = frames.size() - measured / frame; f < frames.size(); ++f)
        for (std::int16_t s : frames[f]) {
            echoOut += (s / 32768.0) * (s / 32768.0);
            ++counted;
        }
    ASSERT_GT(echoIn, 0);
    const double reduction = 10 * std::log10((echoIn / double(measured)) / std::max(echoOut / double(counted), 1e-12));
    EXPECT_GE(reduction, 20.0) << "echo reduced by only " << reduction << " dB";
    RecordProperty("reduction_dB", std::to_string(reduction));
}

INSTANTIATE_TEST_SUITE_P(DelaysAndRates, AudioIOEcho,
                         testing::Values(EchoCase{false, 40ms, 0.5f}, EchoCase{false, 120ms, 0.8f},
                                         EchoCase{true, 60ms, 0.5f}),
                         [](const testing::TestParamInfo<EchoCase>& info) {
                             return std::string(info.param.wideband ? "Wideband" : "Narrowband") + "Delay"
                                    + std::to_string(info.param.delay.count()) + "ms";
                         });

} // namespace
} // namespace rz::test
