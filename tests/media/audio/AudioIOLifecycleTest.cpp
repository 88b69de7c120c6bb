// Starting, stopping, routing, restarts and output rebuilds of the audio engine, on the
// in-memory sound server in virtual time.
#include "media/audio/AudioEngineFixture.h"
#include "media/audio/AudioSignals.h"

#include <gtest/gtest.h>

namespace rz::test {
namespace audio_io_lifecycle_test {

using namespace std::chrono_literals;
using Format = AudioBackend::StreamFormat;

// Drives the audio engine through starts, stops, device changes and failures, and checks what it
// opens on a fake sound server. A test usually arranges devices, refusals or settings first, then
// starts the engine and lets virtual time pass with settle before it looks, because the engine
// does much of its work later than the call that asks for it. The results are read from two sides:
// streams and start counts from the sound server, and statistics and notices from the engine. A
// capture format rate of 0 marks the plain capture chain, while the voice processing chain opens
// the microphone at the chain rate.
class AudioIOLifecycle : public AudioEngineTest {};

// Fixes the full picture of an undisturbed start with default settings; the fallback tests further
// down differ from it in single values such as echoText, the capture rate or the notices.
TEST_F(AudioIOLifecycle, DefaultDevicesRunTheVoiceProcessingChainAtTheChainRate)
{
    audio->start();
    audio->start(); // a second start changes nothing
    settle();

    auto captures = sound->openCaptures();
    auto outputs = sound->openOutputs();
    ASSERT_EQ(captures.size(), 1u);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(captures[0].source, "fake_mic");
    EXPECT_EQ(captures[0].format.rate, 8000);
    EXPECT_EQ(captures[0].format.channels, 1);
    EXPECT_EQ(outputs[0].sink, "fake_speaker");
    EXPECT_EQ(outputs[0].rate, 8000);
    // One start for two start() calls: the second must not open another microphone stream.
    EXPECT_EQ(sound->captureStarts(), 1);

    const AudioIO::Stats stats = audio->stats();
    EXPECT_TRUE(stats.running);
    EXPECT_TRUE(stats.captureRunning);
    EXPECT_TRUE(stats.voiceProcessing);
    EXPECT_EQ(stats.echoText, "AN (WebRTC)");
    EXPECT_EQ(stats.noiseText, "AN (WebRTC)");
    EXPECT_TRUE(stats.agc);
    EXPECT_TRUE(stats.highPass);
    EXPECT_EQ(stats.usedChannel, "WebRTC-Sprachverarbeitung");
    EXPECT_EQ(stats.inputDevice, "Mikrofon");
    EXPECT_EQ(stats.inputDeviceID, "fake_mic");
    EXPECT_EQ(stats.outputDevice, "Lautsprecher");
    EXPECT_EQ(stats.outputDeviceUID, "fake_speaker");
    EXPECT_EQ(stats.inputSampleRate, 8000);
    // 48000 Hz and two channels, although the stream above was opened at 8000 Hz: these statistics
    // do not repeat the rate of the engine's own output stream.
    EXPECT_EQ(stats.outputSampleRate, 48000);
    EXPECT_EQ(stats.outputChannels, 2);
    EXPECT_EQ(stats.inputChannels, 1);
    EXPECT_EQ(stats.planReason, "„Mikrofon“ + „Lautsprecher“ (Lautsprecher im Raum) – WebRTC-Echounterdrückung.");
    EXPECT_FALSE(stats.lastError);
    EXPECT_TRUE(takeNotices().empty());

    sound->feedMicrophone(tone(440, 8000, 0.1, 0.3f), 8000);
    settle();
    const auto frames = takeFrames();
    // The processor hands back whole 10 ms pieces: 800 samples make five frames.
    ASSERT_EQ(frames.size(), 5u);
    // Five frames of 160 samples account for all 800 that went in, so nothing is held back. At
    // 8000 Hz each frame lasts 20 ms, which is two of the processor's 10 ms pieces.
    for (const auto& frame : frames)
        EXPECT_EQ(frame.size(), 160u);
}

TEST_F(AudioIOLifecycle, WidebandTakesEffectAtTheNextStart)
{
    audio->setWideband(true);
    audio->start();
    settle();
    EXPECT_EQ(audio->chainRate(), 16000);
    EXPECT_EQ(sound->openOutputs().at(0).rate, 16000);
    // 0.04 s at 16000 Hz are 640 samples, hence two frames of 320. A frame still lasts 20 ms; only
    // its sample count doubles with the rate.
    sound->feedMicrophone(tone(440, 16000, 0.04, 0.3f), 16000);
    settle();
    const auto frames = takeFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), 320u);

