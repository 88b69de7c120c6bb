// The reader of the router's HTTP replies: every framing read whole and byte by byte, and
// the bounds that end a reply the moment it passes them.
#include "router/HTTPReplyReader.h"

#include <gtest/gtest.h>

namespace rz {
namespace http_reply_reader_test {

using State = HTTPReplyReader::State;

// What a caller can observe once the input has ended. The body is meaningful only with
// State::complete; the table expects it empty in every other state.
struct Read {
    State state;
    int status;
    QByteArray body;
};

// Whole, and one byte at a time: where a reply is split must not matter.
std::pair<Read, Read> readBoth(const QByteArray& wire, qsizetype limit, bool thenClosed)
{
    // The braces evaluate from left to right, so state and status are read before takeBody() takes
    // the body out. Without thenClosed the reader must have reached its verdict from the bytes
    // alone.
    auto finish = [&](HTTPReplyReader& r) {
        if (thenClosed)
            r.closed();
        return Read{r.state(), r.status(), r.takeBody()};
    };
    HTTPReplyReader whole(limit);
    whole.feed(wire);
    HTTPReplyReader bytewise(limit);
    // The view covers just the loop variable and is valid only during this one feed() call.
    for (char c : wire)
        bytewise.feed(QByteArrayView(&c, 1));
    return {finish(whole), finish(bytewise)};
}

TEST(HTTPReplyReaderTest, ReadsEveryFramingWithinItsBounds)
{
    // Each row gives the bytes, the body limit, whether the connection closes afterwards, and the
    // expected result. In the chunk row, size A is hexadecimal for the ten bytes of ", world!!!",
    // which with hello makes fifteen. With limit 5, a chunk of 3 followed by an announced 3 is
    // refused at the size line, since 3 + 3 = 6, before its data arrives.
    const struct {
        const char* name;
        QByteArray wire;
        // Counts body bytes only and is inclusive: five bytes pass a limit of 5, six do not. The
        // head has its own bound, HTTPReplyReader::headLimit.
        qsizetype limit;
        // Without a length or chunks the close is what completes the body; with either of them, a
        // close before the end yields State::cut.
        bool closed;
        State state;
        // Stays 0 until a head has been read whole, so an endless head reports 0, while a faulty
        // header line or chunk after a readable status line still reports 200. An interim 100 is
        // replaced by the final status.
        int status;
        QByteArray body;
    } cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", 100, false, State::complete, 200, "hello"},
        {"length at the limit", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", 5, false, State::complete, 200, "hello"},
        {"empty reason, bare line ends", "HTTP/1.0 404\nContent-Length: 0\n\n", 100, false, State::complete, 404, ""},
        {"chunks with extension and trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\nA\r\n, world!!!\r\n0\r\nX-T: 1\r\n\r\n", 100,
         false, State::complete, 200, "hello, world!!!"},
        {"chunks win over a length",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 100, false,
         State::complete, 200, "abc"},
        {"an interim reply first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 500 Error\r\nContent-Length: 2\r\n\r\nno", 100, false,
         State::complete, 500, "no"},
        {"to the close", "HTTP/1.1 200 OK\r\n\r\nall of it", 100, true, State::complete, 200, "all of it"},
        {"no body for 204", "HTTP/1.1 204 No Content\r\n\r\n", 100, false, State::complete, 204, ""},
        // Bounds.
        {"length past the limit, refused before the body", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n", 5, false,
         State::tooLarge, 200, ""},
        {"a chunk announced past the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n3\r\n", 5, false,
         State::tooLarge, 200, ""},
        {"a body to the close past the limit", "HTTP/1.1 200 OK\r\n\r\n123456", 5, false, State::tooLarge, 200, ""},
        {"a head without end", "HTTP/1.1 200 OK\r\nX: " + QByteArray(HTTPReplyReader::headLimit, 'a'), 100, false,
         State::malformed, 0, ""},
        {"a chunk line without end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray(5000, '0'), 100,
         false, State::malformed, 200, ""},
        {"a trailer without end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n" + QByteArray("X: y\r\n").repeated(20000), 100, false,
         State::malformed, 200, ""},
        // Not HTTP, or cut.
        {"not HTTP", "SIP/2.0 200 OK\r\n\r\n", 100, false, State::malformed, 0, ""},
        {"two different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", 100, false,
         State::malformed, 200, ""},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", 100, false, State::malformed, 200, ""},
        {"a chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 100, false,
         State::malformed, 200, ""},
        {"a chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", 100, false,
         State::malformed, 200, ""},
        {"a header line without a colon", "HTTP/1.1 200 OK\r\nnonsense\r\n\r\n", 100, false, State::malformed, 200, ""},
        {"cut in the body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello", 100, true, State::cut, 200, ""},
        {"cut in the chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", 100, true, State::cut, 200, ""},
        {"nothing at all", "", 100, true, State::cut, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [whole, bytewise] = readBoth(c.wire, c.limit, c.closed);
        // Both readings are held to the same row. If only the second one fails, the reader depends
        // on where the input was split.
        for (const Read& read : {whole, bytewise}) {
            EXPECT_EQ(read.state, c.state);
            EXPECT_EQ(read.status, c.status);
            EXPECT_EQ(read.body, c.body);
        }
    }
}

// A reply may offer several logins in separate headers, and the digest login needs to see them
// all, so values() returns a list in order of arrival.
TEST(HTTPReplyReaderTest, KeepsEveryChallengeAndIgnoresBytesAfterTheReply)
{
    HTTPReplyReader reader(100);
    // The second header name is in lower case and its value continues on an indented line. The
    // name still matches, and the line break with its indentation becomes one space, giving
    // "Digest nonce=\"1\"".
    reader.feed("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"a\"\r\nwww-authenticate: Digest\r\n"
                "  nonce=\"1\"\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(reader.state(), State::complete);
    EXPECT_EQ(reader.values("WWW-Authenticate"), (QList<QByteArray>{"Basic realm=\"a\"", "Digest nonce=\"1\""}));
    // A complete reply is final: neither a second reply on the same connection nor the close
    // changes the state, and the status remains 401 instead of becoming 200.
    EXPECT_EQ(reader.feed("HTTP/1.1 200 OK\r\n\r\n"), State::complete);
    EXPECT_EQ(reader.closed(), State::complete);
    EXPECT_EQ(reader.status(), 401);
}

} // namespace http_reply_reader_test
} // namespace rz
