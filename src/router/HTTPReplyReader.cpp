/*
 * Turns the bytes of one connection into a status, headers and a body, in pieces of whatever size
 * they arrive. feed() loops over the current step and hands the rest of the piece to a helper,
 * which takes bytes from the front and returns how many it used. An unfinished head or line waits
 * in pending_ between calls, and remaining_ counts down the body, the chunk or the trailer.
 * readHead() picks the framing, which decides the steps that follow. Each ending goes through
 * stop(), and after it neither feed() nor closed() changes the outcome.
 */
#include "router/HTTPReplyReader.h"

#include <algorithm>
#include <utility>

namespace rz {

namespace {

// A chunk's size line or a trailer line; real ones are a few bytes long.
constexpr qsizetype lineLimit = 4096;

// Takes off one "\n" and then one "\r", in that order, so lines ending in "\r\n" or in a bare "\n"
// come out the same.
QByteArray withoutLineEnd(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

QList<QByteArray> HTTPReplyReader::values(QByteArrayView name) const
{
    QList<QByteArray> found;
    for (const Header& h : headers_) {
        if (QByteArrayView(h.first).compare(name, Qt::CaseInsensitive) == 0)
            found.append(h.second);
    }
    return found;
}

// Sets state and step together, so feed()'s loop ends on its next check. A partial body is dropped
// unless the reply is complete; status and headers stay readable.
HTTPReplyReader::State HTTPReplyReader::stop(State state)
{
    state_ = state;
    step_ = Step::done;
    pending_.clear();
    if (state != State::complete)
        body_.clear();
    return state_;
}

HTTPReplyReader::State HTTPReplyReader::closed()
{
    if (state_ != State::reading)
        return state_;
    // Only a body without an announced end is finished by the close. A close inside the head, a
    // counted body or a chunk leaves the reply cut, as does one before any byte came.
    if (step_ == Step::body && framing_ == Framing::toClose)
        return stop(State::complete);
    return stop(State::cut);
}

bool HTTPReplyReader::keep(QByteArrayView bytes)
{
    // Compares with the room left instead of adding the sizes, which cannot overflow: with a limit
    // of 100 and 90 bytes held, 10 more are kept and 11 end the reply.
    if (bytes.size() > bodyLimit_ - body_.size()) {
        stop(State::tooLarge);
        return false;
    }
    body_.append(bytes);
    return true;
}

qsizetype HTTPReplyReader::takeLine(QByteArrayView bytes, QByteArray& line, bool& whole)
{
    const qsizetype end = bytes.indexOf('\n');
    const qsizetype used = end < 0 ? bytes.size() : end + 1;
    whole = end >= 0;
    // The limit counts what earlier pieces left in the line, so a line sent byte by byte cannot
    // grow past it. Reporting all bytes as used then leaves feed() nothing to go on with.
    if (line.size() + used > lineLimit) {
        stop(State::malformed);
        return bytes.size();
    }
    line.append(bytes.first(used));
    return used;
}

qsizetype HTTPReplyReader::takeHead(QByteArrayView bytes)
{
    const qsizetype before = pending_.size();
    // Room for the head and its blank line; a head that does not end within it is refused.
    const qsizetype room = headLimit + 4 - before;
    pending_.append(bytes.first(std::min(bytes.size(), room)));
    // The blank line may be split between two pieces, so the search steps back three bytes into
    // what was already there, and one byte for the bare form below.
    const qsizetype from = std::max<qsizetype>(0, before - 3);
    qsizetype end = pending_.indexOf("\r\n\r\n", from);
    qsizetype terminator = 4;
    const qsizetype bare = pending_.indexOf("\n\n", std::max<qsizetype>(0, before - 1));
    if (bare >= 0 && (end < 0 || bare < end)) {
        end = bare;
        terminator = 2;
    }
    if (end > headLimit || (end < 0 && pending_.size() > headLimit)) {
        stop(State::malformed);
        return bytes.size();
    }
    if (end < 0)
        return std::min(bytes.size(), room);
    // Counts only bytes of this piece. If pending_ held 100 bytes ending in "\r\n\r" and the piece
    // starts with "\n", end is 97 and 97 + 4 - 100 = 1 byte is used; the rest is body.
    const qsizetype used = end + terminator - before;
    pending_.truncate(end);
    readHead();
    return used;
}

bool HTTPReplyReader::readHead()
{
    const QList<QByteArray> lines = pending_.split('\n');
    pending_.clear();
    const QByteArray start = withoutLineEnd(lines.value(0));
    // "HTTP/1.1 200 OK": the version, a status of three digits, and a reason that may be empty.
    if (!start.startsWith("HTTP/1.") || start.size() < 12 || start[8] != ' '
        || !std::all_of(start.begin() + 9, start.begin() + 12, [](char c) { return c >= '0' && c <= '9'; })
        || (start.size() > 12 && start[12] != ' ')) {
        stop(State::malformed);
        return false;
    }
    status_ = start.mid(9, 3).toInt();
    headers_.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = withoutLineEnd(lines[i]);
        if (!line.isEmpty() && isBlank(line[0]) && !headers_.isEmpty()) {
            headers_.last().second += ' ' + line.trimmed();  // a folded line goes on the header before
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon, one with an empty name, and a name with a blank in it,
        // such as "Content-Length : 5".
        if (colon <= 0 || std::any_of(line.begin(), line.begin() + colon, isBlank)) {
            stop(State::malformed);
            return false;
        }
        headers_.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    if (status_ >= 100 && status_ < 200) {
        if (status_ == 101) {
            stop(State::malformed);
            return false;
        }
        // step_ is still head and pending_ is empty, so the next bytes start a new head, which
        // replaces this status and these headers.
        return true;  // an interim reply: the real one follows
    }

    const QList<QByteArray> codings = values("Transfer-Encoding");
    const QList<QByteArray> lengths = values("Content-Length");
    // Looked at before Content-Length, so a reply that carries both is framed by its coding and
    // the length is ignored.
    if (!codings.isEmpty()) {
        // The last coding decides; a body in chunks ends with its last chunk, any other at the close.
        const QByteArray last = codings.last().split(',').last().trimmed().toLower();
        framing_ = last == "chunked" ? Framing::chunked : Framing::toClose;
        step_ = framing_ == Framing::chunked ? Step::chunkSize : Step::body;
        return true;
    }
    if (!lengths.isEmpty()) {
        const QByteArray length = lengths.first().trimmed();
        // Eighteen digits always fit a 64-bit number, so the conversion below cannot overflow.
        // Repeated headers pass only when their texts agree; "5" beside "6" is refused.
        const bool digits = !length.isEmpty() && length.size() <= 18
                            && std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; });
        const bool same = std::all_of(lengths.begin(), lengths.end(),
                                      [&](const QByteArray& other) { return other.trimmed() == length; });
        if (!digits || !same) {
            stop(State::malformed);
            return false;
        }
        remaining_ = length.toLongLong();
        if (remaining_ > bodyLimit_) {
            stop(State::tooLarge);
            return false;
        }
        framing_ = Framing::length;
        step_ = Step::body;
        // Completed here because feed() acts only on arriving bytes, and after an empty body none
        // may come.
        if (remaining_ == 0)
            stop(State::complete);
        return true;
    }
    if (status_ == 204 || status_ == 304) {
        stop(State::complete);
        return true;
    }
    framing_ = Framing::toClose;
    step_ = Step::body;
    return true;
}

bool HTTPReplyReader::chunkSize(const QByteArray& line)
{
    QByteArray size = withoutLineEnd(line);
    const qsizetype extension = size.indexOf(';');
    if (extension >= 0)
        size.truncate(extension);
    size = size.trimmed();
    // Fifteen hex digits are 60 bits and cannot overflow. "1a;name=x" has lost its extension by
    // now and gives 26; a signed "-5" parses too and is refused as negative.
    bool hex = !size.isEmpty() && size.size() <= 15;
    const qsizetype value = hex ? size.toLongLong(&hex, 16) : 0;
    if (!hex || value < 0) {
        stop(State::malformed);
        return false;
    }
    if (value == 0) {
        step_ = Step::trailer;
        remaining_ = headLimit;  // what the trailer may take, all its lines together
        return true;
    }
    if (value > bodyLimit_ - body_.size()) {
        stop(State::tooLarge);
        return false;
    }
    remaining_ = value;
    step_ = Step::chunkData;
    return true;
}

HTTPReplyReader::State HTTPReplyReader::feed(QByteArrayView bytes)
{
    if (state_ != State::reading)
        return state_;
    received_ = received_ || !bytes.isEmpty();
    while (!bytes.isEmpty() && state_ == State::reading) {
        switch (step_) {
        case Step::head:
            bytes = bytes.sliced(takeHead(bytes));
            break;
        case Step::body:
        case Step::chunkData: {
            // A body that runs to the close takes the whole piece and leaves remaining_ at 0;
            // otherwise bytes past the length or chunk are left for the next step.
            const qsizetype n = framing_ == Framing::toClose ? bytes.size() : std::min(remaining_, bytes.size());
            if (!keep(bytes.first(n)))
                break;
            bytes = bytes.sliced(n);
            remaining_ -= framing_ == Framing::toClose ? 0 : n;
            if (remaining_ == 0 && framing_ == Framing::length)
                stop(State::complete);
            else if (remaining_ == 0 && step_ == Step::chunkData)
                step_ = Step::chunkEnd;
            break;
        }
        case Step::chunkSize:
        case Step::chunkEnd:
        case Step::trailer: {
            bool whole = false;
            bytes = bytes.sliced(takeLine(bytes, pending_, whole));
            if (!whole || state_ != State::reading)
                break;
            // Empties pending_ for the next line while handing this one over.
            const QByteArray line = withoutLineEnd(std::exchange(pending_, {}));
            // The 2 stands for the line end already removed, so even short trailer lines use up
            // the budget set in chunkSize().
            if (step_ == Step::trailer && (remaining_ -= line.size() + 2) < 0) {
                stop(State::malformed);
                break;
            }
            if (step_ == Step::chunkSize)
                chunkSize(line);
            else if (step_ == Step::chunkEnd && !line.isEmpty())
                stop(State::malformed);
            else if (step_ == Step::chunkEnd)
                step_ = Step::chunkSize;
            else if (line.isEmpty())
                stop(State::complete);
            break;
        }
        case Step::done:
            return state_;
        }
    }
    return state_;
}

} // namespace rz
