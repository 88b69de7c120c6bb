// The audio side in virtual time, on a sound server in memory: the settings and how they
// reach the engines, the device lists and notices, the microphone and speaker tests, the
// headset's mute switch and the ringtone previews.

#include "ControllerFixture.h"

#include "calls/AudioSettingsObject.h"
#include "media/audio/AudioIO.h"

#include <QJsonObject>

namespace rz {
namespace {

using namespace std::chrono_literals;
using test::ControllerFixture;

// The tests call commands on phone() and read the outcome from the fixture's fakes, such as the
// sound server, the headset switch and the preferences. Time moves only through advance(), and
// settle() lets pending work finish before a check. SetUp() has already started a controller, so a
// test that changes callAudio, microphoneStatus or the sound server calls start() again before it
// relies on the change.
class ControllerAudio : public ControllerFixture {
protected:
    void SetUp() override
    {
        start();
        attachStore();
    }
    // A connected SIP call through the scripted router.
    void connectCall()
    {
        // A failed ASSERT in this helper leaves only the helper, and the calling test carries on.
        // The registration has to come first because a SIP call without it ends in an error text.
        ASSERT_TRUE(registerAt(router));
        phone().dial(QStringLiteral("0301"));
        send(SIPEvent::callConnected());
        ASSERT_EQ(phone().state(), PhoneCallState::connected(QStringLiteral("0301")));
    }
    // Frames of the microphone for the engines that record (48 kHz, 20 ms each).
    void speak(int frames)
    {
        // 48000 samples a second times 0.02 s gives 960 samples a frame. Feeding and advancing in
        // turn keeps the sound in step with the virtual clock, so speak(10) takes 200 ms.
        const std::vector<float> tone(960, 0.2f);
        for (int i = 0; i < frames; ++i) {
            sound->feedMicrophone(tone, 48000);
            advance(20ms);
        }
    }
    test::SIPTestPeer router;
};

// The meter test supplies a running engine outside a call. The count of capture starts then tells
// a setting applied to the running engine from one that restarts it.
TEST_F(ControllerAudio, SettingsAreStoredAndOnlyAnotherDeviceRestartsTheEngines)
{
    phone().startAudioTest(AudioTestMode::meter);
    ASSERT_EQ(phone().audioTest(), AudioTestMode::meter);
    settle();
    // Taken after settle() so that the first start is included. The later checks compare with this
    // number and do not depend on how many starts the engine needed.
    const int starts = sound->captureStarts();
    ASSERT_GE(starts, 1);

    AudioSettingsObject& settings = *phone().audioSettingsObject();
    settings.setMicGain(2.5);
    settle();
    EXPECT_EQ(sound->captureStarts(), starts) << "a gain change restarted the microphone";
    // The gain has to arrive in two places: in the engine that is running now and in the stored
    // "audioSettings" object.
    EXPECT_DOUBLE_EQ(phone().testAudio()->settings().micGain, 2.5);
    EXPECT_DOUBLE_EQ(preferences->objectValue(QStringLiteral("audioSettings"))->value(QStringLiteral("micGain")).toDouble(), 2.5);

    // The device is plugged in before it is chosen, so the restarted engine can find it.
    sound->addMicrophone("usb_mic", "USB-Mikrofon");
    settings.setInputDeviceID(QStringLiteral("usb_mic"));
    settle();
    EXPECT_GT(sound->captureStarts(), starts);
    EXPECT_EQ(phone().testAudio()->settings().inputDeviceID, std::optional<std::string>("usb_mic"));

    // Values a control cannot mean are brought into range or left as they were.
    settings.setMicGain(40);
    // A gain of 40 is cut to the maximum rather than refused, whereas the unknown echo mode below
    // is dropped and the mode stays "ducking".
    EXPECT_DOUBLE_EQ(phone().audioSettings().micGain, AudioSettingsObject::maximumGain);
    settings.setEchoMode(QStringLiteral("Apple"));
    settings.setNoiseSuppression(QStringLiteral("strong"));
    settings.setInputDeviceID(QString());
    EXPECT_EQ(settings.echoMode(), QStringLiteral("ducking"));
    EXPECT_EQ(phone().audioSettings().noiseSuppression, NoiseSuppression::strong);
    EXPECT_EQ(phone().audioSettings().inputDeviceID, std::nullopt);

    // The next start reads what was stored.
    start();
    // No settle() or advance() comes between the last change and start(), so a setting written
    // only after a delay could be missing here. The settings object is fetched anew instead of
    // using the earlier reference.
    EXPECT_EQ(phone().audioSettings().noiseSuppression, NoiseSuppression::strong);
    EXPECT_EQ(phone().audioSettingsObject()->micGain(), AudioSettingsObject::maximumGain);
}

// A burst ends when the reports have been quiet for a while, and the wait begins again with each
// report.
TEST_F(ControllerAudio, DeviceListsFollowChangesOncePerBurstAndAreEntriesForQML)
{
    phone().startWatchingAudioDevices();
    ASSERT_EQ(phone().inputDevices().size(), 1u);
    ASSERT_EQ(phone().outputDevices().size(), 1u);
    const QVariantList entries = phone().inputDeviceEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front().value<AudioDeviceEntry>().id(), QStringLiteral("fake_mic"));
    EXPECT_EQ(entries.front().value<AudioDeviceEntry>().name(), QStringLiteral("Mikrofon"));

