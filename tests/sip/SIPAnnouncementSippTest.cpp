// Callers played by sipp as the router, speaking a tone in real time into calls the client
// answers with an announcement: what the recorded message holds, how it ends, and a second
// caller while the user is busy. The client runs on real queues, as in production, because
// sipp's audio runs on the real clock; the plans are short so that each call lasts seconds.

#include "RealTimeClient.h"
#include "SippScenario.h"

#include "media/audio/AudioSignals.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace sip_announcement_sipp_test {

using test::RealTimeClient;
using test::SippScenario;

// Half a second of 440 Hz, then the caller is recorded.
AnnouncementPlan recordingPlan(int maxSeconds)
{
    AnnouncementPlan plan;
    plan.samples = test::pcmTone(440, 8000, 0.5, 0.4f);
    plan.action = AnnouncementAction::record;
    plan.maxRecordingSeconds = maxSeconds;
    plan.beep = false;
    return plan;
}

// The client, its account pointing at the port where sipp will bring the callers. Nothing
// answers its REGISTER there; the router's requests are taken all the same.
struct Callee {
    Callee()
    {
        SIPConfig account;
        account.username = "alice";
        account.password = "secret";
        account.displayName = "Alice";
        account.domain = "127.0.0.1";
        account.port = port;
        us.client->registerAccount(account);
        if (!test::waitUntil([&] { return us.signallingPort() != 0; }, 5000ms))
            ADD_FAILURE() << "the client sent no REGISTER";
    }
    SippScenario::Caller caller() { return {port, us.signallingPort()}; }
    bool rang() const
    {
        for (const SIPEvent& event : us.events()) {
            if (event.as<SIPEvent::IncomingCall>())
                return true;
        }
        return false;
    }
    // The events of the calls, without the registration's.
    std::vector<SIPEvent> callEvents() const
    {
        std::vector<SIPEvent> events;
        for (const SIPEvent& event : us.events()) {
            if (!event.as<SIPEvent::Registration>())
                events.push_back(event);
        }
        return events;
    }
    const SIPEvent::VoicemailRecorded* message(const std::vector<SIPEvent>& events) const
    {
        for (const SIPEvent& event : events) {
            if (auto recorded = event.as<SIPEvent::VoicemailRecorded>())
                return recorded;
        }
        return nullptr;
    }

    const std::uint16_t port = test::freeUdpPort();
    RealTimeClient us;
};

TEST(SippCaller, TheMessageHoldsTheToneForAsLongAsTheCallerSpokeUntilHangingUp)
{
    test::requireTools({"sipp"});
    test::TempDir files("rz-sipp-caller");
    Callee c;
    SippScenario sipp("caller-leaves-message.xml", {{"@AUDIO@", test::sippTone(files)}, {"@WAIT@", "1200"}, {"@SPEAK@", "2000"}}, 1, c.caller());
    ASSERT_TRUE(sipp.started());
    ASSERT_TRUE(test::waitUntil([&] { return c.rang(); }, 5000ms)) << sipp.log();
    c.us.client->answerWithAnnouncement(recordingPlan(30));
    ASSERT_TRUE(c.us.waitFor(SIPEvent::callEnded(std::nullopt), 10s)) << sipp.log();
    EXPECT_EQ(sipp.finish(), 0) << sipp.log();

    const auto events = c.callEvents();
    const auto* message = c.message(events);
    ASSERT_TRUE(message) << testing::PrintToString(events);
    EXPECT_EQ(events, (std::vector{SIPEvent::incomingCall("0405551", "Carla"), SIPEvent::announcementPhase("Ansage läuft …"),
                                   SIPEvent::announcementPhase("Nachricht wird aufgenommen …"),
                                   SIPEvent::voicemailRecorded("0405551", "Carla", message->samples, false),
                                   SIPEvent::callEnded(std::nullopt)}));
    // Two seconds of tone; the caller's silence before hanging up is not part of it.
    EXPECT_GT(message->samples.size(), 14500u);
    EXPECT_LT(message->samples.size(), 18500u);
    const std::span<const std::int16_t> samples(message->samples);
    EXPECT_GT(test::toneShare(samples.subspan(800, samples.size() - 1600), 1000, 8000), 0.8);
}

