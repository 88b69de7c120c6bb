// Echo cancellation of the voice-processing chain: the far end played through the engine
// comes back into the microphone later and weaker, as from a loudspeaker in the room, and
// must leave the engine far weaker still. Generated signals, virtual time.
#include "media/audio/AudioEngineFixture.h"
#include "media/audio/AudioSignals.h"

#include <gtest/gtest.h>

#include <deque>

namespace rz::test {
namespace audio_io_echo_test {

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

// What the engine sends during one call in a simulated room: the far end's speech (if any)
// played through the engine reaches the microphone `delay` later, scaled by `gain`, with the
// near end's own speech (if any) on top. Each call has a fresh engine.
struct RoomCall {
    std::vector<float> sent;       // the engine's frames, one after another
    double echoEnergyPerSample{0}; // of the echo at the microphone, from `from` on
};

struct Room {
    float gain;
    double delay; // seconds
};

RoomCall callInRoom(std::span<const float> far, std::span<const float> near, double rate, Room room, std::size_t from)
{
    auto time = VirtualTime::create();
    auto sound = FakeAudioBackend::withDevices(FakeAudioBackend::Options{false});
    AudioIOListener listener;
    auto audio = AudioIO::create(AudioIO::Environment{time, sound});
    listener.listenTo(*audio);
    audio->setWideband(rate > 12000);
    audio->start();
    time->runDue();
    const std::size_t frame = AudioFrame::samplesPerFrame(int(rate));
    const std::size_t piece = frame / 2;
    const std::size_t length = std::max(far.size(), near.size());
    std::deque<float> air(std::size_t(rate * room.delay), 0.0f);
    RoomCall call;
    double echo = 0;
    for (std::size_t at = 0; at + frame <= length; at += frame) {
        AudioIO::Frame received = AudioFrame::silence(int(rate));
        for (std::size_t i = 0; i < frame && at + i < far.size(); ++i)
            received[i] = std::int16_t(far[at + i] * 32767);
        audio->play(received);
        for (std::size_t half = 0; half < 2; ++half) {
            const std::vector<float> heard = sound->render(piece);
            std::vector<float> microphone(piece);
            for (std::size_t i = 0; i < piece; ++i) {
                air.push_back(heard[i]);
                const float echoed = room.gain * air.front();
                air.pop_front();
                const std::size_t n = at + half * piece + i;
                microphone[i] = echoed + (n < near.size() ? near[n] : 0.0f);
                if (n >= from)
                    echo += double(echoed) * echoed;
            }
            sound->feedMicrophone(microphone, rate);
            time->runDue();
            time->advance(10ms);
        }
    }
    for (const AudioIO::Frame& f : listener.takeFrames())
        for (std::int16_t x : f)
            call.sent.push_back(float(x) / 32768.0f);
    call.echoEnergyPerSample = echo / double(length - from);
    audio->stop();
    time->runDue();
    return call;
}

// The level of `signal` in dB over the 20 ms frames from `from` on where `guide` is loud.
double levelWhereLoud(std::span<const float> signal, std::span<const float> guide, std::size_t frame, std::size_t from)
{
    double loudest = 0;
    for (std::size_t at = from; at + frame <= guide.size(); at += frame)
        loudest = std::max(loudest, rms(guide.subspan(at, frame)));
    double energy = 0;
    std::size_t counted = 0;
    for (std::size_t at = from; at + frame <= guide.size() && at + frame <= signal.size(); at += frame) {
        if (rms(guide.subspan(at, frame)) < 0.3 * loudest)
            continue;
        for (float x : signal.subspan(at, frame))
            energy += double(x) * x;
        counted += frame;
    }
    return 10 * std::log10(std::max(energy / double(std::max<std::size_t>(counted, 1)), 1e-12));
}

struct DoubleTalkCase {
    double rate;
    Room room;
};

class AudioIODoubleTalk : public testing::TestWithParam<DoubleTalkCase> {};

TEST_P(AudioIODoubleTalk, WhileBothTalkTheNearEndKeepsItsLevelAndTheEchoStaysGone)
{
    const auto [rate, room] = GetParam();
    const std::size_t frame = AudioFrame::samplesPerFrame(int(rate));
    const std::size_t from = std::size_t(rate * 6); // once the canceller has converged
    // Two voices: a low one at the far end, a higher one talking over it at the near end.
    const auto far = speechLike(rate, 14.0, 1, 120);
    const auto near = speechLike(rate, 14.0, 2, 210);
    const std::vector<float> none;

    const RoomCall echoOnly = callInRoom(far, none, rate, room, from);
    const RoomCall nearOnly = callInRoom(none, near, rate, room, from);
    const RoomCall both = callInRoom(far, near, rate, room, from);

    double left = 0;
    for (std::size_t i = from; i < echoOnly.sent.size(); ++i)
        left += double(echoOnly.sent[i]) * echoOnly.sent[i];
    left /= double(echoOnly.sent.size() - from);
    const double reduction = 10 * std::log10(echoOnly.echoEnergyPerSample / std::max(left, 1e-12));
    // The near end alone sets the level to keep; both calls are judged over the frames where
    // it talks.
    const double alone = levelWhereLoud(nearOnly.sent, nearOnly.sent, frame, from);
    const double overTalk = levelWhereLoud(both.sent, nearOnly.sent, frame, from);
    EXPECT_GE(reduction, 30.0) << "echo reduced by only " << reduction << " dB";
    EXPECT_NEAR(overTalk, alone, 3.0) << "the near end at " << alone << " dB alone, " << overTalk << " dB in double talk";
    RecordProperty("reduction_dB", std::to_string(reduction));
    RecordProperty("doubleTalkLoss_dB", std::to_string(alone - overTalk));
}

INSTANTIATE_TEST_SUITE_P(Rooms, AudioIODoubleTalk,
                         testing::Values(DoubleTalkCase{8000, {0.5f, 0.04}}, DoubleTalkCase{16000, {0.5f, 0.04}},
                                         DoubleTalkCase{8000, {0.8f, 0.12}}, DoubleTalkCase{16000, {0.8f, 0.12}}),
                         [](const testing::TestParamInfo<DoubleTalkCase>& info) {
                             return std::string(info.param.rate > 12000 ? "Wideband" : "Narrowband")
                                    + (info.param.room.gain > 0.6f ? "LoudRoom" : "Room");
                         });

// A fresh noise suppressor took the first words for the room's noise: the first 40 ms of a
// call came out about 5 dB softer than the same words a second later.
TEST(AudioIOCallStart, TheFirstWordsOfACallAreNotSoft)
{
    for (const double rate : {8000.0, 16000.0}) {
        SCOPED_TRACE(rate);
        // A second of speech from a loud syllable on, said twice.
        const auto voice = speechLike(rate, 1.15, 4);
        std::vector<float> near(voice.begin() + std::ptrdiff_t(rate * 0.15), voice.end());
        near.insert(near.end(), near.begin(), near.end());
        const RoomCall call = callInRoom({}, near, rate, Room{0.5f, 0.04}, 0);
        const std::size_t frame = AudioFrame::samplesPerFrame(int(rate));
        const std::size_t second = std::size_t(rate);
        ASSERT_GE(call.sent.size(), second + 4 * frame);
        // The first 20 ms are the processing's own delay; the 40 ms after them hold the first
        // words, and the same words come a second later.
        const std::span<const float> sent(call.sent);
        const double first = decibels(rms(sent.subspan(frame, 2 * frame)));
        const double again = decibels(rms(sent.subspan(second + frame, 2 * frame)));
        EXPECT_NEAR(first, again, 2.0);
    }
}

} // namespace audio_io_echo_test
} // namespace rz::test
