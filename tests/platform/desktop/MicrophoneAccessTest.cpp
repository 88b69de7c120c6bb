// The microphone permission: the Linux answer and the in-memory one other tests steer.
#include "platform/desktop/FakeMicrophoneAccess.h"
#include "platform/desktop/LinuxMicrophoneAccess.h"

#include <gtest/gtest.h>

#include <vector>

namespace rz {
namespace microphone_access_test {

using Status = MicrophoneAccess::Status;

// The vector must hold exactly one true: a missing answer would leave it empty and a repeated one
// would add an element.
TEST(MicrophoneAccess, LinuxAllowsAtOnce)
{
    LinuxMicrophoneAccess access;
    EXPECT_EQ(access.status(), Status::authorized);
    std::vector<bool> answers;
    access.request([&](bool granted) { answers.push_back(granted); });
    EXPECT_EQ(answers, std::vector<bool>{true}); // before request returned
}

TEST(MicrophoneAccess, TheFakeAnswersDecidedStatesAtOnceAndAsksOtherwise)
{
    struct Case {
        Status status;
        std::vector<bool> atOnce;
    };
    // An empty list means that the callback must not have run yet, as for notDetermined.
    for (const Case& c : {Case{Status::authorized, {true}}, Case{Status::denied, {false}}, Case{Status::restricted, {false}},
                          Case{Status::notDetermined, {}}}) {
        FakeMicrophoneAccess access(c.status);
        std::vector<bool> answers;
        access.request([&](bool granted) { answers.push_back(granted); });
        EXPECT_EQ(answers, c.atOnce);
    }

    // Without an argument the fake starts undecided, so both requests have to wait.
    FakeMicrophoneAccess access;
    std::vector<bool> answers;
    access.request([&](bool granted) { answers.push_back(granted); });
    // This callback stores the opposite of its answer, which makes the two distinguishable: one
    // answer of false gives false, then true, proving that both ran in the order of asking.
    access.request([&](bool granted) { answers.push_back(!granted); });
    EXPECT_EQ(access.pendingRequests(), 2);
    access.answer(false);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    // The answer also settles the status and empties the queue.
    EXPECT_EQ(access.status(), Status::denied);
    EXPECT_EQ(access.pendingRequests(), 0);
}

} // namespace microphone_access_test
} // namespace rz