    audio->setWideband(false); // while running: no effect
    EXPECT_EQ(audio->chainRate(), 16000);
    // The value set while running is kept, not discarded: the stop and start that follow bring the
    // chain back to 8000 Hz without another setWideband call.
    audio->stop();
    audio->start();
    settle();
    EXPECT_EQ(audio->chainRate(), 8000);
    EXPECT_EQ(sound->openOutputs().at(0).rate, 8000);
}

TEST_F(AudioIOLifecycle, StopRightAfterStartOpensNothing)
{
    // There is no settle between the two calls, so stop arrives before the start has opened a
    // stream. The pending work must then notice that it is no longer wanted.
    audio->start();
    audio->stop();
    // Five seconds leave room for late timers, such as output retries, which must not open
    // anything after the stop.
    settle(5s);
    EXPECT_EQ(sound->captureStarts(), 0);
    EXPECT_EQ(sound->outputStarts(), 0);
    EXPECT_FALSE(audio->stats().running);

    audio->stop(); // while stopped: nothing
    settle();
    EXPECT_FALSE(audio->stats().running);
}

TEST_F(AudioIOLifecycle, StopClosesMicrophoneAndSpeaker)
{
    startWith(plainCapture());
    EXPECT_EQ(sound->openCaptures().size(), 1u);
    EXPECT_EQ(sound->openOutputs().size(), 1u);
    audio->stop();
    settle(5s);
    EXPECT_TRUE(sound->openCaptures().empty());
    EXPECT_TRUE(sound->openOutputs().empty());
    // Still the one start from before the stop: no timer has opened the speaker again in the five
    // seconds since, not even briefly.
    EXPECT_EQ(sound->outputStarts(), 1);
}

// Capture and voice processing run on an audio thread: its queue asks for the raised
// priority before it takes its first buffer. Starting and stopping streams do not need it.
TEST_F(AudioIOLifecycle, TheCaptureQueueAsksForAnAudioThread)
{
    std::vector<std::string> raised;
    // The hook has to be in place before makeEngine builds the engine under test, or a request
    // made early in that engine's life could be missed.
    time->setAudioThreadHook([&](const std::string& label) { raised.push_back(label); });
    makeEngine();
    startWith(plainCapture());
    // Comparing the whole list also shows that the capture queue asks once and that no other queue
    // asks at all.
    EXPECT_EQ(raised, std::vector<std::string>{"reziziriza.capture"});
}

TEST_F(AudioIOLifecycle, CaptureChainRecordsAndPlaysAtOnce)
{
    startWith(plainCapture());
    const auto captures = sound->openCaptures();
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_EQ(captures[0].source, "fake_mic");
    EXPECT_EQ(captures[0].format.rate, 0); // the device's own format
    EXPECT_TRUE(audio->stats().captureRunning);
    EXPECT_FALSE(audio->stats().voiceProcessing);

    // The caller's first words are not lost to a speaker still being built.
    const AudioIO::Frame frame{8000, std::vector<std::int16_t>(160, 1000)};
    audio->play(frame);
    EXPECT_EQ(audio->stats().buffersDropped, 0);
    // The frame counts as played without a settle in between, because the sound server in this
    // fixture takes blocks as they arrive unless it is set up to wait for the test to render.
    EXPECT_EQ(audio->stats().buffersPlayed, 1);
    ASSERT_EQ(sound->openOutputs().size(), 1u);
    EXPECT_EQ(sound->openOutputs()[0].sink, "fake_speaker");
    EXPECT_EQ(audio->stats().outputDevice, "Lautsprecher");
}

