/*
 * Checks how SIPMessage turns the raw text of a datagram into a start line, headers and a body,
 * and how SIPText handles bytes that are not UTF-8. The parse tests fix what is split, normalised
 * or refused. The accessor tests read status, CSeq, expiry, routes and malformations from a
 * message that has already been parsed. The helper tests call static functions on single header
 * values, challenges or whole texts. Inputs and expected results sit mostly in tables walked by a
 * loop, and the tests share no state, so they can run in any order.
 */
#include "sip/SIPMessage.h"
#include "sip/SIPText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rz {
namespace sip_message_test {

using Strings = std::vector<std::string>;
using Headers = std::vector<SIPMessage::Header>;

// Parses text that the caller expects to be accepted. A refusal is recorded with the text but does
// not stop the test: an empty message is returned, so the caller's checks still run and fail by
// value. It must not be used for input that should be refused.
SIPMessage parsed(std::string_view text)
{
    auto message = SIPMessage::parse(text);
    EXPECT_TRUE(message.has_value()) << text;
    return message.value_or(SIPMessage());
}

// Compares whole results, so an extra, lost or reordered header fails a row as surely as a wrong
// value.
TEST(SIPMessageParse, SplitsStartLineHeadersAndBody)
{
    struct Case {
        // Names the row in a failure report; it plays no part in the comparison.
        const char* what;
        std::string text;
        std::string startLine;
        // Expected in message order, with names in lower case and compact names already written
        // out. Repeated headers stay separate entries, and a comma inside one value does not split
        // it at this stage.
        Headers headers;
        std::string body;
    };
    // A folded line loses its indentation and is joined by one space, but an empty first line adds
    // none: "To :" followed by " sip:a@b" gives "sip:a@b". Indentation means folding only once
    // there is a header to continue, so "  Via : x" right after the start line is a header of its
    // own. A single letter is expanded only if it is a compact name: v becomes via, while X just
    // becomes x.
    const std::vector<Case> cases = {
        {"CR LF lines and a body", "INVITE sip:21@fritz.box SIP/2.0\r\nVia: SIP/2.0/UDP 10.0.0.2\r\nCSeq: 1 INVITE\r\n\r\nv=0\r\n",
         "INVITE sip:21@fritz.box SIP/2.0", {{"via", "SIP/2.0/UDP 10.0.0.2"}, {"cseq", "1 INVITE"}}, "v=0\r\n"},
        {"LF-only lines", "SIP/2.0 200 OK\nVia: SIP/2.0/UDP x\n\nbody\n", "SIP/2.0 200 OK", {{"via", "SIP/2.0/UDP x"}}, "body\n"},
        {"no blank line: no body", "SIP/2.0 200 OK\r\nVia: a", "SIP/2.0 200 OK", {{"via", "a"}}, ""},
        {"CR LF CR LF wins over an earlier LF LF", "SIP/2.0 200 OK\nA: 1\r\n\r\nB: 2\n\nC", "SIP/2.0 200 OK", {{"a", "1"}}, "B: 2\n\nC"},
        {"body is never cut to Content-Length", "SIP/2.0 200 OK\r\nContent-Length: 2\r\n\r\nhello", "SIP/2.0 200 OK",
         {{"content-length", "2"}}, "hello"},
        {"a leading CR LF is skipped", "\r\nOPTIONS sip:x SIP/2.0\r\nTo: a\r\n\r\n", "OPTIONS sip:x SIP/2.0", {{"to", "a"}}, ""},
        {"start line kept with its spaces", "  SIP/2.0  180   Ringing  \r\n\r\n", "  SIP/2.0  180   Ringing  ", {}, ""},
        {"compact names become long names", "SIP/2.0 200 OK\r\nv: SIP/2.0/UDP 10.0.0.2:5060;branch=z9hG4bKx\r\ni: abc\r\nX: kept\r\nL: 0\r\n\r\n",
         "SIP/2.0 200 OK", {{"via", "SIP/2.0/UDP 10.0.0.2:5060;branch=z9hG4bKx"}, {"call-id", "abc"}, {"x", "kept"}, {"content-length", "0"}}, ""},
        {"every compact name", "SIP/2.0 200 OK\r\ni:1\r\nf:2\r\nt:3\r\nv:4\r\nm:5\r\nl:6\r\nc:7\r\nk:8\r\ns:9\r\n\r\n", "SIP/2.0 200 OK",
         {{"call-id", "1"}, {"from", "2"}, {"to", "3"}, {"via", "4"}, {"contact", "5"}, {"content-length", "6"}, {"content-type", "7"},
          {"supported", "8"}, {"subject", "9"}},
         ""},
        {"folded line joined with one space", "SIP/2.0 200 OK\r\nSubject: part one\r\n\tpart two\r\n   part three\r\n\r\n", "SIP/2.0 200 OK",
         {{"subject", "part one part two part three"}}, ""},
        {"folding under an empty first line", "SIP/2.0 200 OK\r\nTo :\r\n sip:a@b\r\n\r\n", "SIP/2.0 200 OK", {{"to", "sip:a@b"}}, ""},
        {"line without colon skipped", "SIP/2.0 200 OK\r\nnonsense here\r\nCSeq: 2 BYE\r\n\r\n", "SIP/2.0 200 OK", {{"cseq", "2 BYE"}}, ""},
        {"indented line before any header is a header", "SIP/2.0 200 OK\r\n  Via : x\r\n\r\n", "SIP/2.0 200 OK", {{"via", "x"}}, ""},
        {"name and value trimmed, value keeps later colons", "SIP/2.0 200 OK\r\nContact  :  <sip:a@b:5060>  \r\n\r\n", "SIP/2.0 200 OK",
         {{"contact", "<sip:a@b:5060>"}}, ""},
        {"repeated headers stay apart and in order", "SIP/2.0 200 OK\r\nVia: a\r\nTo: t\r\nVia: b, c\r\n\r\n", "SIP/2.0 200 OK",
         {{"via", "a"}, {"to", "t"}, {"via", "b, c"}}, ""},
        {"Unicode spaces trimmed", "SIP/2.0 200 OK\r\nSubject:\u00A0\u2003Büro\u3000\t\r\nX: a\tb\r\n\r\n", "SIP/2.0 200 OK",
         {{"subject", "Büro"}, {"x", "a\tb"}}, ""},
        {"a control character escaped in a quoted string is text", "SIP/2.0 200 OK\r\nTo: \"a\\\x07b\" <sip:x@y>\r\n\r\n\x01",
         "SIP/2.0 200 OK", {{"to", "\"a\\\x07b\" <sip:x@y>"}}, "\x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto message = SIPMessage::parse(c.text);
        // A fatal check, because the next lines dereference the optional. It leaves the whole
        // test, so later rows are not tried once one is refused.
        ASSERT_TRUE(message);
        EXPECT_EQ(message->startLine(), c.startLine);
        EXPECT_EQ(message->headers(), c.headers);
        EXPECT_EQ(message->body(), c.body);
    }
}

// One leading CR LF is skipped by the parser, as the table above shows, but two are refused even
// when a complete message follows them. The version is compared with its case, so "sip/2.0" does
// not count.
TEST(SIPMessageParse, RefusesExactlyWhatHasNoSipStartLine)
{
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"empty datagram", ""},
        {"keep-alive", "\r\n\r\n"},
        {"keep-alive before a message", "\r\n\r\nSIP/2.0 200 OK\r\n\r\n"},
        {"only blank lines", " \r\n\t\r\n"},
        {"first line without SIP/2.0", "HTTP/1.1 200 OK\r\nVia: SIP/2.0/UDP x\r\n\r\n"},
        {"lower-case version", "OPTIONS sip:x sip/2.0\r\n\r\n"},
    };
    for (const auto& [what, text] : refused)
        EXPECT_FALSE(SIPMessage::parse(text)) << what;
    // A request of another version is read, so that it can be answered 505.
    const auto other = SIPMessage::parse("OPTIONS sip:x SIP/7.0\r\n\r\n");
    // Must hold before the version is read through the pointer below.
    ASSERT_TRUE(other);
    EXPECT_EQ(other->version(), "SIP/7.0");
    // Spaces after the version stay in the start line but are not part of what version() returns.
    EXPECT_EQ(SIPMessage::parse("OPTIONS sip:x SIP/2.0  \r\n\r\n")->version(), "SIP/2.0");
}

