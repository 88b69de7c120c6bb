// Calls against sipp playing the router and the far end, for the answers a real telephone
// does not give on demand: refusals, early media, a cancelled call, a far end that hangs up
// first, and one that never answers. The client's clock is virtual; sipp runs in real time.

#include "SIPClientHarness.h"
#include "SippScenario.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace rz {
namespace sip_call_sipp_test {

using test::SIPClientHarness;
using test::SippScenario;

bool has(const SIPClientHarness& h, const SIPEvent& event)
{
    return std::find(h.events.begin(), h.events.end(), event) != h.events.end();
}

// The client registered at sipp, with the registration events set aside.
void registerAt(SIPClientHarness& h, SippScenario& sipp)
{
    h.client->registerAccount(sipp.account());
    ASSERT_TRUE(h.waitFor([&] { return h.lastRegistration() == RegistrationStatus::registered(); }, 5s)) << sipp.log();
    h.events.clear();
}

TEST(SippCallee, RefusalsEndTheCallWithTheirText)
{
    test::requireTools({"sipp"});
    const struct {
        std::string status;
        std::string text;
    } cases[] = {
        {"486 Busy Here", "Besetzt."},
        {"404 Not Found", "Diese Nummer gibt es nicht."},
        {"503 Service Unavailable", "Leitung nicht verfügbar (503). Ist in der FRITZ!Box eine Rufnummer für ausgehende Anrufe eingestellt?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        SippScenario sipp("callee-refuses.xml", {{"@STATUS@", c.status}});
        ASSERT_TRUE(sipp.started());
        SIPClientHarness h;
        registerAt(h, sipp);
        h.client->dial("0301234567");
        ASSERT_TRUE(h.waitFor([&] { return !h.events.empty(); }, 5s)) << sipp.log();
        EXPECT_EQ(h.events, (std::vector{SIPEvent::callEnded(c.text)}));
        EXPECT_EQ(sipp.finish(), 0) << "sipp got its ACK\n" << sipp.log();
    }
}

TEST(SippCallee, EarlyMediaPlaysBeforeTheAnswerConnects)
{
    test::requireTools({"sipp"});
    // What sipp plays: a second of a 1 kHz tone in A-law, looped.
    test::TempDir files("rz-early-media");
    const std::string audio = test::sippTone(files);
    SippScenario sipp("callee-early-media.xml", {{"@AUDIO@", audio}});
    ASSERT_TRUE(sipp.started());
    SIPClientHarness h;
    registerAt(h, sipp);
    h.client->dial("0301234567");
    ASSERT_TRUE(h.waitFor([&] { return has(h, SIPEvent::codecInfo(false)); }, 5s)) << sipp.log();
    EXPECT_EQ(h.events, (std::vector{SIPEvent::remoteRinging(), SIPEvent::codecInfo(false)}));
    // The far end's audio arrives while the call is not yet connected.
    ASSERT_TRUE(h.waitFor([&] {
        auto diagnostics = h.client->diagnostics();
        return (diagnostics && diagnostics->packetsReceived >= 5) || has(h, SIPEvent::callConnected());
    }, 5s));
    EXPECT_FALSE(has(h, SIPEvent::callConnected()));
    EXPECT_EQ(h.client->diagnostics()->remoteRTP, "127.0.0.1:" + std::to_string(sipp.mediaPort));

    ASSERT_TRUE(h.waitFor([&] { return has(h, SIPEvent::callConnected()); }, 5s)) << sipp.log();
    EXPECT_EQ(h.events, (std::vector{SIPEvent::remoteRinging(), SIPEvent::codecInfo(false), SIPEvent::callConnected()}))
        << "the answer does not restart the audio";
    h.client->hangUp();
    h.run();
    EXPECT_EQ(sipp.finish(), 0) << "sipp got ACK and BYE\n" << sipp.log();
    EXPECT_EQ(h.events.size(), 3u) << "hanging up reports nothing";
}

TEST(SippCallee, CancellingWhileItRingsEndsQuietly)
{
    test::requireTools({"sipp"});
    SippScenario sipp("callee-cancelled.xml");
    ASSERT_TRUE(sipp.started());
    SIPClientHarness h;
    registerAt(h, sipp);
    h.client->dial("0301234567");
    ASSERT_TRUE(h.waitFor([&] { return has(h, SIPEvent::remoteRinging()); }, 5s)) << sipp.log();
    h.client->hangUp();
    // sipp answers the CANCEL and the INVITE (487) and waits for our ACK of the 487.
    EXPECT_TRUE(h.waitFor([&] { return !h.client->logEntries().empty() && h.client->logEntries().back().summary == "ACK"; }, 5s));
    EXPECT_EQ(sipp.finish(), 0) << sipp.log();
    EXPECT_EQ(h.events, std::vector{SIPEvent::remoteRinging()});
}

TEST(SippCallee, AFarEndThatHangsUpEndsTheCall)
{
    test::requireTools({"sipp"});
    SippScenario sipp("callee-hangs-up.xml");
    ASSERT_TRUE(sipp.started());
    SIPClientHarness h;
    registerAt(h, sipp);
    h.client->dial("0301234567");
    ASSERT_TRUE(h.waitFor([&] { return has(h, SIPEvent::callEnded(std::nullopt)); }, 5s)) << sipp.log();
    EXPECT_EQ(h.events, (std::vector{SIPEvent::codecInfo(false), SIPEvent::callConnected(), SIPEvent::callEnded(std::nullopt)}));
    EXPECT_EQ(sipp.finish(), 0) << "sipp got the 200 for its BYE\n" << sipp.log();
    EXPECT_FALSE(h.client->diagnostics());
}

TEST(SippCallee, ARouterThatNeverAnswersEndsTheCallAfterEightSeconds)
{
    test::requireTools({"sipp"});
    SippScenario sipp("callee-silent.xml");
    ASSERT_TRUE(sipp.started());
    SIPClientHarness h;
    registerAt(h, sipp);
    h.client->dial("0301234567");
    h.run();
    ASSERT_EQ(sipp.finish(), 0) << "sipp got the INVITE\n" << sipp.log();
    h.advance(7999ms);
    EXPECT_TRUE(h.events.empty());
    h.advance(1ms);
    EXPECT_EQ(h.events, (std::vector{SIPEvent::callEnded("Die FRITZ!Box antwortet nicht.")}));
}

} // namespace sip_call_sipp_test
} // namespace rz
