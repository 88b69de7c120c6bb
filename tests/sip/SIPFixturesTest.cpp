/*
 * Feeds SIP messages, from fixture files or built in code, through `SIPMessage::parse`, and
 * message bodies on to `SDPInfo::parse`. The fixture tests pin exact values read from well-formed
 * messages. The robustness tests damage or inflate the input and mostly discard what is read:
 * there a refusal is as good as a message, and what counts is that no exception escapes. Parsed
 * messages in those tests pass through `readEverything`, so an accessor added to `SIPMessage` is
 * covered against damaged input once it is called there.
 */
#include "platform/engine/Random.h"
#include "sip/SDPInfo.h"
#include "sip/SIPMessage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rz {
namespace sip_fixtures_test {

// A file that cannot be opened yields an empty string after the failure is recorded, so the caller
// goes on and its own parse check fails next.
std::string fixture(const std::string& name)
{
    // Binary mode keeps CR LF pairs as they are on platforms that translate line ends in text
    // mode; the byte positions used below count on that.
    std::ifstream in(std::string(RZ_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a string cannot do.
    EXPECT_TRUE(in) << name;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Reads everything a caller may read, so that a fault in any accessor shows up here too.
void readEverything(const SIPMessage& m)
{
    (void)m.statusCode();
    (void)m.reasonPhrase();
    (void)m.cseqMethod();
    (void)m.cseqNumber();
    (void)m.expires();
    (void)m.recordRoutes();
    (void)m.logSummary();
    // Every helper is run on every header value, whatever the header means, so URI and digest
    // reading also meet text never written for them.
    for (const auto& h : m.headers()) {
        (void)SIPMessage::parameter("tag", h.value);
        (void)SIPMessage::uri(h.value);
        (void)SIPMessage::displayName(h.value);
        (void)SIPMessage::userPart(SIPMessage::uri(h.value).value_or(""));
        (void)SIPMessage::splitHeaderList(h.value);
        (void)SIPMessage::digestParameters(h.value);
    }
    // The body is tried as SDP without asking its Content-Type, which exposes the SDP reader to
    // arbitrary bytes as well.
    if (auto sdp = SDPInfo::parse(m.body())) {
        (void)sdp->preferredPayload(true);
        (void)sdp->isOnHold();
    }
}

TEST(SIPFixtures, IncomingInviteFromTheRouter)
{
    auto invite = SIPMessage::parse(fixture("invite-with-sdp.sip"));
    ASSERT_TRUE(invite);
    EXPECT_EQ(invite->logSummary(), "INVITE");
    EXPECT_EQ(invite->statusCode(), 0);
    EXPECT_EQ(invite->header("call-id"), "7C4E2A9B1D3F5A60@192.168.178.1");
    EXPECT_EQ(invite->cseqNumber(), 3721);
    EXPECT_EQ(invite->cseqMethod(), "INVITE");
    // An absent header becomes an empty string, so it shows up as a failed comparison below and
    // not as access to an empty optional.
    const std::string from = invite->header("from").value_or("");
    EXPECT_EQ(SIPMessage::displayName(from), "Anna Becker");
    EXPECT_EQ(SIPMessage::userPart(SIPMessage::uri(from).value_or("")), "01701234567");
    EXPECT_EQ(SIPMessage::parameter("tag", from), "5E2B7F0A91C3D4E8");
    // An INVITE that opens a call has no To tag yet. The result must be nullopt, which is distinct
    // from a tag that is present but empty.
    EXPECT_EQ(SIPMessage::parameter("tag", invite->header("to").value_or("")), std::nullopt);
    EXPECT_EQ(SIPMessage::uri(invite->header("contact").value_or("")), "sip:01701234567@192.168.178.1:5060;transport=udp");
    EXPECT_EQ(SIPMessage::parameter("branch", invite->header("via").value_or("")), "z9hG4bK3A1F6C2D8E7B4a91");
    EXPECT_EQ(SIPMessage::splitHeaderList(invite->header("allow").value_or("")).size(), 12u);

    auto sdp = SDPInfo::parse(invite->body());
    ASSERT_TRUE(sdp);
    EXPECT_EQ(sdp->address, "192.168.178.1");
    EXPECT_EQ(sdp->port, 7078);
    EXPECT_EQ(sdp->payloadTypes, (std::vector<std::uint8_t>{9, 8, 0, 101}));
    EXPECT_EQ(sdp->telephoneEventPayload, 101);
    // The argument decides whether 9 (G.722) may be picked. From the list 9, 8, 0, 101, true gives
    // 9, while false passes over it and gives 8.
    EXPECT_EQ(sdp->preferredPayload(true), 9);
    EXPECT_EQ(sdp->preferredPayload(false), 8);
}

TEST(SIPFixtures, AnswerWithRouteSetAndSdp)
{
    auto ok = SIPMessage::parse(fixture("ok-with-sdp.sip"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->logSummary(), "200 OK \u00B7 INVITE");
    // Comparing whole vectors fixes the order as well as the content; a route set is followed hop
    // by hop, so the order matters.
    EXPECT_EQ(ok->recordRoutes(), (std::vector<std::string>{"<sip:192.168.178.1;lr>", "<sip:10.0.0.1;lr>", "<sip:edge.example.net;lr>"}));
    EXPECT_EQ(SIPMessage::parameter("tag", ok->header("to").value_or("")), "9B1C2D3E4F506172");
    EXPECT_EQ(SIPMessage::displayName(ok->header("from").value_or("")), "Büro");
    EXPECT_EQ(SIPMessage::userPart(SIPMessage::uri(ok->header("contact").value_or("")).value_or("")), "**611");
    EXPECT_EQ(SIPMessage::parameter("received", ok->header("via").value_or("")), "192.168.178.34");
    auto sdp = SDPInfo::parse(ok->body());
    ASSERT_TRUE(sdp);
    EXPECT_EQ(sdp->port, 7082);
    // Passing true permits 9 but does not force it: for this answer the result is still 8.
    EXPECT_EQ(sdp->preferredPayload(true), 8);
}

TEST(SIPFixtures, RegistrationChallengeAndBindings)
{
    auto challenge = SIPMessage::parse(fixture("register-challenge.sip"));
    ASSERT_TRUE(challenge);
    EXPECT_EQ(challenge->statusCode(), 401);
    EXPECT_EQ(challenge->logSummary(), "401 Unauthorized \u00B7 REGISTER");
    auto digest = SIPMessage::digestParameters(challenge->header("www-authenticate").value_or(""));
    EXPECT_EQ(digest["realm"], "fritz.box");
    EXPECT_EQ(digest["nonce"], "4F6A2B9C1D3E5F70");
    EXPECT_EQ(digest["qop"], "auth");
    EXPECT_EQ(digest["algorithm"], "MD5");

    auto ok = SIPMessage::parse(fixture("register-ok.sip"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->expires(), 120); // the first binding, not the Expires header
    // Both bindings stay readable, so the 120 above is a choice between several contacts.
    EXPECT_EQ(ok->allHeaders("contact").size(), 2u);
}

// Every prefix of a real message, every message with one byte changed to each kind of
// troublesome byte, and random bytes: each is a message or a refusal, never a crash,
// a hang or an exception.
TEST(SIPMessageRobustness, DamagedMessagesAreReadOrRefusedCleanly)
{
    for (const char* name : {"invite-with-sdp.sip", "ok-with-sdp.sip", "register-challenge.sip"}) {
        const std::string text = fixture(name);
        // The bounds include 0 and the full size, so the empty message and the undamaged one are
        // read too.
        for (std::size_t length = 0; length <= text.size(); ++length) {
            EXPECT_NO_THROW({
                if (auto m = SIPMessage::parse(std::string_view(text).substr(0, length)))
                    readEverything(*m);
            }) << name
               << " cut at " << length;
        }
        // Every seventh position keeps the run short: 700 bytes give 100 positions, times 15 bad
        // bytes, or 1500 parses.
        for (std::size_t at = 0; at < text.size(); at += 7) {
            // The last three break UTF-8: FF never occurs in it, and C3 and E2 start sequences of
            // two and three bytes that the following text seldom completes.
            for (char bad : {'\0', '\r', '\n', ':', ';', '<', '>', '"', ',', '=', '/', ' ', '\xFF', '\xC3', '\xE2'}) {
                std::string damaged = text;
                damaged[at] = bad;
                EXPECT_NO_THROW({
                    if (auto m = SIPMessage::parse(damaged))
                        readEverything(*m);
                });
            }
        }
    }
    // The fixed seed lets a failing round be repeated.
    SeededRandom random(4475);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random.uniform(0, 600), '\0');
        random.fill({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
        // Purely random bytes rarely get past the start line, so odd rounds put a valid one and
        // the start of a header in front. Up to 20 bytes give way to these 19: 600 bytes become
        // 599, and an empty string becomes 19.
        if (round % 2)
            bytes.replace(0, std::min<std::size_t>(bytes.size(), 20), "SIP/2.0 200 OK\r\nX: ");
        EXPECT_NO_THROW({
            if (auto m = SIPMessage::parse(bytes))
                readEverything(*m);
            (void)SDPInfo::parse(bytes);
        });
    }
}

// No time is measured here. The sizes are chosen so that quadratic work cannot go unnoticed: 4 MB
// squared is about 17 million million steps.
TEST(SIPMessageRobustness, HugeAndOddInputStaysLinear)
{
    struct Case {
        const char* what;
        std::string text;
    };
    // Ends after the start line, so each case built on it adds its own headers and the blank line
    // that closes them.
    const std::string start = "SIP/2.0 200 OK\r\n";
    std::string manyHeaders = start;
    for (int i = 0; i < 100000; ++i)
        manyHeaders += "Via: SIP/2.0/UDP 10.0.0." + std::to_string(i % 250) + ";branch=z9hG4bK" + std::to_string(i) + "\r\n";
    const std::vector<Case> cases = {
        {"one header of 4 MB", start + "Subject: " + std::string(4 << 20, 'x') + "\r\n\r\n"},
        {"100000 headers", manyHeaders + "\r\n"},
        {"4 MB of folding", start + "Subject: a\r\n" + [] {
             std::string s;
             // The leading space makes each line a continuation of Subject, so one header value
             // grows 200000 times.
             for (int i = 0; i < 200000; ++i)
                 s += " folded line\r\n";
             return s;
         }() + "\r\n"},
        {"4 MB of separators", start + "To: " + std::string(4 << 20, ';') + "\r\n\r\n"},
        {"4 MB of quotes and brackets", start + "Route: " + [] {
             std::string s;
             // Each quote toggles the quoted state, so the commas lie by turns inside a quoted
             // string and inside angle brackets. A splitter that honours both finds nowhere to
             // split in 4 MB.
             for (int i = 0; i < 1 << 20; ++i)
                 s += "\"<,>";
             return s;
         }() + "\r\n\r\n"},
        {"4 MB start line", "INVITE " + std::string(4 << 20, 'a') + " SIP/2.0\r\n\r\n"},
        {"4 MB of blank lines", std::string(4 << 20, '\n') + "SIP/2.0 200 OK\r\n\r\n"},
        {"only CR", std::string(1 << 20, '\r')},
        {"no line ends at all", "SIP/2.0 200 OK Via: x CSeq: 1 INVITE"},
        {"NUL bytes everywhere", [] {
             static constexpr char bytes[] = "SIP/2.0 200 OK\r\nCSeq: 1\0 INVITE\r\nTo: <sip:\0@x>\r\n\r\n\0\0";
             // The explicit length keeps the embedded NULs, where a plain `const char*` would stop
             // after "CSeq: 1". The 1 taken off is the literal's own terminator; the two NULs
             // written at the end stay.
             return std::string(bytes, sizeof bytes - 1);
         }()},
        {"numbers at their limits", start + "CSeq: 9223372036854775807 INVITE\r\nExpires: -9223372036854775808\r\n"
                                            "Contact: <sip:a>;expires=9223372036854775808\r\n\r\n"},
        {"signs without digits", "SIP/2.0 + x\r\nCSeq: - INVITE\r\nExpires: +\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NO_THROW({
            if (auto m = SIPMessage::parse(c.text))
                readEverything(*m);
            (void)SIPMessage::sanitizedForLog(c.text);
            (void)SIPMessage::md5(c.text);
        });
    }
    // Picked by position, like `cases[1]` below: a case inserted earlier in the list shifts both
    // indices.
    auto limits = SIPMessage::parse(cases[10].text);
    ASSERT_TRUE(limits);
    EXPECT_EQ(limits->cseqNumber(), 9223372036854775807);
    // The contact asks for 9223372036854775808, one more than 64 signed bits hold, so the Expires
    // header counts. Its value is the lowest such number, which C++ cannot write as a plain
    // literal.
    EXPECT_EQ(limits->expires(), std::numeric_limits<std::int64_t>::min()); // the contact's value overflows
    EXPECT_EQ(SIPMessage::parse(cases[1].text)->allHeaders("via").size(), 100000u);
}

TEST(SDPInfoRobustness, DamagedBodiesAreReadOrRefusedCleanly)
{
    const std::string body = SIPMessage::parse(fixture("invite-with-sdp.sip"))->body();
    for (std::size_t length = 0; length <= body.size(); ++length)
        EXPECT_NO_THROW((void)SDPInfo::parse(std::string_view(body).substr(0, length)));
    // Long runs of blanks and line ends, then fields that are empty or signed where a plain value
    // belongs, such as an address of just "/" or a port of "-0".
    for (const std::string& odd : std::vector<std::string>{std::string("m=audio 1 x ") + std::string(1 << 20, ' ') + "0", std::string(1 << 20, '\n'),
                                   "c=IN IP4 /\nm=audio 0 RTP/AVP 0", "m=audio -0 RTP/AVP +0 -0\nc=x y z",
                                   "a=rtpmap:\na=rtpmap: \na=rtpmap:1 /\na=rtpmap:1 //8000/\nm= \nc="}) {
        // Whether a body is accepted is left open; only an exception fails the test.
        EXPECT_NO_THROW((void)SDPInfo::parse(odd));
    }
}

} // namespace sip_fixtures_test
} // namespace rz