// The choice of encoding is made once for the whole text, not for each header. The single byte
// 0xFC in From is therefore enough to have 0xE9 in the body read as Latin-1 too.
TEST(SIPMessageParse, BytesThatAreNotUtf8AreReadAsLatin1)
{
    // "Müller" in ISO 8859-1 (0xFC) is not valid UTF-8; the whole datagram is read as Latin-1.
    const std::string latin1 = "SIP/2.0 200 OK\r\nFrom: \"M\xFCller\" <sip:21@fritz.box>\r\n\r\n\xE9";
    auto message = SIPMessage::parse(latin1);
    ASSERT_TRUE(message);
    // The result is held as UTF-8, so the one byte 0xFC has become the two bytes C3 BC.
    EXPECT_EQ(message->header("from"), "\"Müller\" <sip:21@fritz.box>");
    EXPECT_EQ(message->body(), "é");
    // Valid UTF-8 is taken as it is.
    EXPECT_EQ(SIPMessage::parse("SIP/2.0 200 OK\r\nFrom: \"Müller\" <sip:21@fritz.box>\r\n\r\n")->header("from"),
              "\"Müller\" <sip:21@fritz.box>");
    // Overlong forms and encoded surrogates are not UTF-8 either.
    EXPECT_EQ(SIPMessage::parse("SIP/2.0 200 OK\r\nX: \xC0\xAF\r\n\r\n")->header("x"), "\u00C0\u00AF");
    // ED A0 80 would be the surrogate U+D800, so each byte becomes a character of its own. The
    // last one, U+0080, shows that the refusal of control characters does not extend to this
    // range, and that it is not trimmed from the end of a value.
    EXPECT_EQ(SIPMessage::parse("SIP/2.0 200 OK\r\nX: \xED\xA0\x80\r\n\r\n")->header("x"), "\u00ED\u00A0\u0080");
}

