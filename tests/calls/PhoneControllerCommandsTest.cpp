// Answering, refusing and ending a call, the ringing that meets an incoming call, and
// bringing the main window forward.

#include "ControllerFixture.h"

#include "platform/desktop/XdgPhoneHandoff.h"
#include "support/PeerProcess.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/ScopedEnvironment.h"

#include <QFile>

namespace rz {
namespace {

using namespace std::chrono_literals;
using test::ControllerFixture;
using Kind = FakeCallNotifier::Kind;
using Shown = FakeCallNotifier::Shown;

// These tests send commands, links, SIP events and notification actions to the controller and
// check the call state, the stored calls and what the fakes recorded. The first group covers
// ringing, answering and ending; the second covers outgoing calls, the dial pad, the handoff to a
// telephone program and controls during a call. Demo mode is used where a call should need no
// router, while SIP calls first register at the scripted one. Counters such as windows->raised
// keep adding up within a test.
const QString anna = QStringLiteral("0301112222");

// Starts without a store. The test that looks at recorded calls attaches one itself.
class ControllerCommands : public ControllerFixture {
protected:
    void SetUp() override { start(); }
    // Without a name the caller is known by the number alone.
    void ring(std::optional<std::string> name = std::nullopt) { send(SIPEvent::incomingCall(anna.toStdString(), name)); }
};

TEST_F(ControllerCommands, AnIncomingCallRingsWithTheChosenToneBringsTheWindowAndNotifies)
{
    phone().setRingtone(Ringtone::harp);
    phone().setRingVolume(0.5);
    // With the crescendo off, the sound has the chosen volume from its first moment and can be
    // compared with 0.5 directly.
    phone().setRingCrescendo(false);
    ring("Anna");
    EXPECT_EQ(phone().state(), PhoneCallState::ringing(anna));
    EXPECT_TRUE(ringing());
    ASSERT_EQ(sounding().size(), 1u);
    EXPECT_FLOAT_EQ(sounding().front().volume(), 0.5f);
    EXPECT_EQ(windows->raised, 1);
    // A name the caller gave himself comes with the number.
    EXPECT_EQ(notifier->incoming(), (Shown{Kind::incoming, QStringLiteral("Anna (0301112222)"), anna, QStringLiteral("Eingehender Anruf")}));

    // The first call must end before ring() can stand for a new one. Turning notifications off
    // silences only the notification; the ringtone still sounds.
    phone().hangUp();
    phone().setNotificationsEnabled(false);
    ring();
    EXPECT_TRUE(ringing());
    EXPECT_FALSE(notifier->incoming());
}

TEST_F(ControllerCommands, AnsweringStopsTheRingingAndConnectsAtOnce)
{
    ring();
    advance(5s);
    phone().answer();
    EXPECT_EQ(phone().state(), PhoneCallState::connected(anna));
    // The start is the moment of answering, so the five seconds of ringing do not count towards
    // the call.
    EXPECT_EQ(phone().startedAt(), std::optional<TimePoint>(calendarNow()));
    EXPECT_FALSE(ringing());
    EXPECT_FALSE(notifier->incoming());

    // Only a ringing call is answered or refused.
    const auto started = phone().startedAt();
    // Moves the clock on, so that a second answer() that wrongly set the start again would show as
    // a different time.
    advance(1s);
    phone().answer();
    phone().reject();
    EXPECT_EQ(phone().state(), PhoneCallState::connected(anna));
    EXPECT_EQ(phone().startedAt(), started);
}

TEST_F(ControllerCommands, AnsweringWaitsForTheMicrophoneQuestionButAnswersWhateverTheUserSays)
{
    microphoneStatus = MicrophoneAccess::Status::notDetermined;
    start();
    ring();
    phone().answer();
    // The call is connected while the microphone question is still open; waiting for the reply
    // would leave the caller ringing.
    EXPECT_EQ(phone().state(), PhoneCallState::connected(anna));
    EXPECT_EQ(microphone->pendingRequests(), 1);
    microphone->answer(false);
    settle();
    EXPECT_EQ(phone().lastError(), std::nullopt) << "answering says nothing about the microphone";
}

TEST_F(ControllerCommands, RefusingAndHangingUpEndTheCallInTheBooks)
{
    attachStore();
    ring();
    phone().reject();
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_FALSE(ringing());
    // A refused call is recorded as missed, and so is one that is hung up while it rings. The
    // newest row is at the front.
    ASSERT_EQ(store->calls().size(), 1);
    EXPECT_EQ(store->calls().front().direction, CallDirection::missed);

    ring();
    phone().hangUp();
    EXPECT_EQ(store->calls().front().direction, CallDirection::missed);
    EXPECT_FALSE(ringing());

    ring();
    phone().answer();
    advance(42s);
    phone().hangUp();
    EXPECT_EQ(store->calls().front().direction, CallDirection::incoming);
    // Only the time from answering to hanging up is counted.
    EXPECT_DOUBLE_EQ(store->calls().front().duration, 42);
    EXPECT_EQ(phone().state(), PhoneCallState::idle());

    // Idle, hanging up does nothing.
    phone().hangUp();
    // Three rows stand for the refused call, the one hung up while ringing and the answered one.
    // Hanging up while idle adds none.
    EXPECT_EQ(store->calls().size(), 3);
}

TEST_F(ControllerCommands, TheMainWindowIsBroughtForwardOrReopened)
{
    phone().showMainWindow();
    EXPECT_EQ(windows->raised, 1);
    EXPECT_EQ(openMainWindowCalls, 0);
    // With the window closed there is nothing to raise, so the controller asks for it to be opened
    // through the counted callback.
    windows->mainWindowOpen = false;
    phone().showMainWindow();
    EXPECT_EQ(openMainWindowCalls, 1);
}

TEST_F(ControllerCommands, TheChosenRingtoneIsWarmedAtStartAndWhenChanged)
{
    // The counter holds the number of renders per ringtone. The default tone has been rendered
    // once by start() alone, before any call.
    EXPECT_EQ(renders[Ringtone::softBell], 1);
    EXPECT_TRUE(clips->clips().empty()) << "warming made a sound";
    phone().setRingtone(Ringtone::kalimba);
    EXPECT_EQ(renders[Ringtone::kalimba], 1);
    ring();
    EXPECT_TRUE(ringing());
    // The count stays at 1 because the ringing uses the clip rendered when the tone was chosen.
    EXPECT_EQ(renders[Ringtone::kalimba], 1) << "the first call waited for a render";
}

// Previews and ringing both make sound through the controller, so stopping the one must not reach
// the other.
TEST_F(ControllerCommands, StoppingAPreviewLeavesARingingCallsRingtoneAlone)
{
    ring();
    phone().stopPreview();
    EXPECT_TRUE(ringing());
}

} // namespace
} // namespace rz

