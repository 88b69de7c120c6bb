// The calls as QML reads them: a new state announces only the fields that changed, and then
// `changed` once.
#include "calls/CurrentCall.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace rz {
namespace current_call_test {

TEST(CurrentCall, AnnouncesOnlyWhatChangedAndThenOnceThatAnythingDid)
{
    Call edited;
    CurrentCall calls([&](const Call& call) { edited = call; });
    QSignalSpy changed(&calls, &CurrentCall::changed);
    QSignalSpy state(&calls, &CurrentCall::stateChanged);
    QSignalSpy number(&calls, &CurrentCall::numberChanged);
    QSignalSpy muted(&calls, &CurrentCall::isMutedChanged);
    QSignalSpy waiting(&calls, &CurrentCall::waitingChanged);
    QSignalSpy held(&calls, &CurrentCall::heldChanged);

    Call call = Call::begun(PhoneCallState::ringing(QStringLiteral("0301")), CallDirection::incoming, std::nullopt, false);
    calls.apply(call);
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(number.count(), 1);
    EXPECT_EQ(muted.count(), 0);
    EXPECT_EQ(changed.count(), 1);

    calls.apply(call);
    EXPECT_EQ(changed.count(), 1) << "the same call again";

    // Current, waiting and held at once: each place once, `changed` once, and every value is
    // in place when the first signal goes out.
    Call knocking = Call::begun(PhoneCallState::ringing(QStringLiteral("0402")), CallDirection::incoming, std::nullopt, false);
    call.isMuted = true;
    bool seenWhole = false;
    QObject::connect(&calls, &CurrentCall::isMutedChanged, [&] { seenWhole = calls.hasWaiting() && calls.hasHeld(); });
    calls.apply(call, knocking, call);
    EXPECT_TRUE(seenWhole);
    EXPECT_EQ(muted.count(), 1);
    EXPECT_EQ(waiting.count(), 1);
    EXPECT_EQ(held.count(), 1);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(state.count(), 1);

    // A place handed its own value keeps it.
    calls.applyWaiting(calls.waiting());
    EXPECT_EQ(calls.waiting(), std::optional(knocking));
    EXPECT_EQ(changed.count(), 2);

    // What the user edits goes to the owner, which decides.
    calls.setMemo(QStringLiteral("Angebot"));
    EXPECT_EQ(edited.memo, QStringLiteral("Angebot"));
    EXPECT_EQ(calls.memo(), QString());
}

// A call is shown (its window or sheet) only once show() said so, and no longer from the
// moment it ends: before the call's other signals, so nothing its end sets off sees a call
// shown that is over. Without a call nothing is shown.
TEST(CurrentCall, IsShownFromShowUntilItEnds)
{
    CurrentCall calls([](const Call&) {});
    QList<std::pair<bool, PhoneCallState::Kind>> seen;
    QObject::connect(&calls, &CurrentCall::shownChanged, [&] { seen.append({calls.shown(), calls.stateKind()}); });
    calls.show();
    EXPECT_FALSE(calls.shown()) << "no call to show";

    const Call ringing = Call::begun(PhoneCallState::ringing(QStringLiteral("0301")), CallDirection::incoming, std::nullopt, false);
    calls.apply(ringing);
    EXPECT_FALSE(calls.shown());
    QSignalSpy changed(&calls, &CurrentCall::changed);
    calls.show();
    calls.show();
    EXPECT_TRUE(calls.shown());
    EXPECT_EQ(changed.count(), 1);
    Call connected = ringing;
    connected.state = PhoneCallState::connected(QStringLiteral("0301"));
    calls.apply(connected);
    EXPECT_TRUE(calls.shown()) << "the same call goes on";

    QObject::connect(&calls, &CurrentCall::stateChanged, [&] { EXPECT_FALSE(calls.shown()); });
    calls.apply(Call());
    EXPECT_FALSE(calls.shown());
    EXPECT_EQ(seen, (QList<std::pair<bool, PhoneCallState::Kind>>{{true, PhoneCallState::Kind::ringing},
                                                                   {false, PhoneCallState::Kind::idle}}));
    calls.apply(ringing);
    EXPECT_FALSE(calls.shown()) << "a new call waits for its own show()";
}

} // namespace current_call_test
} // namespace rz