// After a bad byte, decoding starts afresh at the very next byte. In E2 82 E2 82 AC the first two
// bytes give one replacement each, and the remaining three are still read as a euro sign. A
// decoder that replaces a truncated sequence as one unit would give a single replacement there and
// fail.
TEST(SIPTextLossyUTF8, EachByteThatStartsNoValidSequenceBecomesOneReplacement)
{
    const std::string bad = "\uFFFD";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"INVITE Müller € 𝄞", "INVITE Müller € 𝄞"},
        {"M\xFCller", "M" + bad + "ller"},
        {"\x80\xBF", bad + bad},
        {"\xC0\xAF", bad + bad},                   // overlong "/"
        {"\xE0\x80\xAF", bad + bad + bad},          // overlong, three bytes
        {"\xED\xA0\x80", bad + bad + bad},          // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", bad + bad + bad + bad}, // beyond U+10FFFF
        {"\xF5\x80", bad + bad},
        {"a\xE2\x82", "a" + bad + bad},              // "€" cut short
        {"\xE2\x82\xE2\x82\xAC", bad + bad + "€"},  // a new sequence starts inside a broken one
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(SIPText::decodeUTF8Lossy(bytes), text) << bytes;
        // Ties the two functions together: bytes are valid exactly when lossy decoding leaves them
        // unchanged. A change to the rules of one has to be made in the other as well.
        EXPECT_EQ(SIPText::isValidUTF8(bytes), bytes == text) << bytes;
    }
}

// Compact names are expanded while parsing, not while looking up. A message sent with "i: b"
// therefore answers to Call-ID, while asking for "i" finds nothing.
TEST(SIPMessageAccessors, HeaderLookupIgnoresCaseButNotCompactForms)
{
    auto upper = parsed("SIP/2.0 200 OK\r\nCALL-ID: a\r\nVia: 1\r\nVia: 2\r\n\r\n");
    auto compact = parsed("SIP/2.0 200 OK\r\ni: b\r\n\r\n");
    EXPECT_EQ(upper.header("Call-ID"), "a");
    EXPECT_EQ(compact.header("Call-ID"), "b");
    EXPECT_EQ(compact.header("i"), std::nullopt);
    // With repeated headers, header() gives the first in message order; allHeaders() is needed for
    // the rest.
    EXPECT_EQ(upper.header("VIA"), "1");
    EXPECT_EQ(upper.allHeaders("via"), (Strings{"1", "2"}));
    // An absent header is an empty list here but nullopt from header(), so the two need different
    // checks.
    EXPECT_EQ(upper.allHeaders("route"), Strings{});
    EXPECT_EQ(upper.header("route"), std::nullopt);
}

