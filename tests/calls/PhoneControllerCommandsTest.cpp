// Answering, refusing and ending a call, the ringing that meets an incoming call, and
// bringing the main window forward.

#include "ControllerFixture.h"

namespace rz {
namespace {

using namespace std::chrono_literals;
using test::ControllerFixture;
using Kind = FakeCallNotifier::Kind;
using Shown = FakeCallNotifier::Shown;

const QString anna = QStringLiteral("0301112222");

class ControllerCommands : public ControllerFixture {
protected:
    void SetUp() override { start(); }
    void ring(std::optional<std::string> name = std::nullopt) { send(SIPEvent::incomingCall(anna.toStdString(), name)); }
};

TEST_F(ControllerCommands, AnIncomingCallRingsWithTheChosenToneBringsTheWindowAndNotifies)
{
    phone().setRingtone(Ringtone::harp);
    phone().setRingVolume(0.5);
    phone().setRingCrescendo(false);
    ring("Anna");
    EXPECT_EQ(phone().state(), PhoneCallState::ringing(anna));
    EXPECT_TRUE(ringing());
    ASSERT_EQ(sounding().size(), 1u);
    EXPECT_FLOAT_EQ(sounding().front().volume(), 0.5f);
    EXPECT_EQ(windows->raised, 1);
    EXPECT_EQ(notifier->incoming(), (Shown{Kind::incoming, QStringLiteral("Anna"), anna, QStringLiteral("Eingehender Anruf")}));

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
    EXPECT_EQ(phone().startedAt(), std::optional<TimePoint>(calendarNow()));
    EXPECT_FALSE(ringing());
    EXPECT_FALSE(notifier->incoming());

    // Only a ringing call is answered or refused.
    const auto started = phone().startedAt();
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
    EXPECT_DOUBLE_EQ(store->calls().front().duration, 42);
    EXPECT_EQ(phone().state(), PhoneCallState::idle());

    // Idle, hanging up does nothing.
    phone().hangUp();
    EXPECT_EQ(store->calls().size(), 3);
}

TEST_F(ControllerCommands, TheMainWindowIsBroughtForwardOrReopened)
{
    phone().showMainWindow();
    EXPECT_EQ(windows->raised, 1);
    EXPECT_EQ(openMainWindowCalls, 0);
    windows->mainWindowOpen = false;
    phone().showMainWindow();
    EXPECT_EQ(openMainWindowCalls, 1);
}

TEST_F(ControllerCommands, TheChosenRingtoneIsWarmedAtStartAndWhenChanged)
{
    EXPECT_EQ(renders[Ringtone::softBell], 1);
    EXPECT_TRUE(clips->clips().empty()) << "warming made a sound";
    phone().setRingtone(Ringtone::kalimba);
    EXPECT_EQ(renders[Ringtone::kalimba], 1);
    ring();
    EXPECT_TRUE(ringing());
    EXPECT_EQ(renders[Ringtone::kalimba], 1) << "the first call waited for a render";
}

TEST_F(ControllerCommands, StoppingAPreviewLeavesARingingCallsRingtoneAlone)
{
    ring();
    phone().stopPreview();
    EXPECT_TRUE(ringing());
}

} // namespace
} // namespace rz
