/*
 * Answers each REGISTER itself and forwards other messages between the first two addresses that
 * registered, so both ends must register before a call. Audio ports in passing SDP are handed to
 * the relay and replaced by its own, which draws the media through it.
 */
#include "LoopbackRouter.h"

#include "sip/SIPMessage.h"

#include <regex>

namespace rz::bench {

int LoopbackRouter::registered() const
{
    std::lock_guard guard(mutex_);
    return registered_;
}

void LoopbackRouter::handle(std::string text, const IPv4Address& from)
{
    auto message = SIPMessage::parse(text);
    if (!message)
        return;
    if (message->startLine().starts_with("REGISTER")) {
        {
            std::lock_guard guard(mutex_);
            // A repeated REGISTER from a known address takes no second slot but is still answered
            // below.
            if (from != ends_[0] && from != ends_[1] && registered_ < 2)
                ends_[registered_++] = from;
        }
        std::string ok = "SIP/2.0 200 OK\r\n";
        for (const auto& via : message->allHeaders("via"))
            ok += "Via: " + via + "\r\n";
        ok += "From: " + message->header("from").value_or("") + "\r\nTo: " + message->header("to").value_or("")
              + ";tag=router\r\nCall-ID: " + message->header("call-id").value_or("")
              + "\r\nCSeq: " + message->header("cseq").value_or("")
              + "\r\nContact: " + message->header("contact").value_or("")
              + "\r\nExpires: 300\r\nContent-Length: 0\r\n\r\n";
        socket_.send(ok, from);
        return;
    }
    IPv4Address to;
    {
        std::lock_guard guard(mutex_);
        to = from == ends_[0] ? ends_[1] : ends_[0];
    }
    // The media of both ends goes through the relay.
    static const std::regex media("m=audio ([0-9]+) ");
    std::smatch match;
    if (std::regex_search(text, match, media)) {
        const auto port = static_cast<std::uint16_t>(std::stoi(match[1]));
        // SDP in a response is taken as the callee's, SDP in a request as the caller's.
        if (text.starts_with("SIP/2.0"))
            relay_.setCalleePort(port);
        else
            relay_.setCallerPort(port);
        const std::string relayed = "m=audio " + std::to_string(relay_.address().port) + " ";
        // The headers end before the m= line, so this offset still holds after the replacement.
        const std::size_t body = text.find("\r\n\r\n") + 4;
        text.replace(std::size_t(match.position(0)), std::size_t(match.length(0)), relayed);
        // The new port may have fewer or more digits: 40000 replaced by 5004 shortens the body by
        // one byte, and Content-Length must follow.
        const std::size_t length = text.size() - body;
        text = std::regex_replace(text.substr(0, body), std::regex("Content-Length: [0-9]+"),
                                  "Content-Length: " + std::to_string(length))
               + text.substr(body);
    }
    socket_.send(text, to);
}

} // namespace rz::bench
