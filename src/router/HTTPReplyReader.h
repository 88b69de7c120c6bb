#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <utility>

namespace rz {

// One HTTP/1.1 reply read from a connection's bytes as they arrive, never holding more than
// its bounds: the head up to `headLimit`, the body up to the limit given, however the body is
// framed (a length, chunks, or the end of the connection). The moment a bound is passed the
// reader stops and keeps nothing more, so a peer that sends without end costs no more than
// the bounds, and a length or chunk size announced past the limit is refused before its data.
class HTTPReplyReader {
public:
    enum class State {
        reading,    // more bytes needed
        complete,   // the whole reply is in hand
        tooLarge,   // the body passed its limit
        malformed,  // not an HTTP/1.x reply, or a head past its limit
        cut,        // the connection ended inside the reply
    };
    using Header = std::pair<QByteArray, QByteArray>;

    static constexpr qsizetype headLimit = 64 * 1024;

    explicit HTTPReplyReader(qsizetype bodyLimit) : bodyLimit_(bodyLimit) {}

    // The next bytes of the connection. Bytes after the reply's end are not looked at.
    State feed(QByteArrayView bytes);
    // The peer closed the connection: a body that runs to the close is complete now.
    State closed();

    State state() const { return state_; }
    bool anythingReceived() const { return received_; }
    int status() const { return status_; }
    const QList<Header>& headers() const { return headers_; }
    // Every value of the header of that name, in any case, in their order.
    QList<QByteArray> values(QByteArrayView name) const;
    QByteArray takeBody() { return std::move(body_); }

private:
    enum class Framing { none, length, chunked, toClose };
    enum class Step { head, body, chunkSize, chunkData, chunkEnd, trailer, done };

    qsizetype takeHead(QByteArrayView bytes);
    bool readHead();
    qsizetype takeLine(QByteArrayView bytes, QByteArray& line, bool& whole);
    bool chunkSize(const QByteArray& line);
    bool keep(QByteArrayView bytes);
    State stop(State state);

    qsizetype bodyLimit_;
    State state_ = State::reading;
    Step step_ = Step::head;
    Framing framing_ = Framing::none;
    bool received_ = false;
    QByteArray pending_;  // the head or a chunk line read so far
    int status_ = 0;
    QList<Header> headers_;
    QByteArray body_;
    qsizetype remaining_ = 0;  // of the body's length or of the current chunk
};

} // namespace rz