namespace rz {
namespace {

using namespace std::chrono_literals;
using test::ControllerFixture;
using test::SIPTestPeer;

// Has a store from the start because most of these commands leave a row in it. A test may call
// start() again without attaching the store a second time.
class ControllerDialling : public ControllerFixture {
protected:
    void SetUp() override
    {
        start();
        attachStore();
    }
    SIPTestPeer router;
};

TEST_F(ControllerDialling, LinksDialOrFillTheDialPadAndServiceCodesAreNeverDialled)
{
    // A demo call needs no registration, so the table tests only how a link is read.
    phone().setMode(CallMode::demo);
    struct Case {
        const char* link;
        bool immediately;
        // At most one of the two is set in a row: a link either dials, fills the dial pad or is
        // ignored.
        const char* dialled; // "" none
        const char* filled;  // "" none
    };
    // Percent escapes are decoded and separators dropped, so "+49%20111%20222333" becomes
    // "+49111222333". Parameters after ";" or "?" are cut off. Arabic-Indic digits turn into ASCII
    // ones, while the fraction sign is dropped and not read as a digit. The "#" of a service code
    // must survive and not be taken for the start of a URL fragment.
    const Case cases[] = {
        {"tel:+49%20111%20222333", true, "+49111222333", ""},
        {"tel://0111-222;phone-context=x", true, "0111222", ""},
        {"callto:0049-111-222?x=1", false, "", "0049111222"},
        {"tel:\u0660\u0661\u0661\u0661", true, "0111", ""},
        {"tel:0111\u00BD", true, "0111", ""},
        // Router service codes change settings: outside input only shows them.
        {"tel:*21*0900123#", true, "", "*21*0900123#"},
        {"tel:#31#0111", true, "", "#31#0111"},
        {"sip:0111", true, "", ""},
        {"tel:abc", true, "", ""},
    };
    for (const Case& c : cases) {
        phone().setDialLinksImmediately(c.immediately);
        // The section and number requested by the previous link would otherwise be mistaken for
        // the result of this one.
        phone().setRequestedSection(std::nullopt);
        phone().setRequestedDialNumber(std::nullopt);
        const int raisedBefore = windows->raised;
        phone().handleOpenURL(QString::fromUtf8(c.link));
        const QString dialled = QString::fromUtf8(c.dialled);
        const QString filled = QString::fromUtf8(c.filled);
        EXPECT_EQ(phone().state(), dialled.isEmpty() ? PhoneCallState::idle() : PhoneCallState::calling(dialled)) << c.link;
        EXPECT_EQ(phone().requestedDialNumber(), filled.isEmpty() ? std::nullopt : std::optional(filled)) << c.link;
        EXPECT_EQ(phone().requestedSection(), filled.isEmpty() ? std::nullopt : std::optional(PhoneSection::dial)) << c.link;
        // The window comes forward exactly once for a link that did something and not at all for
        // an ignored one. The difference is used because the counter runs on through the table.
        EXPECT_EQ(windows->raised - raisedBefore, dialled.isEmpty() && filled.isEmpty() ? 0 : 1) << c.link;
        // Ends the demo call of a dialled row; during a call the next link would only fill the
        // dial pad.
        phone().hangUp();
    }
    EXPECT_EQ(phone().lastError(), std::nullopt);

    // During a call a link only fills the dial pad.
    phone().dial(QStringLiteral("0301"));
    // Dialling at once is still switched on from the last row of the table, so it is the running
    // call that keeps this link from dialling.
    phone().handleOpenURL(QUrl(QStringLiteral("tel:0402")));
    EXPECT_EQ(phone().state(), PhoneCallState::calling(QStringLiteral("0301")));
    EXPECT_EQ(phone().requestedDialNumber(), std::optional(QStringLiteral("0402")));
    EXPECT_EQ(phone().requestedSectionText(), QStringLiteral("dial"));
}

TEST_F(ControllerDialling, AnOverlongLinkIsRefusedWithoutTouchingTheDialPad)
{
    phone().setMode(CallMode::demo);
    phone().setDialLinksImmediately(true);
    // With immediate dialling on, an accepted number would start a call. The link is refused as a
    // whole, not shortened to a number that would fit.
    phone().handleOpenURL(QStringLiteral("tel:") + QString(10240, u'9'));
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_EQ(phone().requestedDialNumber(), std::nullopt);
    ASSERT_TRUE(phone().lastError());
    EXPECT_TRUE(phone().lastError()->startsWith(QStringLiteral("Die Nummer im Telefon-Link ist zu lang"))) << phone().lastError()->toStdString();
}

TEST_F(ControllerDialling, ASIPCallDialsTheEscapedNumberAndKeepsTheTypedOne)
{
    // Not registered yet, so dialling gives an error text instead of a call.
    phone().dial(QStringLiteral("0301"));
    EXPECT_EQ(phone().lastError(), std::optional(QStringLiteral("Nicht mit der FRITZ!Box verbunden. Bitte unter Einstellungen "
                                                                "die Zugangsdaten eintragen und „Verbinden“ klicken.")));
    ASSERT_TRUE(registerAt(router));
    phone().dial(QStringLiteral("  Anna  "));
    // The message quotes the input without its surrounding blanks.
    EXPECT_EQ(phone().lastError(), std::optional(QStringLiteral("Die Nummer \"Anna\" ist ungültig.")));
    EXPECT_EQ(phone().state(), PhoneCallState::idle());

    // The outer blanks and the newline go, but the inner space stays in the state and in the
    // stored call. The request line drops the space and escapes "#" as %23, so "0111 222#33" is
    // sent as "0111222%2333".
    phone().dial(QStringLiteral(" 0111 222#33\n"));
    EXPECT_EQ(phone().state(), PhoneCallState::calling(QStringLiteral("0111 222#33")));
    std::optional<SIPTestPeer::Received> invite = nextAt(router);
    ASSERT_TRUE(invite);
    EXPECT_EQ(invite->message.method(), "INVITE");
    // rfind() with position 0 looks only at the beginning of the line, which makes this a prefix
    // test.
    EXPECT_EQ(invite->message.startLine().rfind("INVITE sip:0111222%2333@", 0), 0u) << invite->message.startLine();
    // A second call is refused with a text, and the first goes on: the only row stored afterwards
    // belongs to it.
    phone().dial(QStringLiteral("0402"));
    EXPECT_EQ(phone().lastError(), std::optional(QStringLiteral("Es läuft bereits ein Anruf.")));
    phone().hangUp();
    ASSERT_EQ(store->calls().size(), 1);
    EXPECT_EQ(store->calls().front().number, QStringLiteral("0111 222#33"));
    EXPECT_EQ(store->calls().front().direction, CallDirection::outgoing);
}

TEST_F(ControllerDialling, ADemoCallPicksUpAfterTwoSecondsUnlessHungUp)
{
    phone().setMode(CallMode::demo);
    phone().dial(QStringLiteral("0301"));
    advance(1900ms);
    EXPECT_EQ(phone().state(), PhoneCallState::calling(QStringLiteral("0301")));
    advance(100ms);
    EXPECT_EQ(phone().state(), PhoneCallState::connected(QStringLiteral("0301")));
    EXPECT_EQ(phone().startedAt(), std::optional(calendarNow()));
    phone().hangUp();

    phone().dial(QStringLiteral("0301"));
    advance(1s);
    phone().hangUp();
    // Well past the two seconds, so a pick-up left over from the ended call would have connected
    // it by now.
    advance(5s);
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_EQ(store->calls().front().duration, 0);
    EXPECT_EQ(store->calls().front().direction, CallDirection::outgoing);
}

TEST_F(ControllerDialling, TheIPhoneModeHandsTheNumberOverAndKeepsARowOnlyWhenItStarted)
{
    phone().setMode(CallMode::iPhone);
    phone().dial(QStringLiteral("*31#0111"));
    // The link loses the "#" while the stored row keeps the number as typed. The state stays idle
    // because the call itself runs in the other program.
    EXPECT_EQ(handoffs->links(), QStringList{QStringLiteral("tel:*310111")});
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    ASSERT_EQ(store->calls().size(), 1);
    EXPECT_EQ(store->calls().front().number, QStringLiteral("*31#0111"));
    EXPECT_EQ(store->calls().front().duration, 0);

    handoffs->setResult(PhoneHandoff::Result::noHandler);
    phone().dial(QStringLiteral("0301"));
    EXPECT_EQ(phone().lastError(), std::optional(QStringLiteral("Kein Programm für Telefon-Links gefunden. Der Modus „iPhone“ "
                                                                "braucht ein solches Programm auf diesem Computer.")));
    handoffs->setResult(PhoneHandoff::Result::couldNotStart);
    phone().dial(QStringLiteral("0302"));
    EXPECT_EQ(phone().lastError(), std::optional(QStringLiteral("Der Anruf konnte nicht gestartet werden. Ist das Programm für "
                                                                "Telefon-Links eingerichtet?")));
    // Nothing that could be dialled is left of a lone "#", so it is refused as invalid.
    phone().dial(QStringLiteral("#"));
    EXPECT_EQ(phone().lastError(), std::optional(QStringLiteral("Die Nummer \"#\" ist ungültig.")));
    // Still the one row from the successful handoff; the two failures and the invalid number added
    // none.
    EXPECT_EQ(store->calls().size(), 1);
}

TEST_F(ControllerDialling, TheIPhoneModeStartsTheDesktopsTelephoneProgramFromTemporaryXdgFolders)
{
    // Only the test's folders are searched for a tel: handler; its program records its
    // arguments.
    const auto folder = [&](const char* name) { return QString::fromStdString((temporary.path() / name).string()); };
    test::ScopedEnvironment environment;
    environment.set("XDG_DATA_DIRS", folder("share").toUtf8());
    environment.set("XDG_CONFIG_DIRS", folder("etc").toUtf8());
    // Without a desktop name, no desktop-specific handler list can take precedence over the
    // mimeapps.list written below.
    environment.unset("XDG_CURRENT_DESKTOP");
    const QString record = folder("arguments");
    const QString program = folder("fake-phone");
    // The script writes to a ".part" file and renames it when done. The test waits for the final
    // name to exist and so cannot read a half-written record.
    test::writeFile(program, ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".part'\n/bin/mv '" + record + ".part' '" + record
                              + "'\n")
                                 .toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString entry = xdg.dataHome() + QStringLiteral("/applications/fake-phone.desktop");
    // The desktop entry passes the link through %u, so it arrives as the program's argument.
    test::writeFile(entry, ("[Desktop Entry]\nType=Application\nName=Telefon\nExec=" + program
                            + " %u\nMimeType=x-scheme-handler/tel;\n")
                               .toUtf8());
    test::writeFile(xdg.configHome() + QStringLiteral("/mimeapps.list"),
                    "[Default Applications]\nx-scheme-handler/tel=fake-phone.desktop;\n");
    // Set before start(), which applies it: the real handoff takes the place of the fake. handoffs
    // is cleared because the fake it stood for is no longer in use.
    adjustEnvironment = [this](PhoneController::Environment& e) {
        e.phoneHandoff = std::make_unique<XdgPhoneHandoff>();
        handoffs = nullptr;
    };
    start();
    phone().setMode(CallMode::iPhone);

    phone().dial(QStringLiteral("*31#0111"));
    // The telephone program is a real process that the virtual clock does not drive, so this waits
    // in real time, for five seconds at most.
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(record); }, 5s)) << "the telephone program was not started";
    EXPECT_EQ(test::readFile(record), QByteArray("tel:*310111\n"));
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_EQ(phone().lastError(), std::nullopt);
    ASSERT_EQ(store->calls().size(), 1);
    EXPECT_EQ(store->calls().front().number, QStringLiteral("*31#0111"));

    // Without a handler: the text, and no row.
    QFile::remove(entry);
    QFile::remove(xdg.configHome() + QStringLiteral("/mimeapps.list"));
    phone().dial(QStringLiteral("0301"));
    EXPECT_EQ(phone().lastError(), std::optional(QStringLiteral("Kein Programm für Telefon-Links gefunden. Der Modus „iPhone“ "
                                                                "braucht ein solches Programm auf diesem Computer.")));
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_EQ(store->calls().size(), 1);
}