TEST_F(AudioIOLifecycle, VoiceProcessingThatCannotStartFallsBackToEchoDampingWithANotice)
{
    sound->setVoiceProcessingAvailable(false);
    audio->start();
    settle();

    // Comparing with a list of one entry checks the number of notices as well as the text: the
    // fallback is reported once.
    EXPECT_EQ(takeNotices(), std::vector<std::string>{
                                 "Echounterdrückung eingeschränkt: WebRTC-Sprachverarbeitung ist mit dieser Kombination nicht verfügbar."});
    const AudioIO::Stats stats = audio->stats();
    EXPECT_FALSE(stats.voiceProcessing);
    EXPECT_EQ(stats.echoText, "einfach (Dämpfung)");
    EXPECT_EQ(stats.noiseText, "Mittel");
    // The reason for the original plan stays in front and the fallback is appended, so the text
    // tells both what was intended and what runs now.
    EXPECT_EQ(stats.planReason, "„Mikrofon“ + „Lautsprecher“ (Lautsprecher im Raum) – WebRTC-Echounterdrückung. "
                                "WebRTC-AEC ließ sich nicht starten – einfache Echo-Dämpfung aktiv.");
    EXPECT_TRUE(audio->plan().echoDucking);
    ASSERT_EQ(sound->openCaptures().size(), 1u);
    EXPECT_EQ(sound->openCaptures()[0].format.rate, 0);
    settle(600ms);
    EXPECT_EQ(sound->openOutputs().size(), 1u);
}

TEST_F(AudioIOLifecycle, VoiceProcessingFallsBackWhenTheSpeakerRefuses)
{
    sound->refuse("fake_speaker");
    audio->start();
    settle();
    EXPECT_EQ(takeNotices().size(), 1u);
    // Nothing of the failed chain stays open; the capture chain's microphone runs.
    ASSERT_EQ(sound->openCaptures().size(), 1u);
    EXPECT_EQ(sound->openCaptures()[0].format.rate, 0);
    // The refusal stays in force after the fallback, so the capture chain cannot open this speaker
    // either. Only the microphone is left running.
    EXPECT_TRUE(sound->openOutputs().empty());
}

TEST_F(AudioIOLifecycle, MissingChosenDevicesFallBackToTheDefaultsWithANoticeAfterEveryStart)
{
    AudioSettings settings;
    settings.inputDeviceID = "unplugged_mic";
    settings.outputDeviceUID = "unplugged_speaker";
    startWith(settings);
    // The microphone's notice comes before the speaker's, and the comparisons below depend on that
    // order.
    const std::vector<std::string> expected{
        "Das gewählte Mikrofon ist nicht verfügbar – verwende „Mikrofon“.",
        "Der gewählte Lautsprecher ist nicht verfügbar – verwende „Lautsprecher“."};
    EXPECT_EQ(takeNotices(), expected);
    EXPECT_EQ(sound->openCaptures().at(0).source, "fake_mic");
    EXPECT_TRUE(audio->stats().voiceProcessing); // the defaults stand in for both

    audio->restartAll();
    settle();
    // Taking the notices earlier emptied the list, so these two are new. A restart looks for the
    // chosen devices again and reports again that they are missing.
    EXPECT_EQ(takeNotices(), expected);
}