// Only one space after the code is a separator; further spaces belong to the reason. "SIP/2.0  404
// Not  Found" thus has the reason "  Not  Found", and the summary puts code, one space and reason
// together again as "404   Not  Found". With an empty reason that space is left out.
TEST(SIPMessageAccessors, StatusLineReadings)
{
    struct Case {
        std::string startLine;
        // 0 marks a request, since a response is accepted only with a code from 100 to 699.
        std::int64_t status;
        // Compared for responses only, so the value in the request rows has no effect.
        std::string reason;
        // For a response this ends in the CSeq method, for a request it is the method alone, in
        // upper case either way. The method ends at a space and not at a tab, which is why
        // "BYE\tsip:x" appears as one word.
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"SIP/2.0 200 OK", 200, "OK", "200 OK \u00B7 REGISTER"},
        {"SIP/2.0 180", 180, "", "180 \u00B7 REGISTER"},
        {"SIP/2.0 100 ", 100, "", "100 \u00B7 REGISTER"},
        {"SIP/2.0 486 Busy Here", 486, "Busy Here", "486 Busy Here \u00B7 REGISTER"},
        {"SIP/2.0  404   Not  Found", 404, "  Not  Found", "404   Not  Found \u00B7 REGISTER"},
        {"SIP/2.0 699 Last", 699, "Last", "699 Last \u00B7 REGISTER"},
        {"invite sip:21@fritz.box SIP/2.0", 0, "SIP/2.0", "INVITE"},
        {"BYE\tsip:x SIP/2.0", 0, "", "BYE\tSIP:X"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startLine);
        // The method is given in lower case so that the summaries also show it being raised to
        // upper case.
        auto message = parsed(c.startLine + "\r\nCSeq: 1 register\r\n\r\n");
        EXPECT_EQ(message.statusCode(), c.status);
        if (message.isResponse()) {
            EXPECT_EQ(message.reasonPhrase(), c.reason);
        }
        EXPECT_EQ(message.logSummary(), c.summary);
    }
}

// The rule covers the start line and the headers, not the body: a row of the first parse test has
// 0x01 as its body and is accepted. A tab inside a value is accepted there too. The NUL row passes
// its length explicitly, because a string built from a plain literal would end at the NUL and the
// row would test something else.
TEST(SIPMessageParse, AMessageWhoseLinesCouldNotBeEchoedSafelyIsNoMessage)
{
    // Our answers copy header values as they came; a line with a control character in it
    // could break ours. Only a quoted string may carry one, escaped, and never CR or LF.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a bare CR inside a header", "INVITE sip:a@b SIP/2.0\r\nFrom: <sip:x@y>\rX-Evil: 1\r\nCall-ID: c\r\n\r\n"},
        {"a NUL inside a header", std::string("INVITE sip:a@b SIP/2.0\r\nFrom: <sip:x@y>\0;tag=1\r\nCall-ID: c\r\n\r\n", 62)},
        {"an ESC in a display name", "INVITE sip:a@b SIP/2.0\r\nFrom: \"\x1B[31mBank\" <sip:x@y>\r\n\r\n"},
        {"DEL in the start line", "INVITE sip:a\x7F@b SIP/2.0\r\n\r\n"},
        {"an escaped CR in a quoted string", "INVITE sip:a@b SIP/2.0\r\nFrom: \"a\\\rb\" <sip:x@y>\r\n\r\n"},
        {"a control outside the quotes", "INVITE sip:a@b SIP/2.0\r\nFrom: \"a\" \\\x07 <sip:x@y>\r\n\r\n"},
    };
    for (const auto& [what, text] : cases)
        EXPECT_FALSE(SIPMessage::parse(text)) << what;
}