// Without a connected call the three commands are ignored: no key is recorded and neither flag is
// set.
TEST_F(ControllerDialling, KeysMuteAndHoldOnlyActOnAConnectedCall)
{
    phone().setMode(CallMode::demo);
    phone().sendDTMF(QStringLiteral("5"));
    phone().toggleMute();
    phone().toggleHold();
    EXPECT_EQ(phone().dtmfTyped(), QString());
    EXPECT_FALSE(phone().isMuted());
    EXPECT_FALSE(phone().isHeld());

    phone().dial(QStringLiteral("0301"));
    advance(2s);
    // The display keeps the last 40 keys, so 41 fives leave 40. "A" and the empty input add
    // nothing. Of "#9" only the "#" is taken, and it pushes out the oldest five: 39 fives and "#".
    for (int i = 0; i < 41; ++i)
        phone().sendDTMF(QStringLiteral("5"));
    phone().sendDTMF(QStringLiteral("A"));
    phone().sendDTMF(QString());
    phone().sendDTMF(QStringLiteral("#9"));
    EXPECT_EQ(phone().dtmfTyped(), QString(39, u'5') + u'#');
    phone().toggleMute();
    phone().toggleHold();
    EXPECT_TRUE(phone().isMuted());
    EXPECT_TRUE(phone().isHeld());
    // A demo call keeps its mute in the controller's state and leaves the real input alone.
    EXPECT_TRUE(inputMute->history().empty()) << "a demo call touched the microphone";
}

