// The 49 torture messages of RFC 4475, read from the shared data folder beside the project
// when it is there (the test is skipped otherwise). Valid messages must parse with the start
// line, headers and body the RFC describes; invalid ones are refused or read as the parser's
// lenient rules lead, and the dialog logic decides about them later.

#include "sip/SDPInfo.h"
#include "sip/SIPMessage.h"
#include "TortureFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace rz {
namespace torture_messages_test {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The placeholder keeps a missing header apart from one that is present but empty: an empty
// Subject gives "", an absent one "(none)".
std::string header(const SIPMessage& m, const char* name)
{
    return m.header(name).value_or("(none)");
}

// Counts code points by skipping UTF-8 continuation bytes, which have the bit pattern 10xxxxxx.
// For "é", stored as C3 A9, C3 & C0 is C0 and counts, A9 & C0 is 80 and does not, so the result is
// 1.
std::size_t characters(const std::string& utf8)
{
    std::size_t count = 0;
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

using Check = std::function<void(const SIPMessage&)>;

// One row of the table, filled by position in braces, so the order of the fields matters. When
// `parses` is false the test stops after checking that the message was refused, and the other
// fields are not looked at.
struct Expectation {
    bool parses = true;
    std::string startLine; // checked when not empty
    // In bytes of the parsed body, whatever the Content-Length header claims.
    std::size_t bodyLength = 0;
    // Applies when a row leaves the field out. A row that writes {} here gets an empty function
    // instead, which must not be called.
    Check check = [](const SIPMessage&) {};
};

// Keyed by the file name as the manifest spells it. The table is built on the first call and lives
// until the program ends, so references into it stay valid. A manifest file without a row fails
// the test, but a row whose file is not in the manifest goes unnoticed.
const std::map<std::string, Expectation>& expectations()
{
    static const std::map<std::string, Expectation> table = {
        // Valid messages.
        {"wsinv.dat", {true, "INVITE sip:vivekg@chair-dnrc.example.com;unknownparam SIP/2.0", 150, [](const SIPMessage& m) {
             // header() leaves the spacing inside a value alone. It is parameter() and uri() that
             // strip the blanks around the semicolon, the name and the equals sign.
             EXPECT_EQ(header(m, "to"), "sip:vivekg@chair-dnrc.example.com ;   tag    = 1918181833n");
             EXPECT_EQ(SIPMessage::parameter("tag", header(m, "to")), "1918181833n");
             EXPECT_EQ(SIPMessage::uri(header(m, "to")), "sip:vivekg@chair-dnrc.example.com");
             EXPECT_EQ(SIPMessage::parameter("tag", header(m, "from")), "98asjd8");
             EXPECT_EQ(SIPMessage::uri(header(m, "from")), "sip:jdrosen@example.com");
             // Header values stay text, so the leading zeros survive.
             EXPECT_EQ(header(m, "max-forwards"), "0068");
             EXPECT_EQ(m.cseqNumber(), 9);
             EXPECT_EQ(m.cseqMethod(), "INVITE");
             // allHeaders() gives one string per header field and does not split at commas: the
             // second string holds two Vias, which splitHeaderList() then takes apart.
             EXPECT_EQ(m.allHeaders("via"), (Strings{"SIP  /   2.0 /UDP 192.0.2.2;branch=390skdjuw",
                                                     "SIP  / 2.0  / TCP     spindle.example.com   ; branch  =   z9hG4bK9ikj8  , "
                                                     "SIP  /    2.0   / UDP  192.168.255.111   ; branch= z9hG4bK30239"}));
             EXPECT_EQ(SIPMessage::splitHeaderList(m.allHeaders("via")[1]).size(), 2u);
             // Present without a value, hence "" and not "(none)".
             EXPECT_EQ(header(m, "subject"), "");
             // A folded header line is joined to the one before it with a single space.
             EXPECT_EQ(header(m, "newfangledheader"), "newfangled value continued newfangled value");
             EXPECT_EQ(header(m, "unknownheaderwithunusualvalue"), ";;,,;;,;");
             // Parameters inside the angle brackets belong to the URI and stay with it.
             EXPECT_EQ(SIPMessage::uri(header(m, "route")), "sip:services.example.com;lr;unknownwith=value;unknown-no-value");
             EXPECT_EQ(SIPMessage::parameter("newparam", header(m, "contact")), "newvalue");
             EXPECT_EQ(SIPMessage::parameter("q", header(m, "contact")), "0.33");
             auto sdp = SDPInfo::parse(m.body());
             // A failed ASSERT leaves just this lambda, before `sdp` is dereferenced; the test
             // then goes on with the next message.
             ASSERT_TRUE(sdp);
             EXPECT_EQ(sdp->address, "192.0.2.4");
             EXPECT_EQ(sdp->port, 49217);
             EXPECT_EQ(sdp->payloadTypes, (std::vector<std::uint8_t>{0, 12}));
         }}},
        {"intmeth.dat", {true, "", 0, [](const SIPMessage& m) {
             // The row leaves its start line empty, which skips the exact comparison, and the
             // beginning is checked here instead.
             EXPECT_TRUE(m.startLine().starts_with("!interesting-Method0123456789_*+`.%indeed'~ sip:1_unusual.URI~(to-be!sure)"));
             // Methods are upper-cased for the summary and the CSeq, while startLine() keeps the
             // case it arrived in.
             EXPECT_EQ(m.logSummary(), "!INTERESTING-METHOD0123456789_*+`.%INDEED'~");
             EXPECT_EQ(m.cseqMethod(), "!INTERESTING-METHOD0123456789_*+`.%INDEED'~");
             EXPECT_EQ(m.cseqNumber(), 139122385);
             // The length is given because the name contains a NUL, where a plain C string would
             // end. It adds up to 6 for BEL, 7 for NUL and 7 for DEL with their leading blanks, 20
             // in all. The backslashes of the quoted pairs are kept.
             EXPECT_EQ(SIPMessage::displayName(header(m, "to")), std::string("BEL:\\\x07 NUL:\\\0 DEL:\\\x7F", 20));
             EXPECT_EQ(header(m, "call-id"), "intmeth.word%ZK-!.*_+'@word`~)(><:\\/\"][?}{");
             EXPECT_EQ(SIPMessage::parameter("tag", header(m, "from")), "_token~1'+`*%!-.");
             // A byte order mark at the start of a value is part of it and is not stripped.
             EXPECT_EQ(header(m, "extensionheader-!.%*+_`'~"), "\uFEFF\u5927\u505C\u96FB");
         }}},
        {"esc01.dat", {true, "INVITE sip:sips%3Auser%40example.com@example.net SIP/2.0", 150, [](const SIPMessage& m) {
             // Percent escapes are not decoded, so "%75se%72" does not turn into "user".
             EXPECT_EQ(SIPMessage::userPart(SIPMessage::uri(header(m, "to")).value_or("")), "%75se%72");
             EXPECT_EQ(header(m, "call-id"), "esc01.239409asdfakjkn23onasd0-3234");
             EXPECT_EQ(header(m, "content-type"), "application/sdp");
             EXPECT_EQ(SIPMessage::uri(header(m, "contact")), "sip:cal%6Cer@host5.example.net;%6C%72;n%61me=v%61lue%25%34%31");
             EXPECT_EQ(SIPMessage::parameter("n%61me", header(m, "contact")), std::nullopt); // a URI parameter
         }}},
        {"escnull.dat", {true, "REGISTER sip:example.com SIP/2.0", 0, [](const SIPMessage& m) {
             const auto contacts = m.allHeaders("contact");
             // Must hold before contacts[0] and contacts[1] are read.
             ASSERT_EQ(contacts.size(), 2u);
             EXPECT_EQ(SIPMessage::userPart(SIPMessage::uri(contacts[0]).value_or("")), "%00");
             EXPECT_EQ(SIPMessage::userPart(SIPMessage::uri(contacts[1]).value_or("")), "%00%00");
             // userPart() gets the whole To value here, without uri() cutting out the address
             // first.
             EXPECT_EQ(SIPMessage::userPart(header(m, "to")), "null-%00-null");
             EXPECT_EQ(header(m, "content-length"), "0");
         }}},
        {"esc02.dat", {true, "RE%47IST%45R sip:registrar.example.com SIP/2.0", 0, [](const SIPMessage& m) {
             // An escaped method is not the method it would decode to: this must not be taken for
             // a REGISTER.
             EXPECT_EQ(m.logSummary(), "RE%47IST%45R");
             EXPECT_EQ(m.cseqMethod(), "RE%47IST%45R");
             EXPECT_EQ(SIPMessage::displayName(header(m, "to")), "%Z%45");
             EXPECT_EQ(m.allHeaders("contact"), (Strings{"<sip:alias1@host1.example.com>", "<sip:alias3@host3.example.com>"}));
             // The escaped name counts as a different header, which is why allHeaders("contact")
             // finds two contacts and not three.
             EXPECT_EQ(header(m, "c%6fntact"), "<sip:alias2@host2.example.com>");
         }}},
        {"lwsdisp.dat", {true, "OPTIONS sip:user@example.com SIP/2.0", 0, [](const SIPMessage& m) {
             // No blank separates the display name from the opening bracket in this message.
             EXPECT_EQ(SIPMessage::displayName(header(m, "from")), "caller");
             EXPECT_EQ(SIPMessage::uri(header(m, "from")), "sip:caller@example.com");
             EXPECT_EQ(SIPMessage::parameter("tag", header(m, "from")), "323");
         }}},
        {"longreq.dat", {true, "INVITE sip:user@example.com SIP/2.0", 150, [](const SIPMessage& m) {
             EXPECT_EQ(m.allHeaders("via").size(), 34u);
             // The expected branch is built up as 8 + 49 * 4 + 11 = 215 characters; it must come
             // through whole.
             EXPECT_EQ(SIPMessage::parameter("branch", m.allHeaders("via").back()),
                       "verylong" + [] {
                           std::string s;
                           for (int i = 0; i < 49; ++i)
                               s += "long";
                           return s;
                       }() + "branchvalue");
             EXPECT_EQ(SIPMessage::displayName(header(m, "to")),
                       "I have a user name of extremeextremeextremeextremeextremeextremeextremeextremeextremeextreme proportion");
             EXPECT_TRUE(header(m, "call-id").starts_with("longreq.onereallyreally"));
             // A missing tag would count as length 0 and fail here.
             EXPECT_EQ(SIPMessage::parameter("tag", header(m, "from")).value_or("").size(), 155u);
             EXPECT_EQ(m.cseqNumber(), 3882340);
         }}},
        {"dblreq.dat", {true, "REGISTER sip:example.com SIP/2.0", 450, [](const SIPMessage& m) {
             // One datagram, one message: the trailing INVITE is body text, never a second message.
             EXPECT_EQ(m.cseqMethod(), "REGISTER");
             EXPECT_EQ(header(m, "call-id"), "dblreq.0ha0isndaksdj99sdfafnl3lk233412");
             EXPECT_TRUE(m.body().starts_with("\r\nINVITE sip:joe@example.com SIP/2.0"));
             // Headers inside the trailing text must not leak into the REGISTER.
             EXPECT_EQ(m.header("content-type"), std::nullopt);
         }}},
        {"semiuri.dat", {true, "OPTIONS sip:user;par=u%40example.net@example.com SIP/2.0", 0, [](const SIPMessage& m) {
             EXPECT_EQ(header(m, "accept"),
                       "application/sdp, application/pkcs7-mime, multipart/mixed, multipart/signed, message/sip, message/sipfrag");
             // Commas separate the items, and the slashes within a media type do not matter.
             EXPECT_EQ(SIPMessage::splitHeaderList(header(m, "accept")).size(), 6u);
         }}},
        {"transports.dat", {true, "OPTIONS sip:user@example.com SIP/2.0", 0, [](const SIPMessage& m) {
             const auto vias = m.allHeaders("via");
             // An unknown transport name does not make a Via unreadable, so all five are there to
             // be indexed below.
             ASSERT_EQ(vias.size(), 5u);
             EXPECT_EQ(vias[3], "SIP/2.0/UNKNOWN t4.example.com;branch=z9hG4bKasd0f3en");
             EXPECT_EQ(SIPMessage::parameter("branch", vias[4]), "z9hG4bK0a9idfnee");
             EXPECT_EQ(header(m, "call-id"), "transports.kijh4akdnaqjkwendsasfdj");
         }}},
        {"mpart01.dat", {true, "MESSAGE sip:kumiko@example.org SIP/2.0", 0, [](const SIPMessage& m) {
             // The binary part is not UTF-8, so the datagram is read as ISO 8859-1: each of
             // the 553 body octets, NULs and bare LFs included, is one character.
             EXPECT_EQ(characters(m.body()), 553u);
             // Looking at both ends of the body shows that nothing was cut off at a NUL or a bare
             // line feed.
             EXPECT_TRUE(m.body().starts_with("--7a9cbec02ceef655\r\nContent-Type: text/plain\r\n"));
             EXPECT_TRUE(m.body().ends_with("--7a9cbec02ceef655--\r\n"));
             EXPECT_EQ(header(m, "content-type"), "multipart/mixed;boundary=7a9cbec02ceef655");
             EXPECT_EQ(m.cseqMethod(), "MESSAGE");
         }}},
        {"unreason.dat", {true, "", 154, [](const SIPMessage& m) {
             // The reason phrase has blanks, digits and non-ASCII text of its own, and the code
             // must still be split off at the first blank after it.
             EXPECT_EQ(m.statusCode(), 200);
             EXPECT_EQ(m.reasonPhrase(), "= 2**3 * 5**2 но сто девяносто девять - простое");
             // A response has no method in its start line, so the summary appends the one from
             // CSeq after a middle dot.
             EXPECT_TRUE(m.logSummary().ends_with("\u00B7 INVITE"));
         }}},
        {"noreason.dat", {true, "SIP/2.0 100 ", 0, [](const SIPMessage& m) {
             EXPECT_EQ(m.statusCode(), 100);
             EXPECT_EQ(m.reasonPhrase(), "");
             // An empty reason leaves a single blank before the dot, not two.
             EXPECT_EQ(m.logSummary(), "100 \u00B7 INVITE");
         }}},
        // Invalid messages: the parser is lenient and reads them; the values show what the
        // dialog logic gets to decide on.
        {"badinv01.dat", {true, "INVITE sip:user@example.com SIP/2.0", 152, [](const SIPMessage& m) {
             // Stray semicolons and commas remain in the value, and looking up a parameter among
             // them finds nothing.
             EXPECT_EQ(header(m, "via"), "SIP/2.0/UDP 192.0.2.15;;,;,,");
             EXPECT_EQ(SIPMessage::parameter("branch", header(m, "via")), std::nullopt);
             EXPECT_EQ(SIPMessage::displayName(header(m, "contact")), "Joe");
             EXPECT_EQ(SIPMessage::parameter("expires", header(m, "contact")), std::nullopt);
         }}},
        {"clerr.dat", {true, "INVITE sip:user@example.com SIP/2.0", 154, [](const SIPMessage& m) {
             EXPECT_EQ(header(m, "content-length"), "9999"); // never used to cut or extend the body
             EXPECT_TRUE(SDPInfo::parse(m.body()));
         }}},
        {"ncl.dat", {true, "INVITE sip:user@example.com SIP/2.0", 152, [](const SIPMessage& m) {
             // A negative length has no effect on the body either, which keeps its 152 bytes.
             EXPECT_EQ(header(m, "content-length"), "-999");
             EXPECT_EQ(m.cseqNumber(), 0);
         }}},
        {"scalar02.dat", {true, "REGISTER sip:example.com SIP/2.0", 0, [](const SIPMessage& m) {
             EXPECT_EQ(m.cseqNumber(), 0); // beyond 64 bits: not a number
             // The method is still read from a CSeq whose number is unusable.
             EXPECT_EQ(m.cseqMethod(), "REGISTER");
             // Far above 4294967295, so expires() has to carry more than 32 bits.
             EXPECT_EQ(m.expires(), 280297596632815); // the folded contact parameter
         }}},
        {"scalarlg.dat", {true, "SIP/2.0 503 Service Unavailable", 0, [](const SIPMessage& m) {
             EXPECT_EQ(m.statusCode(), 503);
             // An oversized CSeq number reads as 0 in a response too, and the status code is
             // unaffected.
             EXPECT_EQ(m.cseqNumber(), 0);
             EXPECT_EQ(m.cseqMethod(), "OPTIONS");
             EXPECT_EQ(m.logSummary(), "503 Service Unavailable \u00B7 OPTIONS");
         }}},
        {"quotbal.dat", {true, "INVITE sip:user@example.com SIP/2.0", 152, [](const SIPMessage& m) {
             // The quote that opens the display name is never closed; the name and the URI must be
             // found all the same.
             EXPECT_EQ(SIPMessage::uri(header(m, "to")), "sip:j.user@example.com");
             EXPECT_EQ(SIPMessage::displayName(header(m, "to")), "Mr. J. User");
         }}},
        {"ltgtruri.dat", {true, "INVITE <sip:user@example.com> SIP/2.0", 159, {}}},
        {"lwsruri.dat", {true, "INVITE sip:user@example.com; lr SIP/2.0", 159, [](const SIPMessage& m) {
             // Just below 2^31 (2147483648), so this large value is still a proper number.
             EXPECT_EQ(m.cseqNumber(), 2130706432);
         }}},
        {"lwsstart.dat", {true, "INVITE  sip:user@example.com  SIP/2.0", 150, [](const SIPMessage& m) {
             // The doubled blanks stay in the start line, but the method ends at the first one.
             EXPECT_EQ(m.logSummary(), "INVITE");
         }}},
        {"trws.dat", {true, "OPTIONS sip:remote-target@example.com SIP/2.0  ", 0, [](const SIPMessage& m) {
             // Trailing blanks are kept in the start line as well, as the row's text shows.
             EXPECT_EQ(m.logSummary(), "OPTIONS");
         }}},
        {"escruri.dat", {true, "INVITE sip:user@example.com?Route=%3Csip:example.com%3E SIP/2.0", 150, {}}},
        {"baddate.dat", {true, "INVITE sip:user@example.com SIP/2.0", 150, [](const SIPMessage& m) {
             // SIP dates must be in GMT; the parser passes the text on without judging it.
             EXPECT_EQ(header(m, "date"), "Fri, 01 Jan 2010 16:00:00 EST");
         }}},
        {"regbadct.dat", {true, "REGISTER sip:example.com SIP/2.0", 0, [](const SIPMessage& m) {
             // The question mark and the escaped header after it stay part of the URI. The contact
             // in regescrt.dat, which is in brackets, must give the same result.
             EXPECT_EQ(SIPMessage::uri(header(m, "contact")), "sip:user@example.com?Route=%3Csip:sip.example.com%3E");
         }}},
        {"badaspec.dat", {true, "OPTIONS sip:user@example.org SIP/2.0", 0, [](const SIPMessage& m) {
             // uri() returns what stands between the brackets as it is, including the blanks at
             // both ends.
             EXPECT_EQ(SIPMessage::uri(header(m, "to")), " sip:t.watson@example.org ");
             EXPECT_EQ(SIPMessage::displayName(header(m, "to")), "Watson, Thomas");
             EXPECT_EQ(SIPMessage::displayName(header(m, "from")), "Bell, Alexander");
         }}},
        {"baddn.dat", {true, "OPTIONS sip:t.watson@example.org SIP/2.0", 0, [](const SIPMessage& m) {
             // No empty line at all: everything is head.
             EXPECT_EQ(SIPMessage::displayName(header(m, "from")), "Bell, Alexander");
             // The comma in an unquoted display name does not split the header, so the address
             // behind it is still reached.
             EXPECT_EQ(SIPMessage::uri(header(m, "to")), "sip:t.watson@example.org");
             EXPECT_EQ(header(m, "max-forwards"), "70");
         }}},
        {"badvers.dat", {true, "OPTIONS sip:t.watson@example.org SIP/7.0", 0, [](const SIPMessage& m) {
             // Read, so that it can be answered 505.
             EXPECT_EQ(m.version(), "SIP/7.0");
         }}},
        {"mismatch01.dat", {true, "OPTIONS sip:user@example.com SIP/2.0", 0, [](const SIPMessage& m) {
             // The summary takes a request's method from the start line, cseqMethod() from the
             // header. The two are kept apart so that a mismatch can be seen.
             EXPECT_EQ(m.logSummary(), "OPTIONS");
             EXPECT_EQ(m.cseqMethod(), "INVITE");
         }}},
        {"mismatch02.dat", {true, "NEWMETHOD sip:user@example.com SIP/2.0", 138, [](const SIPMessage& m) {
             EXPECT_EQ(m.logSummary(), "NEWMETHOD");
             EXPECT_EQ(m.cseqMethod(), "INVITE");
         }}},
        // A status code outside 100…699 is no response at all.
        {"bigcode.dat", {false, "", 0, {}}},
        // Transaction, application and backward-compatibility cases.
        {"badbranch.dat", {true, "OPTIONS sip:user@example.com SIP/2.0", 0, [](const SIPMessage& m) {
             // Just the magic cookie with nothing unique behind it, handed over as it is.
             EXPECT_EQ(SIPMessage::parameter("branch", header(m, "via")), "z9hG4bK");
         }}},
        {"insuf.dat", {true, "INVITE sip:user@example.com SIP/2.0", 152, [](const SIPMessage& m) {
             // Missing mandatory headers do not make parse() refuse a message. These lines call
             // the member function, because the helper would turn nullopt into "(none)".
             EXPECT_EQ(m.header("call-id"), std::nullopt);
             EXPECT_EQ(m.header("from"), std::nullopt);
             EXPECT_EQ(m.header("to"), std::nullopt);
             EXPECT_EQ(m.cseqNumber(), 193942);
         }}},
        {"unkscm.dat", {true, "OPTIONS nobodyKnowsThisScheme:totallyopaquecontent SIP/2.0", 0, {}}},
        {"novelsc.dat", {true, "OPTIONS soap.beep://192.0.2.103:3002 SIP/2.0", 0, {}}},
        {"unksm2.dat", {true, "REGISTER sip:example.com SIP/2.0", 0, [](const SIPMessage& m) {
             // uri() does not depend on the scheme being sip.
             EXPECT_EQ(SIPMessage::uri(header(m, "to")), "isbn:2983792873");
             // Without a user part to cut out, userPart() returns its input whole.
             EXPECT_EQ(SIPMessage::userPart("isbn:2983792873"), "isbn:2983792873");
             EXPECT_EQ(SIPMessage::uri(header(m, "from")), "http://www.example.com");
             EXPECT_EQ(SIPMessage::uri(header(m, "contact")), "name:John_Smith");
         }}},
        {"bext01.dat", {true, "OPTIONS sip:user@example.com SIP/2.0", 0, [](const SIPMessage& m) {
             EXPECT_EQ(SIPMessage::splitHeaderList(header(m, "require")), (Strings{"nothingSupportsThis", "nothingSupportsThisEither"}));
             EXPECT_EQ(SIPMessage::splitHeaderList(header(m, "proxy-require")).size(), 2u);
         }}},
        {"invut.dat", {true, "INVITE sip:user@example.com SIP/2.0", 40, [](const SIPMessage& m) {
             EXPECT_EQ(header(m, "content-type"), "application/unknownformat");
             // A body that is not SDP is refused by SDPInfo::parse(), while the message around it
             // reads normally.
             EXPECT_FALSE(SDPInfo::parse(m.body()));
         }}},
        {"regaut01.dat", {true, "REGISTER sip:example.com SIP/2.0", 0, [](const SIPMessage& m) {
             // An unknown scheme is kept as plain header text.
             EXPECT_EQ(header(m, "authorization"), "NoOneKnowsThisScheme opaque-data=here");
             EXPECT_EQ(header(m, "content-length"), "0");
         }}},
        {"multi01.dat", {true, "INVITE sip:user@company.com SIP/2.0", 154, [](const SIPMessage& m) {
             // Repeated headers that should be single are all kept, in the order they came;
             // getters for one value take the first.
             EXPECT_EQ(m.allHeaders("call-id"), (Strings{"multi01.98asdh@192.0.2.1", "multi01.98asdh@192.0.2.2"}));
             EXPECT_EQ(m.allHeaders("to").size(), 2u);
             EXPECT_EQ(m.allHeaders("from").size(), 2u);
             EXPECT_EQ(m.cseqNumber(), 5); // the first CSeq
             EXPECT_EQ(header(m, "max-forwards"), "70");
         }}},
        {"mcl01.dat", {true, "OPTIONS sip:user@example.com SIP/2.0", 67, [](const SIPMessage& m) {
             // Two lengths that contradict each other, and neither is applied: the row expects 67
             // bytes of body.
             EXPECT_EQ(m.allHeaders("content-length"), (Strings{"13", "5"}));
         }}},
        {"bcast.dat", {true, "SIP/2.0 200 OK", 154, [](const SIPMessage& m) {
             EXPECT_EQ(m.allHeaders("via").size(), 2u);
             EXPECT_EQ(m.logSummary(), "200 OK \u00B7 INVITE");
             EXPECT_EQ(SDPInfo::parse(m.body())->address, "192.0.2.198");
         }}},
        {"zeromf.dat", {true, "OPTIONS sip:user@example.com SIP/2.0", 0, [](const SIPMessage& m) {
             // Zero is passed on as a value, not treated as a missing header.
             EXPECT_EQ(header(m, "max-forwards"), "0");
         }}},
        {"cparam01.dat", {true, "REGISTER sip:example.com SIP/2.0", 0, [](const SIPMessage& m) {
             // Without brackets the parameter belongs to the contact, not to the URI.
             EXPECT_EQ(SIPMessage::uri(header(m, "contact")), "sip:+19725552222@gw1.example.net");
             EXPECT_EQ(SIPMessage::userPart(SIPMessage::uri(header(m, "contact")).value_or("")), "+19725552222");
         }}},
        {"cparam02.dat", {true, "REGISTER sip:example.com SIP/2.0", 0, [](const SIPMessage& m) {
             // Here the brackets make the parameter part of the URI, the opposite of cparam01.dat.
             EXPECT_EQ(SIPMessage::uri(header(m, "contact")), "sip:+19725552222@gw1.example.net;unknownparam");
         }}},
        {"regescrt.dat", {true, "REGISTER sip:example.com SIP/2.0", 0, [](const SIPMessage& m) {
             EXPECT_EQ(SIPMessage::uri(header(m, "contact")), "sip:user@example.com?Route=%3Csip:sip.example.com%3E");
             EXPECT_EQ(header(m, "content-length"), "0");
         }}},
        {"sdp01.dat", {true, "INVITE sip:user@example.com SIP/2.0", 150, [](const SIPMessage& m) {
             // What the sender accepts has no bearing on whether its own body can be read.
             EXPECT_EQ(header(m, "accept"), "text/nobodyKnowsThis");
             EXPECT_TRUE(SDPInfo::parse(m.body()));
         }}},
        {"inv2543.dat", {true, "INVITE sip:UserB@example.com SIP/2.0", 105, [](const SIPMessage& m) {
             // Without a Content-Length the body runs to the end of the datagram, here 105 bytes.
             EXPECT_EQ(m.header("content-length"), std::nullopt);
             EXPECT_EQ(m.recordRoutes(), (Strings{"<sip:UserB@example.com;maddr=ss1.example.com>"}));
             // Messages in the older RFC 2543 style may lack a From tag and a Via branch, so both
             // must read as absent rather than fail.
             EXPECT_EQ(SIPMessage::parameter("tag", header(m, "from")), std::nullopt);
             EXPECT_EQ(SIPMessage::parameter("branch", header(m, "via")), std::nullopt);
             EXPECT_EQ(SIPMessage::userPart(SIPMessage::uri(header(m, "from")).value_or("")), "+13035551111");
         }}},
    };
    return table;
}

// The manifest drives the test: its rows name the files and their category, and each file is
// parsed and compared with its row in expectations(). An EXPECT failure lets the run continue, but
// an ASSERT in this body ends it for the remaining messages too.
TEST(TortureMessages, EveryMessageOfTheManifestReadsAsExpected)
{
    const fs::path folder = test::tortureFolder();
    // tortureFolder() returns the folder named in the environment variable without looking inside,
    // so the manifest is checked for here.
    if (folder.empty() || !fs::exists(folder / "MANIFEST.tsv"))
        GTEST_SKIP() << "no torture messages at " << folder;

    std::ifstream manifest(folder / "MANIFEST.tsv");
    std::string line;
    std::map<std::string, std::string> categories;
    while (std::getline(manifest, line)) {
        // Skips blank lines, comments and the row of column titles.
        if (line.empty() || line[0] == '#' || line.starts_with("file\t"))
            continue;
        std::istringstream fields(line);
        std::string file, section, category;
        // The columns are separated by tabs. `section` is read just to get past it to the third
        // column, and anything after that is ignored.
        std::getline(fields, file, '\t');
        std::getline(fields, section, '\t');
        std::getline(fields, category, '\t');
        categories[file] = category;
    }
    // Guards against a truncated manifest, which would otherwise pass with fewer messages. A file
    // listed twice fills one map entry, so it also shows up as a count below 49.
    ASSERT_EQ(categories.size(), 49u);

    for (const auto& [file, category] : categories) {
        // Adds the file name and category to failures reported below, including those raised
        // inside the check lambdas.
        SCOPED_TRACE(file + " (" + category + ")");
        auto found = expectations().find(file);
        ASSERT_NE(found, expectations().end()) << "no expectation for this message";
        const Expectation& expected = found->second;
        // Tests the table rather than the parser: a row may not declare a message unreadable that
        // the manifest calls valid.
        if (category == "valid") {
            EXPECT_TRUE(expected.parses) << "a valid message must be read";
        }

        // Declared outside the macro so that the result outlives it. If parse() throws, this stays
        // empty and the failure is already recorded.
        std::optional<SIPMessage> message;
        EXPECT_NO_THROW(message = SIPMessage::parse(test::readTortureMessage(folder / file)));
        ASSERT_EQ(message.has_value(), expected.parses);
        if (!message)
            continue;
        if (!expected.startLine.empty()) {
            EXPECT_EQ(message->startLine(), expected.startLine);
        }
        // Body octets above 0x7F take two bytes each once converted to UTF-8, so the byte size of
        // this body differs from its 553 octets. Its own check counts characters instead.
        if (file != "mpart01.dat") {
            EXPECT_EQ(message->body().size(), expected.bodyLength);
        }
        // Rows such as ltgtruri.dat pass {} and hold an empty function; calling it would throw
        // std::bad_function_call.
        if (expected.check)
            expected.check(*message);
    }
}

} // namespace torture_messages_test
} // namespace rz
