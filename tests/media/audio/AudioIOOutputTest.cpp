// The speaker side of the audio engine: play() with its bounds, muting, stalls, and the test
// chime.
#include "media/audio/AudioEngineFixture.h"
#include "media/audio/AudioSignals.h"

#include <gtest/gtest.h>

namespace rz::test {
namespace audio_io_output_test {

using namespace std::chrono_literals;

AudioIO::Frame ramp(std::int16_t first, std::size_t length = 160)
{
    AudioIO::Frame frame{8000, std::vector<std::int16_t>(length)};
    for (std::size_t i = 0; i < length; ++i)
        frame[i] = std::int16_t(first + std::int16_t(i));
    return frame;
}

class AudioIOOutput : public AudioEngineTest {};

TEST_F(AudioIOOutput, PlayedFramesReachTheSpeakerInOrder)
{
    startWith(plainCapture());
    settle(600ms);
    audio->play(ramp(0));
    audio->play(ramp(1000));
    audio->play({}); // nothing
    const auto played = sound->played();
    ASSERT_EQ(played.size(), 320u);
    EXPECT_FLOAT_EQ(played[0], 0);
    EXPECT_FLOAT_EQ(played[159], 159 / 32768.0f);
    EXPECT_FLOAT_EQ(played[160], 1000 / 32768.0f);
    EXPECT_EQ(audio->stats().buffersPlayed, 2);
    EXPECT_EQ(audio->stats().buffersDropped, 0);
}

TEST_F(AudioIOOutput, AMutedOutputPlaysSilenceOfTheSameLength)
{
    startWith(plainCapture());
    settle(600ms);
    audio->setOutputMuted(true);
    audio->play(ramp(5000));
    EXPECT_EQ(sound->played(), std::vector<float>(160, 0.0f));
    EXPECT_EQ(audio->stats().buffersPlayed, 1);
}

TEST_F(AudioIOOutput, TheVoiceProcessingChainPlaysTheFramesToo)
{
    audio->start();
    settle();
    audio->play(ramp(300));
    ASSERT_EQ(sound->played().size(), 160u);
    EXPECT_FLOAT_EQ(sound->played()[0], 300 / 32768.0f);
}

TEST_F(AudioIOOutput, AFrameAtAnotherRateThanTheChainIsDroppedNotPlayedAtTheWrongSpeed)
{
    // A 16 kHz frame still on its way while a call falls back from G.722 to G.711.
    startWith(plainCapture());
    settle(600ms);
    audio->play(AudioIO::Frame{16000, std::vector<std::int16_t>(320, 1000)});
    EXPECT_TRUE(sound->played().empty());
    EXPECT_EQ(audio->stats().buffersDropped, 1);
    audio->play(ramp(0));
    EXPECT_EQ(sound->played().size(), 160u);
}

TEST_F(AudioIOOutput, AStoppedEngineDropsFrames)
{
    audio->play(ramp(0));
    EXPECT_EQ(audio->stats().buffersDropped, 1);
}

// The speaker consumes only what the test renders.
class AudioIOOutputQueue : public AudioEngineTest {
protected:
    AudioIOOutputQueue() : AudioEngineTest(FakeAudioBackend::Options{false}) {}
};

TEST_F(AudioIOOutputQueue, AtMostSevenFramesWaitForTheDevice)
{
    startWith(plainCapture());
    settle(600ms);
    for (int i = 0; i < 8; ++i)
        audio->play(ramp(std::int16_t(i * 160)));
    EXPECT_EQ(sound->queuedBlocks(), 7u);
    EXPECT_EQ(audio->stats().buffersDropped, 1);

    const auto heard = sound->render(320);
    EXPECT_FLOAT_EQ(heard[0], 0);
    EXPECT_FLOAT_EQ(heard[319], 319 / 32768.0f);
    EXPECT_EQ(audio->stats().buffersPlayed, 2);
    audio->play(ramp(0));
    EXPECT_EQ(sound->queuedBlocks(), 6u);
}

TEST_F(AudioIOOutputQueue, AnOutputThatTakesNothingForASecondIsRebuilt)
{
    startWith(plainCapture());
    ASSERT_EQ(sound->outputStarts(), 1);
    for (int i = 0; i < 7; ++i)
        audio->play(ramp(0));
    settle(1s);
    audio->play(ramp(0)); // only a second: still just dropped
    EXPECT_EQ(audio->stats().buffersDropped, 1);
    settle(1ms);
    audio->play(ramp(0)); // stalled: this frame makes way for the rebuild
    EXPECT_EQ(audio->stats().buffersDropped, 1);
    EXPECT_EQ(audio->stats().outputRestarts, 1);
    settle(99ms);
    EXPECT_EQ(sound->outputStarts(), 1);
    settle(1ms);
    EXPECT_EQ(sound->outputStarts(), 2);
    EXPECT_EQ(sound->queuedBlocks(), 0u);
    audio->play(ramp(0));
    EXPECT_EQ(sound->queuedBlocks(), 1u);
}

TEST_F(AudioIOOutputQueue, AMicrophoneAppearingMidCallCostsTheSpeakerAMomentAtMost)
{
    // In either chain the engine restarts onto the new microphone; the speaker plays on until
    // the new chain's speaker takes over, so the caller's voice breaks for 100 ms at most.
    for (const bool voiceProcessing : {false, true}) {
        SCOPED_TRACE(voiceProcessing ? "voice processing" : "capture chain");
        sound->remove("fake_mic");
        startWith(voiceProcessing ? AudioSettings{} : plainCapture());
        std::vector<float> heard;
        for (int tick = 0; tick < 100; ++tick) {
            if (tick == 40) {
                sound->addMicrophone("usb_mic", "USB-Mikrofon");
                sound->setDefaultMicrophone("usb_mic");
                ASSERT_TRUE(audio->followSystemDevices());
            }
            audio->play(AudioIO::Frame{8000, std::vector<std::int16_t>(160, 8000)});
            settle();
            const auto played = sound->render(160);
            heard.insert(heard.end(), played.begin(), played.end());
            settle(20ms);
        }
        EXPECT_TRUE(audio->stats().captureRunning);
        std::size_t gap = 0;
        std::size_t longest = 0;
        // From the first sound on.
        const auto first = std::find_if(heard.begin(), heard.end(), [](float x) { return x != 0; });
        for (auto it = first; it != heard.end(); ++it) {
            gap = *it == 0 ? gap + 1 : 0;
            longest = std::max(longest, gap);
        }
        EXPECT_LE(longest, 800u) << "a gap of " << longest / 8 << " ms";
        audio->stop();
        settle();
        sound->remove("usb_mic");
    }
}

TEST_F(AudioIOOutput, TheSpeakersUnderrunsAddUpOverRebuildsAndStartAfreshWithTheNextStart)
{
    // Both chains replace their speaker on a device change, each in its own way.
    for (const bool voiceProcessing : {false, true}) {
        SCOPED_TRACE(voiceProcessing ? "voice processing" : "capture chain");
        startWith(voiceProcessing ? AudioSettings{} : plainCapture());
        settle(3s); // the voice processing chain is rebuilt at most every 2 s
        const int before = sound->outputStarts();
        EXPECT_EQ(audio->stats().speakerUnderruns, 0);
        sound->runDry(2);
        EXPECT_EQ(audio->stats().speakerUnderruns, 2);

        sound->changeDevices();
        settle(600ms);
        settle();
        ASSERT_GT(sound->outputStarts(), before) << "the speaker was not rebuilt";
        EXPECT_EQ(audio->stats().speakerUnderruns, 2) << "the replaced speaker's underruns were lost";
        sound->runDry(3);
        EXPECT_EQ(audio->stats().speakerUnderruns, 5);

        // Stopped and started again at once, before the old speaker is taken down: its
        // underruns belong to the call before.
        audio->stop();
        audio->start();
        EXPECT_EQ(audio->stats().speakerUnderruns, 0);
        settle(600ms);
        EXPECT_EQ(audio->stats().speakerUnderruns, 0);
        sound->runDry(1);
        EXPECT_EQ(audio->stats().speakerUnderruns, 1);
        audio->stop();
        settle();
        EXPECT_EQ(audio->stats().speakerUnderruns, 1) << "a stopped engine still tells its last call's underruns";
    }
}

// ---- The test chime

TEST(AudioIOTestSound, TwoNotesWithAttackDecayAndASecondHarmonic)
{
    const auto chime = AudioIO::testSoundSamples();
    ASSERT_EQ(chime.size(), 70560u); // 1.6 s at 44100 Hz
    EXPECT_EQ(chime[0], 0.0f);
    // At 0.45 s the second note starts from nothing; the first has decayed to e^-1.35.
    const std::size_t second = 19845;
    auto first = [](double t) {
        const double f = 523.25;
        return 0.35 * std::min(t / 0.01, 1.0) * std::exp(-3 * t)
               * (std::sin(2 * std::numbers::pi * f * t) + 0.3 * std::sin(2 * std::numbers::pi * 2 * f * t));
    };
    EXPECT_NEAR(chime[second], first(0.45), 1e-6);
    EXPECT_NEAR(chime[100], first(100 / 44100.0), 1e-6);
    // The notes: 523.25 Hz before the second starts, 392 Hz dominating late.
    const std::span<const float> all(chime);
    EXPECT_GT(toneShare(all.subspan(441, 17000), 523.25, 44100), 0.6);
    EXPECT_GT(toneShare(all.subspan(30000, 20000), 392.0, 44100), 0.6);
}

TEST(AudioIOTestSound, PlaysOnTheChosenDeviceOrTheDefault)
{
    auto sound = FakeAudioBackend::withDevices();
    sound->addSpeaker("desk_phones", "Kopfhörer");

    EXPECT_EQ(AudioIO::playTestSound(*sound, "desk_phones"), "Kopfhörer");
    EXPECT_EQ(AudioIO::playTestSound(*sound, std::nullopt), "Lautsprecher");
    // A microphone has no output channels: the default plays it.
    EXPECT_EQ(AudioIO::playTestSound(*sound, "fake_mic"), "Lautsprecher");
    sound->refuse("desk_phones");
    EXPECT_EQ(AudioIO::playTestSound(*sound, "desk_phones"), "Lautsprecher");
    const auto sounds = sound->detachedSounds();
    ASSERT_EQ(sounds.size(), 4u);
    EXPECT_EQ(sounds[0].sink, "desk_phones");
    EXPECT_EQ(sounds[1].sink, "fake_speaker");
    EXPECT_EQ(sounds[3].sink, "fake_speaker");
    EXPECT_EQ(sounds[0].rate, 44100);
    EXPECT_EQ(sounds[0].samples, AudioIO::testSoundSamples());

    sound->remove("fake_speaker");
    sound->remove("desk_phones");
    EXPECT_EQ(AudioIO::playTestSound(*sound, std::nullopt), "Fehler: Gerät nicht vorhanden");
    sound->setServerReachable(false);
    EXPECT_EQ(AudioIO::playTestSound(*sound, "desk_phones"), "Fehler: Sound-Server nicht erreichbar");
}

TEST(AudioIOTestSound, WithoutADefaultOutputTheNameIsStandard)
{
    auto sound = FakeAudioBackend::withDevices();
    sound->setDefaultSpeaker(""); // the server names no default but still plays
    EXPECT_EQ(AudioIO::playTestSound(*sound, "fake_mic"), "Standard");
    EXPECT_EQ(sound->detachedSounds().at(0).sink, "fake_speaker");
}

} // namespace audio_io_output_test
} // namespace rz::test
