// The client against real registrars on 127.0.0.1: kamailio with digest authentication,
// and sipp scenarios for answers kamailio never gives. The client's clock is virtual, so
// refreshes and time-outs come at once; the peers run in real time.

#include "SIPClientHarness.h"
#include "SippScenario.h"

#include "support/KamailioConfig.h"
#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <regex>

using namespace std::chrono_literals;

namespace rz {
namespace {

using test::PeerProcess;
using test::SIPClientHarness;
using test::SIPTestPeer;
using test::SippScenario;

const RegistrationStatus registering = RegistrationStatus::registering();
const RegistrationStatus registered = RegistrationStatus::registered();
const RegistrationStatus off = RegistrationStatus::off();
const RegistrationStatus badCredentials = RegistrationStatus::failed("Benutzername oder Passwort falsch.");

// Counts every REGISTER in the log, so resent copies and those with credentials count as well as
// the first one.
int outgoingRegisters(const SIPClient& client)
{
    int count = 0;
    for (const auto& entry : client.logEntries())
        count += entry.outgoing && entry.summary == "REGISTER";
    return count;
}

// sipp playing a registrar from one of our scenario files, once, with a trace of the
// messages it saw.
SippScenario registrar(const std::string& scenario)
{
    return SippScenario(scenario, {}, 1, SippScenario::Trace::messages);
}

// True once the last reported state is final, whether success or failure, and false before the
// first report. During a refresh the last state is still the old success, so tests that wait for a
// refresh count the registrations instead.
bool settled(const SIPClientHarness& h)
{
    auto last = h.lastRegistration();
    return last && last->state() != RegistrationStatus::State::registering;
}

TEST(SippRegistrar, ProxyChallengeIsAnsweredWithCredentialsTheRegistrarAccepts)
{
    test::requireTools({"sipp"});
    SippScenario sipp = registrar("registrar-407.xml");
    ASSERT_TRUE(sipp.started());
    SIPClientHarness h;
    h.client->registerAccount(sipp.account());
    ASSERT_TRUE(h.waitFor([&] { return settled(h); }, 10s)) << sipp.log();
    EXPECT_EQ(h.registrations(), (std::vector{registering, registered})) << sipp.log();
    EXPECT_EQ(sipp.finish(), 0) << sipp.log();
    const auto entries = h.client->logEntries();
    // The four entries are the plain REGISTER, the 407, the REGISTER with credentials and the 200,
    // so index 2 is the authenticated request.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_NE(entries[2].text.find("\nProxy-Authorization: Digest (Anmeldedaten ausgeblendet)\n"), std::string::npos);

    // sipp checked the form of the credentials; the digest itself is checked here, as the
    // registrar would, from what sipp received.
    std::smatch match;
    // The client's log hides the credentials, so the header has to come from the messages sipp
    // traced.
    const std::string trace = sipp.messages();
    ASSERT_TRUE(std::regex_search(trace, match, std::regex("\nProxy-Authorization: (Digest [^\r\n]*)")));
    auto sent = SIPMessage::digestParameters(match[1].str());
    const std::string ha1 = SIPMessage::md5("alice:sipp.test:secret");
    const std::string ha2 = SIPMessage::md5("REGISTER:" + sent["uri"]);
    // The nonce and the count 00000001 are written out here and not read from the request, so a
    // client that sent a digest over other values fails. A plain truth check keeps both digests
    // out of the failure output.
    EXPECT_TRUE(sent["response"] == SIPMessage::md5(ha1 + ":4f1c9a2b7d3e:00000001:" + sent["cnonce"] + ":auth:" + ha2))
        << "the digest does not verify";
}

TEST(SippRegistrar, RepeatedChallengesEndAfterTwoAuthenticatedAttempts)
{
    test::requireTools({"sipp"});
    SippScenario sipp = registrar("registrar-repeated-challenge.xml");
    ASSERT_TRUE(sipp.started());
    SIPClientHarness h;
    h.client->registerAccount(sipp.account());
    ASSERT_TRUE(h.waitFor([&] { return settled(h); }, 10s)) << sipp.log();
    EXPECT_EQ(h.registrations(), (std::vector{registering, badCredentials}));
    // One REGISTER without credentials and two with them; the third challenge ends the
    // registration.
    EXPECT_EQ(outgoingRegisters(*h.client), 3);
    EXPECT_EQ(sipp.finish(), 0) << sipp.log();
}

TEST(SippRegistrar, ATryingRegistrarThatNeverAnswersTimesOutAfterSixSeconds)
{
    test::requireTools({"sipp"});
    SippScenario sipp = registrar("registrar-no-answer.xml");
    ASSERT_TRUE(sipp.started());
    SIPClientHarness h;
    h.client->registerAccount(sipp.account());
    // The 100 Trying has arrived (and was logged) while the clock stood still.
    ASSERT_TRUE(h.waitFor([&] { return h.client->logEntries().size() == 2; }, 10s)) << sipp.log();
    EXPECT_EQ(h.client->logEntries().back().summary, "100 Trying \u00B7 REGISTER");
    // One millisecond short of the limit nothing may be reported yet; the next step lands exactly
    // on six seconds.
    h.advance(5999ms);
    EXPECT_EQ(h.registrations(), std::vector{registering});
    h.advance(1ms);
    EXPECT_EQ(h.registrations(),
              (std::vector{registering, RegistrationStatus::failed("Die FRITZ!Box antwortet nicht. Registrar-Adresse und Netzwerk prüfen.")}));
    // Once the registrar is trying, the request still goes out again at the longest pace
    // (RFC 3261 Timer E): 0.5 s after it was sent and 4 s after that.
    EXPECT_EQ(outgoingRegisters(*h.client), 3);
    EXPECT_EQ(sipp.finish(), 0) << sipp.log();
}

TEST(SippRegistrar, ForbiddenAccountIsReportedAsSuch)
{
    test::requireTools({"sipp"});
    SippScenario sipp = registrar("registrar-forbidden.xml");
    ASSERT_TRUE(sipp.started());
    SIPClientHarness h;
    h.client->registerAccount(sipp.account());
    ASSERT_TRUE(h.waitFor([&] { return settled(h); }, 10s)) << sipp.log();
    EXPECT_EQ(h.registrations(),
              (std::vector{registering, RegistrationStatus::failed("Zugang verweigert (403). Benutzername und Passwort prüfen.")}));
    EXPECT_EQ(sipp.finish(), 0) << sipp.log();
}

TEST(SippRegistrar, AShorterGrantIsRefreshedAtFourFifthsOfIt)
{
    test::requireTools({"sipp"});
    SippScenario sipp = registrar("registrar-short-expiry.xml");
    ASSERT_TRUE(sipp.started());
    SIPClientHarness h;
    h.client->registerAccount(sipp.account());
    ASSERT_TRUE(h.waitFor([&] { return settled(h); }, 10s)) << sipp.log();
    ASSERT_EQ(h.registrations(), (std::vector{registering, registered}));
    // Four fifths of a 120 s grant are 96 s, so one millisecond earlier only the first REGISTER
    // may have gone out.
    h.advance(95999ms);
    EXPECT_EQ(outgoingRegisters(*h.client), 1);
    h.advance(1ms);
    EXPECT_EQ(outgoingRegisters(*h.client), 2);
    // A refresh reports registered a second time without registering in between, so the third
    // report is the sign that its answer has arrived.
    ASSERT_TRUE(h.waitFor([&] { return h.registrations().size() == 3; }, 10s)) << sipp.log();
    EXPECT_EQ(h.registrations().back(), registered);
    EXPECT_EQ(sipp.finish(), 0) << sipp.log();
}

// kamailio as registrar with digest users, and its control socket to look inside.
class KamailioRegistrar {
public:
    explicit KamailioRegistrar(int maxExpires)
    {
        // The limit has to be set before start(), which is called on this same configuration.
        config_.maxExpires = maxExpires;
        process_ = config_.start(run_.path());
    }
    bool started() { return process_ && process_->running(); }
    SIPConfig account(const std::string& password) const
    {
        SIPConfig config;
        config.username = "alice";
        config.password = password;
        config.displayName = "Alice";
        config.domain = "127.0.0.1";
        config.port = config_.port;
        return config;
    }
    // What `kamcmd ul.dump` lists: every registered contact.
    std::string bindings()
    {
        // The running number gives each dump its own file, so a later dump is not mixed with the
        // output of an earlier one.
        const auto output = run_ / ("ul-dump-" + std::to_string(++dumps_) + ".txt");
        auto kamcmd = PeerProcess::start({"kamcmd", "-s", test::KamailioConfig::controlSocket(run_.path()), "ul.dump"}, output);
        // A failure comes back as text in place of a dump. It contains neither a contact nor the
        // table heading, so a check that looks for one of these fails and prints it.
        if (!kamcmd || kamcmd->waitForExit(5s) != 0)
            return "kamcmd failed";
        return kamcmd->log();
    }
    std::string log() const { return process_ ? test::maskedCredentials(process_->log()) : std::string(); }

private:
    // Members are destroyed in reverse order, so the process goes before the configuration and the
    // directory it was started with.
    test::TempDir run_{"rz-kamailio-registrar"};
    test::KamailioConfig config_;
    std::unique_ptr<PeerProcess> process_;
    int dumps_ = 0;
};

// Takes the contact address, with the port of the client's socket, from the first log entry. That
// is the first REGISTER, so the log must be read from a client that has registered; otherwise the
// result is "none".
std::string ourContact(const SIPClient& client)
{
    const auto entries = client.logEntries();
    std::smatch match;
    static const std::regex contact("\nContact: <(sip:alice@127\\.0\\.0\\.1:[0-9]+)>");
    if (!entries.empty() && std::regex_search(entries.front().text, match, contact))
        return match[1];
    return "none";
}

TEST(KamailioRegistrar, RegistersRefreshesBeforeExpiryAndUnregisters)
{
    test::requireTools({"kamailio", "kamcmd"});
    KamailioRegistrar kamailio(60);
    ASSERT_TRUE(kamailio.started()) << kamailio.log();
    SIPClientHarness h;
    h.client->registerAccount(kamailio.account("secret"));
    ASSERT_TRUE(h.waitFor([&] { return settled(h); }, 10s)) << kamailio.log();
    ASSERT_EQ(h.registrations(), (std::vector{registering, registered})) << kamailio.log();
    const std::string contact = ourContact(*h.client);
    std::string dump = kamailio.bindings();
    // Finding the contact here also proves that the address was read correctly, which the check
    // for its absence after unregistering relies on.
    EXPECT_NE(dump.find(contact), std::string::npos) << dump;
    // The plain REGISTER had number 1 and was challenged, so the binding was made by number 2, the
    // one with credentials.
    EXPECT_NE(dump.find("CSeq: 2"), std::string::npos) << dump;

    // kamailio grants 60 s of the 300 asked; the refresh comes at 48 s, challenged again.
    h.advance(47999ms);
    EXPECT_EQ(outgoingRegisters(*h.client), 2);
    h.advance(1ms);
    ASSERT_TRUE(h.waitFor([&] { return h.registrations().size() == 3; }, 10s)) << kamailio.log();
    EXPECT_EQ(h.registrations().back(), registered);
    // Two requests for the first registration and two for the refresh, each time one that is
    // challenged and one that carries the credentials.
    EXPECT_EQ(outgoingRegisters(*h.client), 4);
    dump = kamailio.bindings();
    EXPECT_NE(dump.find(contact), std::string::npos) << dump;
    EXPECT_NE(dump.find("CSeq: 4"), std::string::npos) << "the binding was renewed by the refresh\n" << dump;

    h.client->unregister();
    // The four reports are registering, registered, registered again by the refresh, and off.
    ASSERT_TRUE(h.waitFor([&] { return h.registrations().size() == 4; }, 10s)) << kamailio.log();
    EXPECT_EQ(h.registrations().back(), off);
    dump = kamailio.bindings();
    EXPECT_EQ(dump.find(contact), std::string::npos) << dump;
    EXPECT_FALSE(h.handlerRanOnSIPQueue);

    // The password must not appear in any entry, and by now the log covers the registration, the
    // refresh and the unregistering.
    for (const auto& entry : h.client->logEntries())
        EXPECT_EQ(entry.text.find("secret"), std::string::npos) << entry.summary;
}

TEST(KamailioRegistrar, AWrongPasswordIsReportedAndLeavesNoBinding)
{
    test::requireTools({"kamailio", "kamcmd"});
    KamailioRegistrar kamailio(60);
    ASSERT_TRUE(kamailio.started()) << kamailio.log();
    SIPClientHarness h;
    h.client->registerAccount(kamailio.account("wrong"));
    ASSERT_TRUE(h.waitFor([&] { return settled(h); }, 10s)) << kamailio.log();
    EXPECT_EQ(h.registrations(), (std::vector{registering, badCredentials}));
    // kamailio challenges each attempt again, so the client stops after one plain request and two
    // with credentials.
    EXPECT_EQ(outgoingRegisters(*h.client), 3);
    const std::string dump = kamailio.bindings();
    EXPECT_EQ(dump.find("alice"), std::string::npos) << dump;
    // The heading must be there even when no contact is, which tells an empty table from a kamcmd
    // that failed.
    EXPECT_NE(dump.find("AoRs"), std::string::npos) << dump;
}

} // namespace
} // namespace rz