TEST(SippCaller, TheLimitEndsTheMessageAndTheCall)
{
    test::requireTools({"sipp"});
    test::TempDir files("rz-sipp-caller");
    Callee c;
    SippScenario sipp("caller-cut-off.xml", {{"@AUDIO@", test::sippTone(files)}, {"@WAIT@", "900"}}, 1, c.caller());
    ASSERT_TRUE(sipp.started());
    ASSERT_TRUE(test::waitUntil([&] { return c.rang(); }, 5000ms)) << sipp.log();
    c.us.client->answerWithAnnouncement(recordingPlan(3));
    ASSERT_TRUE(c.us.waitFor(SIPEvent::callEnded(std::nullopt), 10s)) << sipp.log();
    EXPECT_EQ(sipp.finish(), 0) << "sipp got our BYE\n" << sipp.log();

    const auto events = c.callEvents();
    const auto* message = c.message(events);
    ASSERT_TRUE(message) << testing::PrintToString(events);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_TRUE(events[3].as<SIPEvent::VoicemailRecorded>());
    // The limit's three seconds ended it, not the recorder's own five, and nearly all of them
    // are the tone. The limit is a timer on the engine's thread and the frames come on the
    // playout clock, both in real time: on a loaded machine the timer can be served a few
    // frames late, so the bound lies between the limit and what the recorder could hold.
    EXPECT_GT(message->samples.size(), 20000u);
    EXPECT_LT(message->samples.size(), 32000u);
    const std::span<const std::int16_t> samples(message->samples);
    EXPECT_GT(test::toneShare(samples.subspan(4000, 12000), 1000, 8000), 0.8);
}

TEST(SippCaller, ASecondCallerHearsTheBusyAnnouncementOrIsBusy)
{
    test::requireTools({"sipp"});
    for (bool announce : {true, false}) {
        SCOPED_TRACE(announce ? "busy announcement" : "no busy announcement");
        test::TempDir files("rz-sipp-caller");
        Callee c;
        if (announce)
            c.us.client->setBusyPlan(recordingPlan(30));
        // Two callers a tenth of a second apart: the first reaches the user, who answers.
        SippScenario sipp("caller-leaves-message.xml", {{"@AUDIO@", test::sippTone(files)}, {"@WAIT@", "1200"}, {"@SPEAK@", "2000"}}, 2,
                          c.caller());
        ASSERT_TRUE(sipp.started());
        ASSERT_TRUE(test::waitUntil([&] { return c.rang(); }, 5000ms)) << sipp.log();
        c.us.client->answer();
        ASSERT_TRUE(c.us.waitFor(SIPEvent::callEnded(std::nullopt), 10s)) << sipp.log();
        if (announce) {
            ASSERT_TRUE(c.us.waitFor(SIPEvent::busyCallHandled("0405552", "Carla"), 5s)) << sipp.log();
        }
        EXPECT_EQ(sipp.finish(), 0) << sipp.log();

        auto events = c.callEvents();
        EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const SIPEvent& e) { return e.as<SIPEvent::IncomingCall>() != nullptr; }), 1)
            << "only the first caller rings";
        const auto* message = c.message(events);
        if (announce) {
            ASSERT_TRUE(message) << testing::PrintToString(events);
            EXPECT_EQ(message->number, "0405552");
            EXPECT_TRUE(message->whileBusy);
            EXPECT_GT(message->samples.size(), 14500u);
            const auto recorded = std::find_if(events.begin(), events.end(), [](const SIPEvent& e) { return e.as<SIPEvent::VoicemailRecorded>(); });
            const auto handled = std::find(events.begin(), events.end(), SIPEvent::busyCallHandled("0405552", "Carla"));
            EXPECT_LT(recorded, handled);
        } else {
            EXPECT_FALSE(message);
            const auto log = c.us.client->logEntries();
            EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const SIPLogEntry& entry) {
                return entry.outgoing && entry.summary == "486 Busy Here \u00B7 INVITE";
            }));
        }
    }
}

} // namespace sip_announcement_sipp_test
} // namespace rz