    int changes = 0;
    QObject::connect(&phone(), &PhoneController::outputDevicesChanged, [&] { ++changes; });
    // The reports come at 0, 400 and 800 ms and the loop ends at 1200 ms. A wait of 1.2 s counted
    // from the first report would be over by then, so the zero below shows that it counts from the
    // last.
    for (const char* sink : {"one", "two", "three"}) {
        sound->addSpeaker(sink, sink);
        phone().audio()->devicesChanged();
        advance(400ms);
    }
    EXPECT_EQ(changes, 0) << "a change came before the burst was over";
    advance(800ms);
    EXPECT_EQ(changes, 1);
    // The speaker present from the beginning plus the three added in the loop.
    EXPECT_EQ(phone().outputDevices().size(), 4u);
    EXPECT_EQ(phone().audioNotice(), std::nullopt) << "a notice while idle";
}

// Follows one engine through three device changes: new defaults, a change of the speaker alone,
// and the loss of a chosen device. The notice wording differs for each.
TEST_F(ControllerAudio, DuringACallTheEngineFollowsTheDevicesWithOneNotice)
{
    callAudio = true;
    start();
    // A call whose engine runs, as once the far end's media is set up.
    PhoneControllerTestPeer(phone()).putCall(PhoneCallState::Kind::connected, QStringLiteral("0301"), std::nullopt,
                                             CallDirection::outgoing);
    phone().startWatchingAudioDevices();
    // putCall() is used to place the call without any signalling, so the engine is started by hand
    // here and stopped by hand at the end.
    client->audio()->start();
    settle();

    // The devices and the defaults are all in place before the first report. Speaker and
    // microphone share the name "Headset", which is why the notice names it once.
    sound->addSpeaker("headset_sink", "Headset");
    sound->addMicrophone("headset_source", "Headset");
    sound->setDefaultSpeaker("headset_sink");
    sound->setDefaultMicrophone("headset_source");
    for (int i = 0; i < 3; ++i)
        phone().audio()->devicesChanged();
    // 1100 ms and then 100 ms pin the quiet time at 1.2 s after the last of the three reports.
    advance(1100ms);
    EXPECT_EQ(phone().audioNotice(), std::nullopt);
    advance(100ms);
    EXPECT_EQ(phone().audioNotice(), std::optional(QStringLiteral("Ton auf „Headset“ umgeschaltet")));
    // Each notice stays its own four seconds.
    advance(3s);
    // The speaker changes after the report, yet the notice names the new one: the devices are
    // looked up when the wait ends, not when the report arrives. It appears 3 s + 1.2 s = 4.2 s
    // after the first notice and lasts 4 s from then.
    phone().audio()->devicesChanged();
    sound->setDefaultSpeaker("fake_speaker");
    advance(1200ms);
    EXPECT_EQ(phone().audioNotice(), std::optional(QStringLiteral("Mikrofon: Headset · Lautsprecher: Lautsprecher")));
    advance(3900ms);
    EXPECT_TRUE(phone().audioNotice());
    advance(100ms);
    EXPECT_EQ(phone().audioNotice(), std::nullopt);

    // The chosen device goes: the fall-back notice names what plays now.
    phone().audioSettingsObject()->setOutputDeviceUID(QStringLiteral("headset_sink"));
    settle();
    advance(3s);
    // Makes sure the engine really plays on the chosen headset; otherwise removing it would not
    // exercise the fall-back.
    ASSERT_EQ(client->audio()->stats().outputDeviceUID, std::optional<std::string>("headset_sink"));
    QStringList notices;
    // Every text is collected because a later notice may replace the one of interest before the
    // test looks.
    QObject::connect(&phone(), &PhoneController::audioNoticeChanged, [&] { notices.append(phone().audioNoticeText()); });
    sound->remove("headset_sink");
    phone().audio()->devicesChanged();
    advance(1200ms);
    // The engine may add its own word about the missing speaker when it starts again.
    ASSERT_FALSE(notices.isEmpty());
    // The default speaker has been "fake_speaker" since the earlier change while the default
    // microphone is still the headset, so the text names two different devices.
    EXPECT_EQ(notices.front(), QStringLiteral("Gewähltes Gerät getrennt – Ton läuft jetzt über „Lautsprecher“, Mikrofon „Headset“"));
    client->audio()->stop();
}

// The two modes have different time limits, and testAudio() is null again once a test has ended,
// so it may be used only while one runs.
TEST_F(ControllerAudio, MicrophoneTestsRunOnTheirOwnEngineAndEndByThemselves)
{
    phone().startAudioTest(AudioTestMode::loopback);
    ASSERT_EQ(phone().audioTest(), AudioTestMode::loopback);
    speak(10);
    EXPECT_FALSE(sound->played().empty()) << "the loopback played nothing";
    // Nothing starts over a running test.
    phone().startAudioTest(AudioTestMode::meter);
    EXPECT_EQ(phone().audioTest(), AudioTestMode::loopback);
    // With the 200 ms of speak(10) this makes 8.2 s since the loopback began, by which time it
    // must be over. The meter below is pinned more closely: it runs at 14.9 s and has ended at 15
    // s.
    advance(8s);
    EXPECT_EQ(phone().audioTest(), AudioTestMode::none);
    EXPECT_EQ(phone().testAudio(), nullptr);

    phone().startAudioTest(AudioTestMode::meter);
    advance(14900ms);
    EXPECT_EQ(phone().audioTest(), AudioTestMode::meter);
    EXPECT_TRUE(phone().testAudio()->stats().running);
    advance(100ms);
    EXPECT_EQ(phone().audioTest(), AudioTestMode::none);

    // Dialling ends a test; no test starts during a call or for "none".
    phone().startAudioTest(AudioTestMode::meter);
    // Demo mode lets dial() start a call without a registration at the router.
    phone().setMode(CallMode::demo);
    phone().dial(QStringLiteral("0301"));
    EXPECT_EQ(phone().audioTest(), AudioTestMode::none);
    phone().startAudioTest(AudioTestMode::meter);
    EXPECT_EQ(phone().audioTest(), AudioTestMode::none);
    phone().hangUp();
    // The call is hung up first, so it is the mode "none" that prevents the test and not a call in
    // progress.
    phone().startAudioTest(AudioTestMode::none);
    EXPECT_EQ(phone().audioTest(), AudioTestMode::none);
}

TEST_F(ControllerAudio, ATestWhoseDevicesDoNotStartSaysWhyAndEnds)
{
    struct Case {
        const char* name;
        AudioTestMode mode;
        std::function<void(FakeAudioBackend&)> spoil;
        // Compared as a prefix, since the speaker's message ends in a colon and goes on with a
        // detail that the table leaves open.
        const char* error; // none: the test runs
    };
    const Case cases[] = {
        {"no microphone at all", AudioTestMode::meter, [](FakeAudioBackend& s) { s.remove("fake_mic"); },
         "Audio-Test fehlgeschlagen: Kein Mikrofon gefunden."},
        {"the microphone refuses", AudioTestMode::loopback, [](FakeAudioBackend& s) { s.refuse("fake_mic"); },
         "Audio-Test fehlgeschlagen: Mikrofon „Mikrofon“ startet nicht."},
        {"the loopback's speaker refuses", AudioTestMode::loopback, [](FakeAudioBackend& s) { s.refuse("fake_speaker"); },
         "Audio-Test fehlgeschlagen: Lautsprecher konnte nicht gestartet werden: "},
        {"the meter needs no speaker", AudioTestMode::meter, [](FakeAudioBackend& s) { s.refuse("fake_speaker"); }, nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets a new sound server because a removed or refusing device would spoil the
        // next one. The damage is done before start(), so the controller meets it from the
        // beginning.
        sound = FakeAudioBackend::withDevices();
        c.spoil(*sound);
        start();
        phone().startAudioTest(c.mode);
        // The test counts as running at once; a device failure shows only later, within the second
        // that follows.
        ASSERT_EQ(phone().audioTest(), c.mode) << c.name;
        advance(1s);
        if (!c.error) {
            EXPECT_EQ(phone().audioTest(), c.mode) << c.name;
            EXPECT_EQ(phone().lastError(), std::nullopt) << c.name;
            continue;
        }
        EXPECT_EQ(phone().audioTest(), AudioTestMode::none) << c.name;
        EXPECT_EQ(phone().testAudio(), nullptr) << c.name;
        ASSERT_TRUE(phone().lastError()) << c.name;
        EXPECT_TRUE(phone().lastError()->startsWith(QString::fromUtf8(c.error))) << c.name << ": " << phone().lastError()->toStdString();
    }
}

TEST_F(ControllerAudio, ARefusedMicrophoneStartsNoTest)
{
    const QString refused = QStringLiteral("Mikrofon-Zugriff ist verweigert. Erlauben unter Einstellungen → Datenschutz → Mikrofon.");
    microphoneStatus = MicrophoneAccess::Status::notDetermined;
    start();
    phone().startAudioTest(AudioTestMode::meter);
    EXPECT_EQ(phone().audioTest(), AudioTestMode::none);
    // While the question is open no test runs. The answer takes effect after settle().
    microphone->answer(false);
    settle();
    EXPECT_EQ(phone().lastError(), std::optional(refused));
    EXPECT_EQ(phone().audioTest(), AudioTestMode::none);
    // The old text is cleared so that the next check proves a new message and not the leftover
    // one.
    phone().setLastErrorText(QString());
    phone().startAudioTest(AudioTestMode::meter);
    EXPECT_EQ(phone().lastError(), std::optional(refused)) << "a denied microphone was asked again";
}

TEST_F(ControllerAudio, TheSpeakerTestSaysWhereItPlaysForFourSeconds)
{
    phone().playSpeakerTest();
    // The test tone is a detached sound of the sound server, not the output of a test engine.
    ASSERT_EQ(sound->detachedSounds().size(), 1u);
    EXPECT_EQ(sound->detachedSounds().front().sink, "fake_speaker");
    EXPECT_EQ(phone().speakerTestInfo(), std::optional(QStringLiteral("Testton läuft auf: Lautsprecher")));
    advance(4s);
    EXPECT_EQ(phone().speakerTestInfo(), std::nullopt);
    // The in-memory microphone has no volume of its own.
    EXPECT_FALSE(phone().hasHardwareInputVolume());
    // Without a hardware control the call changes nothing, and the volume still reads as absent.
    phone().setHardwareInputVolume(0.3);
    EXPECT_FALSE(phone().hardwareInputVolume());
}

// Two sources can mute, the switch and the program, and the controller has to remember which one
// did. The counter "cleared" shows when the program reset the switch's flag.
TEST_F(ControllerAudio, TheHeadsetSwitchMutesOnlyAConnectedCallAndTheProgramCanTakeItBack)
{
    headset->flip(true);
    EXPECT_FALSE(phone().isMuted());
    EXPECT_FALSE(headset->watching()) << "the switch is watched while idle";

    callAudio = true;
    start();
    connectCall();
    ASSERT_TRUE(headset->watching());
    headset->flip(true);
    // One flip has to reach the controller's state, the call's engine and the input mute, and it
    // leaves a notice.
    EXPECT_TRUE(phone().isMuted());
    EXPECT_TRUE(client->audio()->inputMuted());
    EXPECT_EQ(inputMute->history().back(), true);
    EXPECT_EQ(phone().audioNotice(), std::optional(QStringLiteral("Stumm (über Kopfhörer)")));
    headset->flip(false);
    EXPECT_FALSE(phone().isMuted());
    EXPECT_EQ(phone().audioNotice(), std::optional(QStringLiteral("Mikrofon wieder an")));
    EXPECT_EQ(headset->cleared, 0);

    // Unmuting in the program while the switch still mutes the microphone clears its flag.
    headset->flip(true);
    phone().toggleMute();
    EXPECT_FALSE(phone().isMuted());
    EXPECT_EQ(headset->cleared, 1);
    // Mutes and unmutes from the program alone, so there is no flag of the switch to clear and the
    // count stays at 1.
    phone().toggleMute();
    phone().toggleMute();
    EXPECT_EQ(headset->cleared, 1) << "a mute of the program's own cleared the switch";
    // The switch takes back only its own mute (here the late report of the cleared flag).
    phone().toggleMute();
    headset->flip(false);
    EXPECT_TRUE(phone().isMuted()) << "the switch undid the program's own mute";
    phone().toggleMute();

    phone().hangUp();
    EXPECT_FALSE(headset->watching());
    EXPECT_FALSE(inputMute->isMuted());
}

TEST_F(ControllerAudio, RingtonePreviewsPlayOnceAndASecondPressStopsThem)
{
    phone().previewRingtone(Ringtone::harp);
    settle();
    EXPECT_EQ(phone().previewingTone(), std::optional(Ringtone::harp));
    ASSERT_EQ(sounding().size(), 1u);
    EXPECT_FALSE(sounding().front().loop);
    phone().previewRingtone(Ringtone::harp);
    EXPECT_EQ(phone().previewingTone(), std::nullopt);
    EXPECT_TRUE(sounding().empty());

    // The second tone replaces the first instead of stopping it, because only a press on the tone
    // that is playing ends the preview.
    phone().previewRingtone(Ringtone::harp);
    phone().previewRingtone(Ringtone::kalimba);
    EXPECT_EQ(phone().previewingTone(), std::optional(Ringtone::kalimba));
    advance(7500ms);
    EXPECT_EQ(phone().previewingTone(), std::nullopt);

    phone().selectRingtone(Ringtone::marimba);
    EXPECT_EQ(phone().ringtone(), Ringtone::marimba);
    EXPECT_EQ(preferences->stringValue(QStringLiteral("ringtone")), std::optional(QStringLiteral("marimba")));
    EXPECT_EQ(phone().previewingTone(), std::optional(Ringtone::marimba));
    // previewRingtone() with the playing tone would stop it; selectRingtone() must leave it
    // playing.
    phone().selectRingtone(Ringtone::marimba);
    EXPECT_EQ(phone().previewingTone(), std::optional(Ringtone::marimba)) << "selecting toggled the preview off";

    // No preview during a call; a ringing call ends the one playing.
    send(SIPEvent::incomingCall("0301", std::nullopt));
    EXPECT_EQ(phone().previewingTone(), std::nullopt);
    phone().previewRingtone(Ringtone::harp);
    EXPECT_EQ(phone().previewingTone(), std::nullopt);
    EXPECT_TRUE(ringing());
}

} // namespace
} // namespace rz