TEST_F(AudioIOLifecycle, MissingChosenDevicesWithoutDefaultsNameTheSystemDefault)
{
    sound->remove("fake_mic");
    sound->remove("fake_speaker");
    AudioSettings settings = plainCapture();
    settings.inputDeviceID = "gone";
    settings.outputDeviceUID = "gone";
    startWith(settings);
    EXPECT_EQ(takeNotices(), (std::vector<std::string>{
                                 "Das gewählte Mikrofon ist nicht verfügbar – verwende „Systemstandard“.",
                                 "Der gewählte Lautsprecher ist nicht verfügbar – verwende „Systemstandard“."}));
    // The speaker is tried right after the microphone; its failure is the latest.
    EXPECT_EQ(audio->stats().lastError, "Lautsprecher konnte nicht gestartet werden: Gerät nicht vorhanden");
    // Neither device could be opened, yet the engine counts as running: the flag says that it was
    // started, not that sound flows.
    EXPECT_TRUE(audio->stats().running);
}

TEST_F(AudioIOLifecycle, AChosenSpeakerPlaysAndIsNamedInTheStatistics)
{
    sound->addSpeaker("desk_phones", "Kopfhörer");
    AudioSettings settings;
    // One working device other than the default is enough to leave voice processing. A chosen
    // device that is missing does not have this effect, since the default takes its place.
    settings.outputDeviceUID = "desk_phones";
    startWith(settings); // not both defaults: capture chain with damping
    settle(600ms);
    ASSERT_EQ(sound->openOutputs().size(), 1u);
    EXPECT_EQ(sound->openOutputs()[0].sink, "desk_phones");
    EXPECT_EQ(audio->stats().outputDevice, "Kopfhörer");
    EXPECT_EQ(audio->stats().outputDeviceUID, "desk_phones");
    EXPECT_EQ(audio->stats().echoText, "einfach (Dämpfung)");
    EXPECT_TRUE(takeNotices().empty());
}

TEST_F(AudioIOLifecycle, AChosenSpeakerThatRefusesLeavesTheSoundOnTheDefault)
{
    sound->addSpeaker("desk_phones", "Kopfhörer");
    sound->refuse("desk_phones");
    AudioSettings settings;
    settings.outputDeviceUID = "desk_phones";
    startWith(settings);
    settle(600ms);
    EXPECT_EQ(takeNotices(), std::vector<std::string>{
                                 "„Kopfhörer“ lässt sich nicht als Lautsprecher verwenden – Ton läuft über „Lautsprecher“."});
    ASSERT_EQ(sound->openOutputs().size(), 1u);
    EXPECT_EQ(sound->openOutputs()[0].sink, "fake_speaker");
    EXPECT_EQ(audio->stats().outputDevice, "Lautsprecher");
    // The statistics name the device that really plays, not the one in the settings, which is
    // still desk_phones.
    EXPECT_EQ(audio->stats().outputDeviceUID, "fake_speaker");
}

TEST_F(AudioIOLifecycle, AMicrophoneThatWillNotStartGivesWayToTheDefault)
{
    sound->addMicrophone("usb_mic", "USB-Mikrofon");
    sound->refuse("usb_mic");
    AudioSettings settings = plainCapture();
    settings.inputDeviceID = "usb_mic";
    startWith(settings);
    EXPECT_EQ(takeNotices(), std::vector<std::string>{"„USB-Mikrofon“ funktioniert nicht als Mikrofon – verwende „Mikrofon“."});
    EXPECT_EQ(sound->openCaptures().at(0).source, "fake_mic");
    EXPECT_EQ(audio->stats().inputDeviceID, "fake_mic");

    // When the default will not start either, the engine runs on without microphone.
    audio->stop();
    // The refusal of usb_mic is still in force, so now both the chosen microphone and its
    // replacement fail.
    sound->refuse("fake_mic");
    startWith(settings);
    // The error names the chosen microphone, although the default was refused as well.
    EXPECT_EQ(audio->stats().lastError, "Mikrofon „USB-Mikrofon“ startet nicht.");
    EXPECT_TRUE(sound->openCaptures().empty());
    settle(600ms);
    EXPECT_EQ(sound->openOutputs().size(), 1u); // the output is still built

    // A later successful start clears the microphone error.
    sound->refuse("usb_mic", false);
    // Only usb_mic may start again and fake_mic is still refused, so it is the chosen microphone
    // that makes this restart succeed.
    audio->restartAll();
    settle();
    EXPECT_FALSE(audio->stats().lastError);
}