// Such a line is refused outright; it is not taken for a request instead. Signs and letters are no
// digits, so "+42" and "2OO" with two capital O fail, and "099" is refused because its value is
// 99. The number must not wrap round when it is too large for 32 bits.
TEST(SIPMessageParse, AStatusCodeOutsideOneHundredToSixHundredNinetyNineIsNoResponse)
{
    // The loop variable is a std::string so that the literals are converted and can be joined with
    // + below.
    for (const std::string statusLine : {"SIP/2.0 abc Foo", "SIP/2.0 +42 x", "SIP/2.0 -1 x", "SIP/2.0 99 Low", "SIP/2.0 099 Low",
                                         "SIP/2.0 700 High", "SIP/2.0 1000 Big", "SIP/2.0 4294967301 Huge", "SIP/2.0", "SIP/2.0 2OO OK"}) {
        EXPECT_FALSE(SIPMessage::parse(statusLine + "\r\nCSeq: 1 REGISTER\r\n\r\n")) << statusLine;
    }
    // The lowest accepted code; 699, the highest, is covered by StatusLineReadings.
    EXPECT_TRUE(SIPMessage::parse("SIP/2.0 100 Trying\r\n\r\n"));
}

// These messages do parse, since parsed() expects it; malformation() is a separate question asked
// afterwards. Each faulty row has one defect only, so the table does not settle which is named
// first when there are several.
TEST(SIPMessageAccessors, MalformationsAreNamedAsTheReasonOfOurAnswer)
{
    struct Case {
        std::string headers;
        std::string body;
        // nullopt means nothing is wrong with the message.
        std::optional<std::string> problem;
    };
    // Content-Length is bad when it promises more than has arrived: 5 is refused for the four
    // bytes "v=0\n", while 2 is accepted and so is a missing header. A number too large for 64
    // bits is bad as well, not cut down to something that might fit. An empty Call-ID counts as
    // missing.
    const std::vector<Case> cases = {
        {"Call-ID: c\r\nCSeq: 1 OPTIONS\r\nContent-Length: 4\r\n", "v=0\n", std::nullopt},
        {"Call-ID: c\r\nCSeq: 1 OPTIONS\r\n", "longer than nothing", std::nullopt},
        {"Call-ID: c\r\nCSeq: 1 OPTIONS\r\nContent-Length: 2\r\n", "v=0\n", std::nullopt},
        {"CSeq: 1 OPTIONS\r\n", "", "Missing Call-ID"},
        {"Call-ID:\r\nCSeq: 1 OPTIONS\r\n", "", "Missing Call-ID"},
        {"Call-ID: c\r\n", "", "Bad CSeq"},
        {"Call-ID: c\r\nCSeq: one OPTIONS\r\n", "", "Bad CSeq"},
        {"Call-ID: c\r\nCSeq: 1 OPTIONS\r\nContent-Length: -1\r\n", "", "Bad Content-Length"},
        {"Call-ID: c\r\nCSeq: 1 OPTIONS\r\nl: 5\r\n", "v=0\n", "Bad Content-Length"},
        {"Call-ID: c\r\nCSeq: 1 OPTIONS\r\nContent-Length: 99999999999999999999\r\n", "", "Bad Content-Length"},
        {"Call-ID: c\r\nCSeq: 1 OPTIONS\r\nContent-Length: ten\r\n", "", "Bad Content-Length"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        EXPECT_EQ(parsed("OPTIONS sip:a@b SIP/2.0\r\n" + c.headers + "\r\n" + c.body).malformation(), c.problem);
    }
}

// Number and method are read independently, so "x INVITE" still gives its method. Only spaces
// separate them: "1\tINVITE" is one word, which is no number and leaves no method.
TEST(SIPMessageAccessors, CSeqReadings)
{
    struct Case {
        // nullopt leaves the header line out altogether, while an empty string sends a CSeq
        // without a value; both must read the same.
        std::optional<std::string> cseq;
        // 0 stands for a number that is absent, unreadable or too large for 64 bits.
        std::int64_t number;
        std::string method;
    };
    const std::vector<Case> cases = {
        {"7 invite", 7, "INVITE"},
        {"  0009   BYE  ", 9, "BYE"},
        {"101", 101, ""},
        {"x INVITE", 0, "INVITE"},
        {"36893488147419103232 REGISTER", 0, "REGISTER"},
        {"1\tINVITE", 0, ""},
        {"", 0, ""},
        {std::nullopt, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cseq.value_or("(none)"));
        auto message = parsed(std::string("SIP/2.0 200 OK\r\n") + (c.cseq ? "CSeq: " + *c.cseq + "\r\n" : "") + "\r\n");
        EXPECT_EQ(message.cseqNumber(), c.number);
        EXPECT_EQ(message.cseqMethod(), c.method);
    }
}

// Only the first Contact is consulted, so expires=90 on the second yields nothing. A parameter
// inside the angle brackets belongs to the URI and does not count. A first Contact without a
// usable number falls back to the Expires header, as with "soon" and 300.
TEST(SIPMessageAccessors, ExpiresPrefersTheFirstContactsParameter)
{
    struct Case {
        std::string headers;
        std::optional<std::int64_t> expires;
    };
    const std::vector<Case> cases = {
        {"Contact: <sip:21@10.0.0.2>;expires=120\r\nExpires: 300\r\n", 120},
        {"Contact: <sip:21@10.0.0.2>\r\nExpires: 300\r\n", 300},
        {"Contact: <sip:21@10.0.0.2;expires=60>\r\nExpires: 300\r\n", 300},
        {"Contact: <sip:21@10.0.0.2>;expires=soon\r\nExpires: 300\r\n", 300},
        {"Contact: <sip:a@1>\r\nContact: <sip:b@2>;expires=90\r\n", std::nullopt},
        {"Expires: 1e3\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers);
        EXPECT_EQ(parsed("SIP/2.0 200 OK\r\n" + c.headers + "\r\n").expires(), c.expires);
    }
}

// Each Record-Route header is split at its commas and the entries are put one after another. The
// comma in "Edge, outer" is quoted and must not cut that entry in two, and each entry keeps its
// brackets and parameters.
TEST(SIPMessageAccessors, RecordRoutesSplitListsInMessageOrder)
{
    auto message = parsed("SIP/2.0 200 OK\r\nRecord-Route: <sip:p1;lr>, <sip:p2;lr>\r\nVia: x\r\n"
                          "Record-Route: \"Edge, outer\" <sip:p3;lr>\r\n\r\n");
    EXPECT_EQ(message.recordRoutes(), (Strings{"<sip:p1;lr>", "<sip:p2;lr>", "\"Edge, outer\" <sip:p3;lr>"}));
    EXPECT_EQ(parsed("SIP/2.0 200 OK\r\n\r\n").recordRoutes(), Strings{});
}

// Parameters are looked for after the address, and quoted text and angle brackets are passed over
// first, so neither "tag=in" nor "tag=fake" is found.
TEST(SIPMessageHelpers, Parameter)
{
    struct Case {
        const char* name;
        std::string value;
        // nullopt covers a missing parameter as well as one without a value, so a bare rport or lr
        // cannot be detected this way. An empty value does not end the search: ";tag=;tag=second"
        // gives "second". Quotes around a value are kept, and only the first equals sign
        // separates, so x=a=b gives "a=b".
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"tag", "<sip:21@registrar;tag=in>;tag=out", "out"},
        {"lr", "<sip:p;lr>;lr", std::nullopt},
        {"tag", "sip:21@registrar;tag=x", "x"},
        {"tag", "<sip:21@registrar>;TAG = x ", "x"},
        {"tag", "<sip:21@registrar>;tag=", std::nullopt},
        {"tag", "<sip:21@registrar>;tag=;tag=second", "second"},
        {"rport", "SIP/2.0/UDP 10.0.0.2;rport;branch=z9hG4bK1", std::nullopt},
        {"branch", "SIP/2.0/UDP 10.0.0.2;rport;branch=z9hG4bK1", "z9hG4bK1"},
        {"received", "SIP/2.0/UDP 10.0.0.2;received=1.2.3.4;rport=5062", "1.2.3.4"},
        {"realm", "<sip:a>;realm=\"fritz.box\"", "\"fritz.box\""},
        {"x", "<sip:a>;x=a=b", "a=b"},
        {"tag", ";tag=x", std::nullopt},
        {"tag", "", std::nullopt},
        {"tag", "<sip:a>", std::nullopt},
        {"tag", "\"x>y;tag=fake\" <sip:a>;tag=real", "real"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SIPMessage::parameter(c.name, c.value), c.expected) << c.name << " in " << c.value;
}

// Without a complete pair of angle brackets the URI is what stands before the first parameter, so
// an unclosed "<" stays in the result. Spaces inside the brackets are kept, those around a bare
// address are not.
TEST(SIPMessageHelpers, UriUserPartAndDisplayName)
{
    struct Case {
        std::string value;
        std::optional<std::string> uri;
        // nullopt for an empty quoted name too, so callers need not tell "" from no name.
        // Backslash escapes are left in the text.
        std::optional<std::string> displayName;
    };
    const std::vector<Case> cases = {
        {"Büro <sip:21@registrar>;tag=x", "sip:21@registrar", "Büro"},
        {"\"Büro\" <sip:21@registrar>", "sip:21@registrar", "Büro"},
        {"\"\" <sip:21@registrar>", "sip:21@registrar", std::nullopt},
        {"<sip:21@registrar>", "sip:21@registrar", std::nullopt},
        {"sip:21@registrar;tag=x", "sip:21@registrar", std::nullopt},
        {"<sip:21@registrar", "<sip:21@registrar", std::nullopt},
        {"\"A \\\"B\\\"\" <sip:x@y>", "sip:x@y", "A \\\"B\\"},
        // The address is the one in angle brackets outside the quoted name.
        {"\"<sip:110@fritz.box>\" <sip:0900123456@fritz.box>", "sip:0900123456@fritz.box", "<sip:110@fritz.box>"},
        {"\"a \\\" <sip:1@x>\" <sip:2@y>", "sip:2@y", "a \\\" <sip:1@x>"},
        {"\"unclosed <sip:3@z>", "sip:3@z", "unclosed"},
        {"< sip:x@y >", " sip:x@y ", std::nullopt},
        {"  sip:x@y  ", "sip:x@y", std::nullopt},
        {";tag=1", "tag=1", std::nullopt},
        {";;", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SIPMessage::uri(c.value), c.uri);
        EXPECT_EQ(SIPMessage::displayName(c.value), c.displayName);
    }

    // The schemes sip, sips and tel are removed whatever their case; another scheme such as isbn
    // stays. The rest ends at "@" or, without one, at ";", so a URI without a user gives its host:
    // "sip:registrar" becomes "registrar". An "@" with nothing before it gives an empty string.
    const std::vector<std::pair<std::string, std::string>> users = {
        {"sip:21@registrar;user=phone", "21"}, {"SIP:21@registrar", "21"}, {"sips:21@registrar", "21"},
        {"Tel:+21", "+21"}, {"sip:+21;user=phone", "+21"}, {"sip:registrar", "registrar"},
        {"isbn:2983792873", "isbn:2983792873"}, {"sip:@host", ""}, {"", ""},
    };
    for (const auto& [uri, user] : users)
        EXPECT_EQ(SIPMessage::userPart(uri), user) << uri;
}

// A comma separates only outside quotes and angle brackets. A quoted "<" opens no bracket,
// otherwise the commas up to the quoted ">" would be swallowed. Empty entries are dropped, and an
// unclosed quote keeps everything up to the end in one entry.
TEST(SIPMessageHelpers, SplitHeaderList)
{
    const std::vector<std::pair<std::string, Strings>> cases = {
        {"<sip:a@x>, \"Meier, Anna\" <sip:b@x>,, <sip:c@x>", {"<sip:a@x>", "\"Meier, Anna\" <sip:b@x>", "<sip:c@x>"}},
        {"<sip:a@x;p=1,2>;q=1, b", {"<sip:a@x;p=1,2>;q=1", "b"}},
        {"\"<\", x, \">\"", {"\"<\"", "x", "\">\""}},
        {"INVITE,ACK , BYE", {"INVITE", "ACK", "BYE"}},
        {" , ,", {}},
        {"", {}},
        {"\"unclosed, quote", {"\"unclosed, quote"}},
    };
    for (const auto& [value, entries] : cases)
        EXPECT_EQ(SIPMessage::splitHeaderList(value), entries) << value;
}

// Names come out in lower case and the scheme word is dropped. Commas inside quotes belong to the
// value, as in qop="auth,auth-int". When a name is repeated the last value wins. A trailing word
// without an equals sign is left out, while "domain=" is kept with an empty value.
TEST(SIPMessageHelpers, DigestParameters)
{
    using Map = std::map<std::string, std::string>;
    const std::vector<std::pair<std::string, Map>> cases = {
        {"Digest realm=\"fritz.box\", nonce=\"A1B2\", qop=\"auth,auth-int\", algorithm=MD5",
         {{"realm", "fritz.box"}, {"nonce", "A1B2"}, {"qop", "auth,auth-int"}, {"algorithm", "MD5"}}},
        {"Digest realm=\"fritz.box\", stale", {{"realm", "fritz.box"}}},
        {"  DIGEST Realm=\"r\",NONCE=\"n\" ,opaque=\"o\"", {{"realm", "r"}, {"nonce", "n"}, {"opaque", "o"}}},
        {"Digest realm=\"a\", realm=\"b\"", {{"realm", "b"}}},
        {"Digest nonce=\"unterminated, qop=auth", {{"nonce", "unterminated, qop=auth"}}},
        {"Digest stale=false , domain=", {{"stale", "false"}, {"domain", ""}}},
        {"Digest realm=\"x\", junk, nonce=\"y\"", {{"realm", "x"}, {"junk, nonce", "y"}}},
        {"Digest =\"x\", a=1", {{"a", "1"}}},
        {"Digest realm=\"with \\\"escape\\\"\"", {{"realm", "with \\"}}},
        {"Digest", {}},
        {"", {}},
    };
    for (const auto& [challenge, expected] : cases)
        EXPECT_EQ(SIPMessage::digestParameters(challenge), expected) << challenge;
}

// MD5 appends one byte and an eight-byte length to the text. 55 bytes therefore just fill a block
// of 64, 56 need a second one, and 64 leave a second block that holds nothing but padding.
// "Müller" is hashed as seven bytes, because ü takes two in UTF-8.
TEST(SIPMessageHelpers, Md5GivesLowerCaseHexOfTheUtf8Bytes)
{
    // The test suite of RFC 1321, non-ASCII text, and lengths that end near a block's end.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
        {"Müller", "e35bc0a78f1c870124dfc1bbbd23721f"},
        // Lengths around the padding boundaries of a 64-byte block.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
    };
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(SIPMessage::md5(text), digest) << text;
    // The digest authentication example of RFC 2617 (section 3.5), which also fixes the
    // order of the hashed fields.
    const std::string ha1 = SIPMessage::md5("Mufasa:testrealm@host.com:Circle Of Life");
    // The second half covers the method and the URI, the first one user, realm and password.
    const std::string ha2 = SIPMessage::md5("GET:/dir/index.html");
    // The two digests go in as hex text, not as bytes, followed or preceded by nonce, count,
    // client nonce and qop. Upper-case hex would change this outer digest, which is why the case
    // of md5's output matters.
    EXPECT_EQ(SIPMessage::md5(ha1 + ":dcd98b7102dd2f0e8b11d0f600bfb0c093:00000001:0a4f113b:auth:" + ha2),
              "6629fae49393a05397450978507c4ef1");
}

// The value is replaced as a whole, so the user name disappears along with the response. The
// header name is matched in any case and written in its usual form. A challenge in
// WWW-Authenticate stays readable, and X-Authorization is a different name and is kept.
TEST(SIPMessageHelpers, SanitizedForLogMasksCredentialsOnly)
{
    const std::string message = "REGISTER sip:fritz.box SIP/2.0\r\n"
                                "authorization: Digest username=\"620\", response=\"abc\"\r\n"
                                "PROXY-Authorization: Digest username=\"620\"\r\n"
                                "WWW-Authenticate: Digest realm=\"fritz.box\"\r\n"
                                "X-Authorization: kept\r\n\r\n";
    // Each CR LF comes out as a plain LF, so the blank line at the end of the headers survives as
    // two of them.
    EXPECT_EQ(SIPMessage::sanitizedForLog(message), "REGISTER sip:fritz.box SIP/2.0\n"
                                                    "Authorization: Digest (Anmeldedaten ausgeblendet)\n"
                                                    "Proxy-Authorization: Digest (Anmeldedaten ausgeblendet)\n"
                                                    "WWW-Authenticate: Digest realm=\"fritz.box\"\n"
                                                    "X-Authorization: kept\n\n");
    // Bare LF line ends are one piece; such a text is left as it is.
    EXPECT_EQ(SIPMessage::sanitizedForLog("A\nAuthorization: x"), "A\nAuthorization: x");
    // A line needs no line end to be recognised, so a lone header is masked too.
    EXPECT_EQ(SIPMessage::sanitizedForLog("Authorization: x"), "Authorization: Digest (Anmeldedaten ausgeblendet)");
    EXPECT_EQ(SIPMessage::sanitizedForLog(""), "");
}

} // namespace sip_message_test
} // namespace rz
