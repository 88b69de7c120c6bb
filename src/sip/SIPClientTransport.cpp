#include "sip/SIPClient.h"

#include "media/net/NetUtil.h"
#include "sip/SIPText.h"

namespace rz {

namespace {

// The summary the log shows for a message we send: "200 OK · BYE" for a response (the
// method as our CSeq line has it), the method for a request.
std::string sentSummary(std::string_view text)
{
    const std::size_t lineEnd = text.find("\r\n");
    const std::string_view first = text.substr(0, lineEnd);
    if (first.starts_with("SIP/2.0")) {
        std::string method;
        std::size_t position = 0;
        while (position < text.size()) {
            const std::size_t end = text.find("\r\n", position);
            const std::string_view line = text.substr(position, end == std::string_view::npos ? std::string_view::npos : end - position);
            if (SIPText::startsWithNoCase(line, "cseq:")) {
                const auto pieces = SIPText::split(line, ' ');
                if (!pieces.empty())
                    method = std::string(pieces.back());
                break;
            }
            if (end == std::string_view::npos)
                break;
            position = end + 2;
        }
        return std::string(first.size() > 8 ? first.substr(8) : std::string_view()) + " \u00B7 " + method;
    }
    const auto pieces = SIPText::split(first, ' ');
    return pieces.empty() ? std::string() : std::string(pieces.front());
}

std::string uuidString(RandomSource& random)
{
    std::uint8_t bytes[16];
    random.fill(bytes);
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 0x0F]);
    }
    return text;
}

} // namespace

void SIPClient::send(const std::string& text, std::optional<IPv4Address> to)
{
    if (!socket_)
        return;
    socket_->send({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, to.value_or(server_));
    log(text, sentSummary(text), true);
}

void SIPClient::receive(std::span<const std::uint8_t> datagram, const IPv4Address& from)
{
    auto message = SIPMessage::parse(datagram);
    if (!message)
        return;
    const std::string text = SIPText::decodeUTF8Lossy({reinterpret_cast<const char*>(datagram.data()), datagram.size()});
    const bool isResponse = message->isResponse();
    // Only the router talks to us: requests from its host (it may send from another port
    // than it listens on), responses from exactly where our requests went. Anything else
    // could ring, end or redirect calls, or fake a registration; it is kept in the log so
    // the user can see it, and otherwise ignored.
    const bool trusted = isResponse ? from == server_ : from.sameHost(server_);
    if (!trusted) {
        log(text, message->logSummary() + " \u00B7 verworfen: fremder Absender " + NetUtil::ipString(from) + ":" + std::to_string(from.port),
            false);
        return;
    }
    log(text, message->logSummary(), false);
    if (isResponse)
        handleResponse(*message);
    else
        handleRequest(*message, from);
}

void SIPClient::log(std::string_view text, std::string summary, bool outgoing)
{
    SIPLogEntry entry{uuidString(*random_), std::chrono::system_clock::now(), outgoing, std::move(summary), SIPMessage::sanitizedForLog(text)};
    std::lock_guard guard(logLock_);
    logEntries_.push_back(std::move(entry));
    if (logEntries_.size() > logCapacity)
        logEntries_.erase(logEntries_.begin(), logEntries_.end() - static_cast<std::ptrdiff_t>(logCapacity));
}

void SIPClient::closeSocket()
{
    cancelTimer(regTimer_);
    cancelTimer(regTimeout_);
    if (socket_)
        socket_->close();
    socket_.reset();
}

} // namespace rz