TEST_F(AudioIOLifecycle, FailedOutputStartsAreRetriedThreeTimesASecondApart)
{
    // Four failures cover the first attempt and its three retries. A fifth attempt would succeed,
    // so an output that is still missing later proves that none was made.
    sound->failNextOutputs(4);
    startWith(plainCapture());
    settle(600ms);
    EXPECT_EQ(audio->stats().lastError, "Lautsprecher konnte nicht gestartet werden: Ausgabe startet nicht");
    // Together with the 600 ms before, this reaches 3.6 s after the start and so passes the
    // retries at 1, 2 and 3 s.
    settle(3s); // three retries, all failing
    settle(10s);
    EXPECT_TRUE(sound->openOutputs().empty()); // no fifth attempt on its own
    EXPECT_EQ(audio->stats().buffersDropped, 0);
    audio->play(AudioFrame::silence(8000));
    EXPECT_EQ(audio->stats().buffersDropped, 1);

    // Retries are not renewed by a restart: it makes one attempt, which now succeeds.
    audio->restartAll();
    settle(600ms);
    EXPECT_EQ(sound->openOutputs().size(), 1u);
    EXPECT_FALSE(audio->stats().lastError);
}

TEST_F(AudioIOLifecycle, TheThirdRetryCanStillBringTheOutput)
{
    // The first attempt and the retries at 1 and 2 s use up the three failures, which leaves the
    // retry at 3 s to succeed. The steps below stop at 2.999 s and then at exactly 3 s.
    sound->failNextOutputs(3);
    startWith(plainCapture());
    settle(2s);
    EXPECT_TRUE(sound->openOutputs().empty());
    settle(999ms);
    EXPECT_TRUE(sound->openOutputs().empty());
    settle(1ms);
    EXPECT_EQ(sound->openOutputs().size(), 1u);
    EXPECT_FALSE(audio->stats().lastError);
}

TEST_F(AudioIOLifecycle, ALaterDeviceChangeSupersedesAScheduledRebuild)
{
    startWith(plainCapture());
    settle(600ms);
    ASSERT_EQ(sound->outputStarts(), 1);

    sound->changeDevice("fake_speaker");
    // The first change would bring a rebuild after 500 ms. The second comes at 200 ms and moves it
    // to 700 ms.
    settle(200ms);
    sound->changeDevice("fake_speaker");
    settle(499ms);
    // This is 699 ms after the first change: its own due time at 500 ms has passed without a
    // rebuild.
    EXPECT_EQ(sound->outputStarts(), 1);
    settle(1ms);
    EXPECT_EQ(sound->outputStarts(), 2);
    settle(5s);
    EXPECT_EQ(sound->outputStarts(), 2); // one rebuild for both changes
    // The counter rises with each device change, not with each stream opened: two changes, one
    // rebuild.
    EXPECT_EQ(audio->stats().outputRestarts, 2);
    EXPECT_EQ(sound->openOutputs().size(), 1u);
    EXPECT_EQ(sound->captureStarts(), 1); // the microphone kept running
}

