// Calls against sipp playing the router and the far end, for the answers a real telephone
// does not give on demand: refusals, early media, a cancelled call, a far end that hangs up
// first, and one that never answers. The client's clock is virtual; sipp runs in real time.

#include "SIPClientHarness.h"
#include "SippScenario.h"

#include "media/G711.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace std::chrono_literals;

namespace rz {
namespace {

using test::SIPClientHarness;
using test::SippScenario;

void requireSipp()
{
    if (!test::PeerProcess::available("sipp"))
        FAIL() << "sipp is missing; scripts/install-deps.sh installs it";
}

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
    requireSipp();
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
    requireSipp();
    // What sipp plays: a second of a 1 kHz tone in A-law, looped.
    test::TempDir files("rz-early-media");
    const std::string audio = (files / "tone.alaw").string();
    {
        std::vector<std::int16_t> tone(8000);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / 8000));
        const auto bytes = G711::encode(tone, 8);
        std::ofstream(audio, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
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
    requireSipp();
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
    requireSipp();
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
    requireSipp();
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

} // namespace
} // namespace rz