TEST_F(ControllerDialling, MuteSilencesTheEngineAndOurRecordingAndHoldSendsOneRequest)
{
    // The call has to own a real engine here, so callAudio is set before start() and the
    // registration follows on the new controller.
    callAudio = true;
    start();
    ASSERT_TRUE(registerAt(router));
    phone().dial(QStringLiteral("0301"));
    send(SIPEvent::callConnected());
    ASSERT_EQ(phone().state(), PhoneCallState::connected(QStringLiteral("0301")));

    phone().toggleMute();
    EXPECT_TRUE(phone().isMuted());
    ASSERT_TRUE(client->audio());
    EXPECT_TRUE(client->audio()->inputMuted());
    EXPECT_EQ(inputMute->history(), std::vector<bool>{true});
    phone().toggleMute();
    EXPECT_FALSE(client->audio()->inputMuted());
    // The history keeps every switch in order, so an extra or repeated one would show.
    EXPECT_EQ(inputMute->history(), (std::vector<bool>{true, false}));

    phone().toggleHold();
    // The second press comes while the first request is unanswered. It neither cancels the request
    // nor queues another, and the call counts as held only when holdChanged arrives.
    phone().toggleHold();
    EXPECT_TRUE(phone().holdPending());
    send(SIPEvent::holdChanged(true, false));
    EXPECT_TRUE(phone().isHeld());
    EXPECT_FALSE(phone().holdPending());
}