TEST_F(AudioIOLifecycle, AMicrophoneStreamTheServerEndsRestartsTheCaptureChain)
{
    startWith(plainCapture());
    settle(600ms);
    sound->changeDevice("fake_mic");
    // A lost microphone stream waits the same 500 ms as a changed speaker. The check one
    // millisecond before the end pins the delay down.
    settle(499ms);
    EXPECT_EQ(sound->captureStarts(), 1);
    settle(1ms);
    EXPECT_EQ(sound->captureStarts(), 2);
    EXPECT_EQ(sound->openCaptures().size(), 1u);

    // Right after a restart (as a device watcher brings) nothing more happens.
    settle(5s);
    audio->restartAll();
    settle();
    sound->changeDevice("fake_mic");
    settle(3s);
    // The first start, the restart after the lost stream and the explicit restart make three.
    // Reacting to the stream that ended right after the last one would make four.
    EXPECT_EQ(sound->captureStarts(), 3);
}

TEST_F(AudioIOLifecycle, FollowingTheSystemRetriesAMicrophoneThatFailedToStart)
{
    sound->refuse("fake_mic");
    startWith(plainCapture());
    settle(600ms);
    ASSERT_FALSE(audio->stats().captureRunning);
    sound->refuse("fake_mic", false);
    // The default microphone is the same as at the start, which normally gives no choice back. A
    // capture that is not running is reason enough to restart onto the same device.
    const auto choice = audio->followSystemDevices();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->inputID, "fake_mic");
    settle();
    EXPECT_TRUE(audio->stats().captureRunning);
}

TEST_F(AudioIOLifecycle, AMicrophoneThatAppearsMidCallEndsTheMissingMicrophoneError)
{
    // In either chain: the complaint lasts exactly as long as its cause.
    for (const bool voiceProcessing : {false, true}) {
        SCOPED_TRACE(voiceProcessing ? "voice processing" : "capture chain");
        sound->remove("fake_mic");
        // Default settings select the voice processing chain, plainCapture the other one. The
        // error has to appear and vanish in the same way in both.
        startWith(voiceProcessing ? AudioSettings{} : plainCapture());
        settle(600ms);
        EXPECT_EQ(audio->stats().lastError, "Kein Mikrofon gefunden.");

        sound->addMicrophone("usb_mic", "USB-Mikrofon");
        sound->setDefaultMicrophone("usb_mic");
        ASSERT_TRUE(audio->followSystemDevices());
        settle(600ms);
        EXPECT_TRUE(audio->stats().captureRunning);
        EXPECT_EQ(audio->stats().voiceProcessing, voiceProcessing);
        EXPECT_EQ(audio->stats().lastError, std::nullopt);
        // The engine has to be stopped before the next round, because starting a running engine
        // changes nothing and would keep the old chain.
        audio->stop();
        settle();
        // Leaves the next round without a microphone again, as fake_mic is already gone.
        sound->remove("usb_mic");
    }
}

TEST_F(AudioIOLifecycle, TheVoiceProcessingChainRestartsAtMostOnceEveryTwoSeconds)
{
    audio->start();
    settle();
    audio->restartAll();
    settle();
    ASSERT_EQ(sound->captureStarts(), 2);

    settle(500ms);
    sound->changeDevices(); // rebuild due 1.0 s after the restart: too soon
    settle(1s);
    EXPECT_EQ(sound->captureStarts(), 2);

    sound->changeDevices(); // due 2.0 s after the restart
    settle(500ms);
    // Exactly 2.0 s after the restart is already late enough: the limit itself is allowed.
    EXPECT_EQ(sound->captureStarts(), 3);
    EXPECT_EQ(sound->openCaptures().size(), 1u);
    EXPECT_EQ(sound->openOutputs().size(), 1u);
    EXPECT_TRUE(audio->stats().voiceProcessing);

    // The rebuild itself counts as a full restart.
    sound->changeDevices();
    settle(1s);
    EXPECT_EQ(sound->captureStarts(), 3);
}

