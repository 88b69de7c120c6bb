/*
 * Plays the far end of a SIP exchange through one non-blocking UDP socket. The constructor binds
 * it and learns its address, poll() drains it into inbox_, and take() polls by itself and then
 * hands out the oldest message. Replies are built as text from the request's own headers by
 * response() and go out through send(). The free functions at the end pull header names, branches
 * and tags out of messages for a test's assertions.
 */
#include "SIPTestPeer.h"

#include "media/net/NetUtil.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace rz::test {

SIPTestPeer::SIPTestPeer(const std::string& ip, std::uint16_t port)
{
    auto bindTo = NetUtil::parseIPv4Literal(ip, port);
    if (!bindTo)
        throw std::invalid_argument("not an IPv4 literal: " + ip);
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    sockaddr_in in = bindTo->toSockaddr();
    socklen_t length = sizeof in;
    // With port 0 the kernel picks the port, so getsockname() overwrites `in` with the real one
    // before address_ is taken from it.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0
        || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&in), &length) != 0) {
        // Copied before close(), which may change errno.
        const std::string why = std::strerror(errno);
        ::close(fd_);
        throw std::runtime_error("bind " + ip + ": " + why);
    }
    address_ = IPv4Address::fromSockaddr(in);
}

SIPTestPeer::~SIPTestPeer()
{
    ::close(fd_);
}

bool SIPTestPeer::poll()
{
    while (true) {
        // Larger than the biggest UDP payload over IPv4 (65507 bytes), so no datagram is cut.
        char buffer[65536];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        // Normally EAGAIN, meaning the socket is drained. An empty datagram gives 0 and does not
        // end the loop.
        if (n < 0)
            break;
        std::string text(buffer, static_cast<std::size_t>(n));
        // A datagram that does not parse is dropped and never reaches inbox_.
        if (auto message = SIPMessage::parse(text))
            inbox_.push_back({std::move(*message), std::move(text), IPv4Address::fromSockaddr(from)});
    }
    return !inbox_.empty();
}

std::optional<SIPTestPeer::Received> SIPTestPeer::take()
{
    poll();
    if (inbox_.empty())
        return std::nullopt;
    Received first = std::move(inbox_.front());
    inbox_.pop_front();
    return first;
}

void SIPTestPeer::send(const std::string& text, const IPv4Address& to)
{
    sockaddr_in in = to.toSockaddr();
    ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&in), sizeof in);
}

std::string SIPTestPeer::response(const SIPMessage& request, int code, const std::string& reason, const std::vector<std::string>& lines,
                                  const std::string& body, const std::string& toTag)
{
    std::string text = "SIP/2.0 " + std::to_string(code) + " " + reason + "\r\n";
    for (const std::string& via : request.allHeaders("via"))
        text += "Via: " + via + "\r\n";
    // A To of "<sip:a@b>" becomes "<sip:a@b>;tag=peer1" by default, while a request that already
    // carries a To tag keeps it.
    std::string to = request.header("to").value_or("");
    if (!SIPMessage::parameter("tag", to) && !toTag.empty())
        to += ";tag=" + toTag;
    text += "From: " + request.header("from").value_or("") + "\r\nTo: " + to + "\r\nCall-ID: " + request.header("call-id").value_or("")
          + "\r\nCSeq: " + request.header("cseq").value_or("") + "\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    if (!body.empty())
        text += "Content-Type: application/sdp\r\n";
    return text + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void SIPTestPeer::respond(const SIPMessage& request, int code, const std::string& reason, const std::vector<std::string>& lines,
                          const IPv4Address& to)
{
    send(response(request, code, reason, lines), to);
}

std::vector<std::string> headerNames(const SIPMessage& message)
{
    std::vector<std::string> names;
    for (const auto& header : message.headers())
        names.push_back(header.name);
    return names;
}

std::string branchOf(const SIPMessage& message)
{
    // A missing Via and a Via without a branch both end as an empty string.
    return SIPMessage::parameter("branch", message.header("via").value_or("")).value_or("");
}

std::string tagOf(const std::string& value)
{
    return SIPMessage::parameter("tag", value).value_or("");
}

std::string tagOf(const SIPTestPeer::Received& received)
{
    return tagOf(received.message.header("to").value_or(""));
}

} // namespace rz::test
