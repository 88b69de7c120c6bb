/*
 * Feeds session descriptions as text to the SDP parser and compares the fields it fills in, the
 * hold state and the codec it would choose. Most tests are tables: each row is turned into a full
 * description by one helper, parsed, and checked under the row's name, so a failure says which row
 * broke. The refusal table is the counterpart, where parsing must give no result at all.
 */
#include "sip/SDPInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rz {
namespace sdp_info_test {

using Types = std::vector<std::uint8_t>;
using std::nullopt;

// An SDP as a router sends it, with the lines in `media` after the audio m= line.
std::string sdp(const std::string& session, const std::string& mline, const std::string& media = "")
{
    // The m= line gets its line end here, but `session` and `media` must bring their own. Session
    // lines land before t=, so a c= or attribute there is session level; whatever is in `media`
    // follows the m= line and belongs to that section.
    return "v=0\r\no=- 1 1 IN IP4 192.168.178.1\r\ns=-\r\n" + session + "t=0 0\r\n" + mline + "\r\n" + media;
}

TEST(MediaDirection, RawValuesAndSides)
{
    struct Case {
        const char* text;
        MediaDirection direction;
        bool sends, receives;
    };
    for (const Case& c : {Case{"sendrecv", MediaDirection::sendrecv, true, true}, Case{"sendonly", MediaDirection::sendonly, true, false},
                          Case{"recvonly", MediaDirection::recvonly, false, true}, Case{"inactive", MediaDirection::inactive, false, false}}) {
        EXPECT_EQ(mediaDirection(c.text), c.direction);
        EXPECT_EQ(rawValue(c.direction), c.text);
        EXPECT_EQ(sends(c.direction), c.sends);
        EXPECT_EQ(receives(c.direction), c.receives);
    }
    // The words are matched whole and exactly: another case, a trailing blank, an empty text or a
    // mere beginning of a word gives no direction.
    for (const char* text : {"SENDONLY", "sendrecv ", "", "send"})
        EXPECT_EQ(mediaDirection(text), nullopt) << text;
}

TEST(SDPInfo, ReadsTheAudioStream)
{
    auto info = SDPInfo::parse(sdp("c=IN IP4 192.168.178.1\r\n", "m=audio 7078 RTP/AVP 8 0 101", "a=rtpmap:101 telephone-event/8000\r\n"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->address, "192.168.178.1");
    EXPECT_EQ(info->port, 7078);
    EXPECT_EQ(info->payloadTypes, (Types{8, 0, 101}));
    // Types 8 and 0 are listed without an rtpmap line and so stay out of the map; only 101 has
    // one, its name stored in upper case and without the rate.
    EXPECT_EQ(info->rtpmap, (std::map<std::uint8_t, std::string>{{101, "TELEPHONE-EVENT"}}));
    EXPECT_EQ(info->telephoneEventPayload, 101);
    EXPECT_EQ(info->direction, MediaDirection::sendrecv);
    EXPECT_FALSE(info->isOnHold());
    EXPECT_EQ(info->preferredPayload(), 8);
}

TEST(SDPInfo, FieldReadings)
{
    struct Case {
        const char* what;
        std::string text;
        std::string address;
        std::uint16_t port;
        Types types;
        std::map<std::uint8_t, std::string> rtpmap;
        std::optional<std::uint8_t> telephoneEvent;
    };
    // A session-level address for the rows that test something else; without any address parsing
    // would fail.
    const std::string c = "c=IN IP4 10.0.0.1\r\n";
    // Unreadable entries are dropped one at a time: "0 x 256 -1 8" leaves 0 and 8, since 256 and
    // -1 do not fit a payload type. An rtpmap line with nothing after its number adds no entry,
    // while one with just a slash adds an empty name. For telephone-event the rate decides: of 100
    // and 101 at 8000 and 102 at 48000, all three enter the map, but 101 is the last that counts.
    const std::vector<Case> cases = {
        {"media-level c= wins", sdp(c, "m=audio 4000 RTP/AVP 0", "c=IN IP4 10.0.0.9\r\n"), "10.0.0.9", 4000, {0}, {}, nullopt},
        {"later c= of the same level replaces", sdp(c + "c=IN IP4 10.0.0.2\r\n", "m=audio 4000 RTP/AVP 0"), "10.0.0.2", 4000, {0}, {}, nullopt},
        {"c= with too few fields ignored", sdp(c, "m=audio 4000 RTP/AVP 0", "c=IN 10.0.0.9\r\n"), "10.0.0.1", 4000, {0}, {}, nullopt},
        {"ttl suffix dropped", sdp("c=IN IP4 224.2.1.1/127\r\n", "m=audio 4000 RTP/AVP 0"), "224.2.1.1", 4000, {0}, {}, nullopt},
        {"port count suffix dropped", sdp(c, "m=audio 4000/2 RTP/AVP 0"), "10.0.0.1", 4000, {0}, {}, nullopt},
        {"no formats", sdp(c, "m=audio 7078 RTP/AVP"), "10.0.0.1", 7078, {}, {}, nullopt},
        {"unreadable formats left out", sdp(c, "m=audio 7078 RTP/AVP 0 x 256 -1 8"), "10.0.0.1", 7078, {0, 8}, {}, nullopt},
        {"LF only, spaces and tabs around lines", "v=0\n  c=IN IP4 10.0.0.1 \n\tm=audio 5004 RTP/AVP 9\t\n", "10.0.0.1", 5004, {9}, {}, nullopt},
        {"rtpmap names upper case, session level and unlisted types kept",
         sdp(c + "a=rtpmap:0 pcmu/8000\r\n", "m=audio 4000 RTP/AVP 8", "a=rtpmap:8 PCMA/8000\r\na=rtpmap:96 opus/48000/2\r\n"), "10.0.0.1", 4000,
         {8}, {{0, "PCMU"}, {8, "PCMA"}, {96, "OPUS"}}, nullopt},
        {"unreadable rtpmap lines ignored",
         sdp(c, "m=audio 4000 RTP/AVP 0", "a=rtpmap:300 X/8000\r\na=rtpmap:x Y/8000\r\na=rtpmap:5\r\na=rtpmap:7  /\r\n"), "10.0.0.1", 4000, {0},
         {{7, ""}}, nullopt},
        {"later rtpmap replaces", sdp(c, "m=audio 4000 RTP/AVP 0", "a=rtpmap:0 X/8000\r\na=rtpmap:0 PCMU/8000\r\n"), "10.0.0.1", 4000, {0},
         {{0, "PCMU"}}, nullopt},
        {"telephone-event at 16000 does not count", sdp(c, "m=audio 4000 RTP/AVP 101", "a=rtpmap:101 telephone-event/16000\r\n"), "10.0.0.1",
         4000, {101}, {{101, "TELEPHONE-EVENT"}}, nullopt},
        {"telephone-event without a rate counts", sdp(c, "m=audio 4000 RTP/AVP 101", "a=rtpmap:101 telephone-event\r\n"), "10.0.0.1", 4000,
         {101}, {{101, "TELEPHONE-EVENT"}}, 101},
        {"last usable telephone-event wins",
         sdp(c, "m=audio 4000 RTP/AVP 0", "a=rtpmap:100 telephone-event/8000\r\na=rtpmap:101 telephone-event/8000\r\na=rtpmap:102 telephone-event/48000\r\n"),
         "10.0.0.1", 4000, {0}, {{100, "TELEPHONE-EVENT"}, {101, "TELEPHONE-EVENT"}, {102, "TELEPHONE-EVENT"}}, 101},
        {"video section before audio skipped with its lines",
         sdp(c, "m=video 5000 RTP/AVP 31\r\nc=IN IP4 10.9.9.9\r\na=rtpmap:31 H261/90000\r\na=sendonly\r\nm=audio 4000 RTP/AVP 0"), "10.0.0.1", 4000,
         {0}, {}, nullopt},
        {"second audio section ignored with everything after it",
         sdp(c, "m=audio 4000 RTP/AVP 0", "m=audio 6000 RTP/AVP 8\r\nc=IN IP4 10.9.9.9\r\na=rtpmap:8 PCMA/8000\r\n"), "10.0.0.1", 4000, {0}, {},
         nullopt},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto info = SDPInfo::parse(k.text);
        // Leaves the whole test at the first row that does not parse, because the checks below
        // dereference the result.
        ASSERT_TRUE(info);
        EXPECT_EQ(info->address, k.address);
        EXPECT_EQ(info->port, k.port);
        EXPECT_EQ(info->payloadTypes, k.types);
        EXPECT_EQ(info->rtpmap, k.rtpmap);
        EXPECT_EQ(info->telephoneEventPayload, k.telephoneEvent);
    }
}

TEST(SDPInfo, DirectionAndHold)
{
    // `direction` is the effective one, after the address has been taken into account, and may
    // differ from the attribute in the text.
    struct Case {
        const char* what;
        std::string session, media, address;
        MediaDirection direction;
        bool onHold;
    };
    // The all-zero address takes away the receiving half of whatever direction applies: sendrecv
    // becomes sendonly, recvonly becomes inactive, and inactive stays. On hold means that the
    // resulting direction does not receive, so recvonly at a normal address is no hold although
    // that side sends nothing.
    const std::vector<Case> cases = {
        {"no attribute", "", "", "10.0.0.1", MediaDirection::sendrecv, false},
        {"session sendonly", "a=sendonly\r\n", "", "10.0.0.1", MediaDirection::sendonly, true},
        {"media overrides session", "a=sendonly\r\n", "a=recvonly\r\n", "10.0.0.1", MediaDirection::recvonly, false},
        {"inactive", "", "a=inactive\r\n", "10.0.0.1", MediaDirection::inactive, true},
        {"upper case is no direction", "", "a=SENDONLY\r\n", "10.0.0.1", MediaDirection::sendrecv, false},
        {"0.0.0.0 alone", "", "", "0.0.0.0", MediaDirection::sendonly, true},
        {"0.0.0.0 with recvonly", "", "a=recvonly\r\n", "0.0.0.0", MediaDirection::inactive, true},
        {"0.0.0.0 with sendrecv", "", "a=sendrecv\r\n", "0.0.0.0", MediaDirection::sendonly, true},
        {"0.0.0.0 with inactive", "", "a=inactive\r\n", "0.0.0.0", MediaDirection::inactive, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The c= line stands in the media section and is the only one, so each row's address is
        // the one in force.
        auto info = SDPInfo::parse(sdp(k.session, "m=audio 4000 RTP/AVP 0", "c=IN IP4 " + k.address + "\r\n" + k.media));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->direction, k.direction);
        EXPECT_EQ(info->isOnHold(), k.onHold);
    }
}

TEST(SDPInfo, CodecChoice)
{
    struct Case {
        const char* what;
        std::string mline, media;
        // The expected choice with no argument, with true and with false. `plain` and `noHd` agree
        // in each row, as leaving the argument out must mean no HD.
        std::optional<std::uint8_t> plain, hd, noHd;
    };
    // Without HD the first usable of 8 and 0 in the offer's order is taken, so "0 8 9 101" gives 0
    // and "8 0 9" gives 8; with HD, 9 goes first wherever it stands. A number without an rtpmap
    // line keeps its standard meaning, but a line naming another codec rules it out: 9 mapped to
    // G7221 falls back to 8. The name alone does not help either, so 96 mapped to G722 is passed
    // over for 0.
    const std::vector<Case> cases = {
        {"G.722 wins when allowed", "m=audio 4000 RTP/AVP 0 8 9 101", "", 0, 9, 0},
        {"G.722 wins wherever it stands", "m=audio 4000 RTP/AVP 8 0 9", "a=rtpmap:9 G722/8000\r\n", 8, 9, 8},
        {"9 that is not G.722 falls back", "m=audio 4000 RTP/AVP 9 8", "a=rtpmap:9 G7221/16000\r\n", 8, 8, 8},
        {"8 mapped to another codec is not PCMA", "m=audio 4000 RTP/AVP 8 0", "a=rtpmap:8 opus/48000\r\n", 0, 0, 0},
        {"0 mapped to another codec is not PCMU", "m=audio 4000 RTP/AVP 0", "a=rtpmap:0 PCMA/8000\r\n", nullopt, nullopt, nullopt},
        {"dynamic G.722 is never chosen", "m=audio 4000 RTP/AVP 96 0", "a=rtpmap:96 G722/8000\r\n", 0, 0, 0},
        {"nothing usable", "m=audio 4000 RTP/AVP 3 18 101", "", nullopt, nullopt, nullopt},
        {"no formats", "m=audio 4000 RTP/AVP", "", nullopt, nullopt, nullopt},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto info = SDPInfo::parse(sdp("c=IN IP4 10.0.0.1\r\n", k.mline, k.media));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->preferredPayload(), k.plain);
        EXPECT_EQ(info->preferredPayload(true), k.hd);
        EXPECT_EQ(info->preferredPayload(false), k.noHd);
    }
}

TEST(SDPInfo, RefusesWithoutUsableAudioOrAddress)
{
    const std::string c = "c=IN IP4 10.0.0.1\r\n";
    // Each row lacks either a readable audio line or an address that applies to it. 70000 exceeds
    // the 16-bit port range. A c= line under the video section counts for that section alone, and
    // the first audio line decides, so a good one after a bad one does not rescue the text.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"only video", sdp(c, "m=video 5000 RTP/AVP 31")},
        {"audio with too few fields", sdp(c, "m=audio 4000")},
        {"port not a number", sdp(c, "m=audio x RTP/AVP 0")},
        {"port out of range", sdp(c, "m=audio 70000 RTP/AVP 0")},
        {"Audio is case-sensitive", sdp(c, "m=Audio 4000 RTP/AVP 0")},
        {"no connection address", sdp("", "m=audio 4000 RTP/AVP 0")},
        {"address only in a skipped section", sdp("", "m=video 5000 RTP/AVP 31\r\nc=IN IP4 10.0.0.1\r\nm=audio 4000 RTP/AVP 0")},
        {"audio after an unreadable audio port is not read", sdp(c, "m=audio x RTP/AVP 0\r\nm=audio 4000 RTP/AVP 0")},
    };
    for (const auto& [what, text] : cases)
        EXPECT_FALSE(SDPInfo::parse(text)) << what;
}

} // namespace sdp_info_test
} // namespace rz