TEST_F(AudioIOLifecycle, ANoiseChangeIsAppliedInPlace)
{
    AudioSettings settings = plainCapture();
    startWith(settings);
    settle(600ms);
    settings.noiseSuppression = NoiseSuppression::strong;
    audio->setSettings(settings);
    // setSettings comes first, as applySettingsChange takes no argument and works from the
    // settings stored in the engine.
    audio->applySettingsChange();
    settle();
    EXPECT_EQ(audio->stats().noiseText, "Stark");
    EXPECT_EQ(audio->plan().noise, NoiseSuppression::strong);
    // Both counts still at one show that neither stream was reopened for the new noise level.
    EXPECT_EQ(sound->captureStarts(), 1);
    EXPECT_EQ(sound->outputStarts(), 1);
}

TEST_F(AudioIOLifecycle, ASettingsChangeThatNeedsTheOtherChainRestartsEverything)
{
    audio->start();
    settle();
    ASSERT_TRUE(audio->stats().voiceProcessing);
    AudioSettings settings;
    settings.processingMode = ProcessingMode::manual;
    settings.echoMode = EchoMode::ducking;
    audio->setSettings(settings);
    audio->applySettingsChange();
    settle();
    EXPECT_FALSE(audio->stats().voiceProcessing);
    EXPECT_EQ(audio->stats().echoText, "einfach (Dämpfung)");
    ASSERT_EQ(sound->openCaptures().size(), 1u);
    EXPECT_EQ(sound->openCaptures()[0].format.rate, 0);
    // The start and one restart: the change of chain opens the microphone once more, not several
    // times.
    EXPECT_EQ(sound->captureStarts(), 2);

    // Stopped: nothing happens.
    audio->stop();
    settle();
    // The default settings would call for the voice processing chain again, so a running engine
    // would have to restart here.
    audio->setSettings(AudioSettings{});
    audio->applySettingsChange();
    settle();
    EXPECT_EQ(sound->captureStarts(), 2);
}

TEST_F(AudioIOLifecycle, FollowingTheSystemRestartsOntoANewDefaultMicrophone)
{
    EXPECT_FALSE(audio->followSystemDevices()); // not running
    startWith(plainCapture());
    settle(600ms);
    EXPECT_FALSE(audio->followSystemDevices()); // nothing changed

    sound->addMicrophone("headset_mic", "Headset");
    sound->setDefaultMicrophone("headset_mic");
    const auto choice = audio->followSystemDevices();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->inputID, "headset_mic");
    EXPECT_EQ(choice->inputName, "Headset");
    EXPECT_EQ(choice->outputUID, "fake_speaker");
    // No chosen microphone is being replaced here. Moving from one system default to another is
    // not a fallback.
    EXPECT_FALSE(choice->inputFallback);
    settle();
    EXPECT_EQ(sound->openCaptures().at(0).source, "headset_mic");
    EXPECT_EQ(audio->stats().inputDeviceID, "headset_mic");
}

TEST_F(AudioIOLifecycle, FollowingTheSystemWithoutAnyMicrophoneChangesNothing)
{
    startWith(plainCapture());
    settle(600ms);
    sound->remove("fake_mic");
    EXPECT_FALSE(audio->followSystemDevices());
    settle();
    // Without a microphone to move to there is no restart, so the speaker is not interrupted for
    // nothing.
    EXPECT_EQ(sound->captureStarts(), 1);

    // desiredDevices still answers when followSystemDevices has nothing to do. It reports the
    // missing microphone as an empty ID with a dash for a name.
    const AudioIO::DeviceChoice choice = audio->desiredDevices();
    EXPECT_FALSE(choice.inputID);
    EXPECT_EQ(choice.inputName, "–");
    EXPECT_EQ(choice.outputUID, "fake_speaker");
}