TEST_F(ControllerDialling, TheDemosIncomingCallRingsWithAContactsNumber)
{
    Contact anna;
    anna.firstName = QStringLiteral("Anna");
    anna.phone = QStringLiteral("0301112222");
    store->setContacts({anna});
    phone().simulateIncomingCall();
    EXPECT_EQ(phone().state(), PhoneCallState::ringing(QStringLiteral("0301112222")));
    EXPECT_EQ(phone().currentName(), std::optional(QStringLiteral("Anna")));
    EXPECT_TRUE(ringing());
    // The simulated call rings inside the program but posts no desktop notification.
    EXPECT_TRUE(notifier->shown().isEmpty());
    // A second simulated call during the first is ignored, and the first can still be answered.
    phone().simulateIncomingCall();
    phone().answer();
    EXPECT_EQ(phone().state(), PhoneCallState::connected(QStringLiteral("0301112222")));
    phone().hangUp();

    // With no contact to borrow a number from, a fixed one is used.
    store->setContacts({});
    phone().simulateIncomingCall();
    EXPECT_EQ(phone().state(), PhoneCallState::ringing(QStringLiteral("030 23125499")));
    phone().reject();
}

TEST_F(ControllerDialling, NotificationButtonsMapOntoTheCommands)
{
    phone().setMode(CallMode::demo);
    // Calls the handler registered with the notifier, as a pressed button would. The settle() is
    // needed because the command may run only after the handler has returned.
    auto act = [&](CallNotifier::Action::Kind kind, const QString& number = QString()) {
        notifier->onAction()(CallNotifier::Action{kind, number});
        settle();
    };
    // The text holds no number to call, so the button does no more than bring the window forward.
    act(CallNotifier::Action::Kind::callBack, QStringLiteral("Unbekannt"));
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_EQ(windows->raised, 1);
    // A number from the caller's signalling with a service code only reaches the dial pad.
    act(CallNotifier::Action::Kind::callBack, QStringLiteral("*21*0900123#"));
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_EQ(phone().requestedDialNumber(), std::optional(QStringLiteral("*21*0900123#")));
    act(CallNotifier::Action::Kind::callBack, QStringLiteral("0301"));
    EXPECT_EQ(phone().state(), PhoneCallState::calling(QStringLiteral("0301")));
    phone().hangUp();

    act(CallNotifier::Action::Kind::openHistory);
    EXPECT_EQ(phone().requestedSectionText(), QStringLiteral("history"));
    act(CallNotifier::Action::Kind::openMessages);
    EXPECT_EQ(phone().requestedSectionText(), QStringLiteral("messages"));

    phone().simulateIncomingCall();
    // Answer and decline act on the ringing call just as the controller's own commands do; the
    // declined one is recorded as missed.
    act(CallNotifier::Action::Kind::answer);
    EXPECT_EQ(phone().state().kind(), PhoneCallState::Kind::connected);
    phone().hangUp();
    phone().simulateIncomingCall();
    act(CallNotifier::Action::Kind::decline);
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_EQ(store->calls().front().direction, CallDirection::missed);
}