TEST_F(AudioIOLifecycle, DesiredDevicesReportTheFallbacks)
{
    sound->remove("fake_speaker");
    AudioSettings settings;
    settings.inputDeviceID = "gone";
    audio->setSettings(settings);
    const AudioIO::DeviceChoice choice = audio->desiredDevices();
    // The engine was never started, so the choice comes from the settings and the device list
    // alone. The first flag is true because "gone" gives way to fake_mic; the second stays false,
    // although there is no speaker, because none was chosen.
    EXPECT_EQ(choice, (AudioIO::DeviceChoice{"fake_mic", "Mikrofon", std::nullopt, "Standard", true, false}));
}

TEST_F(AudioIOLifecycle, WithoutASoundServerTheEngineKeepsRunningAndSaysWhy)
{
    sound->setServerReachable(false);
    audio->start();
    settle();
    EXPECT_EQ(takeNotices(), std::vector<std::string>{
                                 "Echounterdrückung eingeschränkt: WebRTC-Sprachverarbeitung ist mit dieser Kombination nicht verfügbar."});
    // Long enough for the output retries, which end 3 s after the first failure, so the error
    // below is the lasting state.
    settle(10s);
    const AudioIO::Stats stats = audio->stats();
    EXPECT_TRUE(stats.running);
    EXPECT_EQ(stats.lastError, "Lautsprecher konnte nicht gestartet werden: Sound-Server nicht erreichbar");
    audio->play(AudioFrame::silence(8000));
    EXPECT_EQ(audio->stats().buffersDropped, 1);
    EXPECT_FALSE(audio->followSystemDevices());

    // Starts as true so that the check fails if the answer never comes.
    bool granted = true;
    AudioIO::requestMicrophoneAccess(*sound, [&](bool answer) { granted = answer; });
    EXPECT_FALSE(granted);

    // When the server comes back, a restart finds it.
    sound->setServerReachable(true);
    audio->restartAll();
    settle(600ms);
    EXPECT_TRUE(audio->stats().captureRunning);
    EXPECT_EQ(sound->openOutputs().size(), 1u);
}

TEST_F(AudioIOLifecycle, MicrophoneAccessIsGrantedWhileAMicrophoneExists)
{
    // Empty until the callback runs, which tells a missing answer apart from a refusal.
    std::optional<bool> granted;
    AudioIO::requestMicrophoneAccess(*sound, [&](bool answer) { granted = answer; });
    EXPECT_EQ(granted, true); // synchronously
    sound->remove("fake_mic");
    AudioIO::requestMicrophoneAccess(*sound, [&](bool answer) { granted = answer; });
    EXPECT_EQ(granted, false);
}

TEST_F(AudioIOLifecycle, StartResetsTheStatisticsAndRestartsKeepThem)
{
    startWith(plainCapture());
    settle(600ms);
    audio->play(AudioIO::Frame{8000, std::vector<std::int16_t>(160, 100)});
    ASSERT_EQ(audio->stats().buffersPlayed, 1);
    // restartAll reopens the streams within the same run, so the count survives. The stop and
    // start below begin a new run at zero.
    audio->restartAll();
    settle(600ms);
    EXPECT_EQ(audio->stats().buffersPlayed, 1);
    audio->stop();
    settle();
    audio->start();
    settle();
    EXPECT_EQ(audio->stats().buffersPlayed, 0);
}

TEST_F(AudioIOLifecycle, ReleasingARunningEngineClosesItsStreams)
{
    startWith(plainCapture());
    settle(600ms);
    ASSERT_EQ(sound->openOutputs().size(), 1u);
    // The weak pointer shows that the test held the last reference: if a timer or a stream
    // callback kept the engine alive, it would not expire on reset.
    std::weak_ptr<AudioIO> weak = audio;
    audio.reset();
    EXPECT_TRUE(weak.expired());
    // There is no settle before these checks, so the streams must be closed by the time reset
    // returns.
    EXPECT_TRUE(sound->openCaptures().empty());
    EXPECT_TRUE(sound->openOutputs().empty());
    settle(5s); // late timers find nothing
    makeEngine(); // for TearDown
}

} // namespace audio_io_lifecycle_test
} // namespace rz::test