// The decline button belongs to the caller who is waiting. The connected call must survive it, and
// the waiting tone has to stop.
TEST_F(ControllerDialling, DeclineWhileASecondCallerKnocksRefusesTheWaitingCaller)
{
    ASSERT_TRUE(registerAt(router));
    send(SIPEvent::incomingCall("0301112222", std::nullopt));
    phone().answer();
    send(SIPEvent::callWaiting("0402223333", std::nullopt));
    notifier->onAction()(CallNotifier::Action{CallNotifier::Action::Kind::decline, {}});
    settle();
    EXPECT_EQ(phone().state(), PhoneCallState::connected(QStringLiteral("0301112222")));
    EXPECT_FALSE(PhoneControllerTestPeer(phone()).waitingToneRuns());
}

TEST_F(ControllerDialling, NewRouterMessagesAreNotifiedUnlessNotificationsAreOff)
{
    phone().notifyBoxMessage(QStringLiteral("Anna"), QStringLiteral("0301"), QStringLiteral("Anrufbeantworter 1"));
    ASSERT_EQ(notifier->shown().size(), 1);
    EXPECT_EQ(notifier->shown().front(),
              (FakeCallNotifier::Shown{FakeCallNotifier::Kind::message, QStringLiteral("Neue Nachricht (Anrufbeantworter 1)"),
                                       QStringLiteral("0301"), QStringLiteral("Anna hat auf den FRITZ!Box-Anrufbeantworter gesprochen.")}));
    // The count stays at 1 afterwards, so the second message was dropped rather than shown in
    // place of the first.
    phone().setNotificationsEnabled(false);
    phone().notifyBoxMessage(QStringLiteral("Anna"), QStringLiteral("0301"), QStringLiteral("Anrufbeantworter 1"));
    EXPECT_EQ(notifier->shown().size(), 1);
}

} // namespace
} // namespace rz
