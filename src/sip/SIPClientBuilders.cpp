/*
 * Assembles the text of SIP messages from header lines and an optional body. `build` is the last
 * step for requests and responses alike: it joins the start line and headers, adds the length and
 * appends the body. The other methods supply single lines or whole lists, taken from the
 * configuration, the local address, a dialog or the request being answered. Lines are passed
 * around without their line ends, which `build` adds.
 */
#include "sip/SIPClient.h"

#include "sip/CallDialog.h"

namespace rz {

std::string SIPClient::build(std::string_view startLine, const std::vector<std::string>& headers, std::string_view body)
{
    std::string text;
    // Only a capacity estimate of 64 bytes per line, with one line extra for the length header;
    // longer lines merely cause another allocation.
    text.reserve(startLine.size() + body.size() + 64 * (headers.size() + 1));
    text.append(startLine).append("\r\n");
    for (const std::string& line : headers)
        text.append(line).append("\r\n");
    // std::string holds UTF-8 bytes, so its size is the byte count the peer must read.
    text.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n");
    // The blank line appended above separates headers from body and must be there even when the
    // body is empty.
    text.append(body);
    return text;
}

std::string SIPClient::buildResponse(const SIPMessage& request, int code, std::string_view reason, const std::optional<std::string>& toTag,
                                     std::string_view body, bool includeContact, const std::vector<std::string>& extraHeaders) const
{
    std::vector<std::string> lines;
    // Every Via of the request is echoed, since the response finds its way back through proxies by
    // them.
    for (const std::string& value : request.allHeaders("via"))
        lines.push_back("Via: " + value);
    const std::string method = request.method();
    // The route is echoed only where the response can set up or confirm a dialog: 180 and 200
    // carry it, 100 and 486 do not.
    if ((method == "INVITE" || method == "UPDATE") && code >= 101 && code <= 299) {
        for (const std::string& value : request.allHeaders("record-route"))
            lines.push_back("Record-Route: " + value);
    }
    lines.push_back("From: " + request.header("from").value_or(""));
    std::string to = request.header("to").value_or("");
    // A request inside a dialog already carries our tag in To; a second one would make the header
    // invalid. So the tag is added only to a To without one.
    if (toTag && !SIPMessage::parameter("tag", to))
        to += ";tag=" + *toTag;
    lines.push_back("To: " + to);
    lines.push_back("Call-ID: " + request.header("call-id").value_or(""));
    lines.push_back("CSeq: " + request.header("cseq").value_or(""));
    if (includeContact)
        lines.push_back(contactHeader());
    lines.push_back(allowLine);
    lines.push_back(userAgentLine);
    lines.insert(lines.end(), extraHeaders.begin(), extraHeaders.end());
    // Any body is labelled as SDP, so callers must not pass other content.
    if (!body.empty())
        lines.push_back("Content-Type: application/sdp");
    return build("SIP/2.0 " + std::to_string(code) + " " + std::string(reason), lines, body);
}

std::string SIPClient::via(std::string_view branch) const
{
    // The empty `rport` asks the receiver to answer to the port the packet came from, which
    // matters behind address translation.
    return "Via: SIP/2.0/UDP " + localIP_ + ":" + std::to_string(localPort_) + ";branch=" + std::string(branch) + ";rport";
}

std::string SIPClient::fromHeader(std::string_view tag) const
{
    const std::string username = config_ ? config_->username : std::string();
    const std::string domain = config_ ? config_->domain : std::string();
    std::string name = config_ ? config_->displayName : std::string();
    // The name is placed between quotes below, so quotes inside it would end it early. `Office
    // "2"` with user 620, domain pbx and tag ab gives `"Office 2" <sip:620@pbx>;tag=ab`. The
    // result has no `From: ` prefix.
    std::erase(name, '"');
    const std::string address = "<sip:" + username + "@" + domain + ">;tag=" + std::string(tag);
    return name.empty() ? address : "\"" + name + "\" " + address;
}

std::string SIPClient::contactHeader() const
{
    const std::string username = config_ ? config_->username : std::string();
    // Names the local socket rather than the domain, so that the peer can send later requests of
    // the call straight to it.
    return "Contact: <sip:" + username + "@" + localIP_ + ":" + std::to_string(localPort_) + ">";
}

std::vector<std::string> SIPClient::routeHeaders(const std::vector<std::string>& routeSet)
{
    std::vector<std::string> lines;
    lines.reserve(routeSet.size());
    // The order of the entries is the path through the proxies and must be kept.
    for (const std::string& entry : routeSet)
        lines.push_back("Route: " + entry);
    return lines;
}

std::vector<std::string> SIPClient::dialogRequestLines(const CallDialog& dialog, std::string_view branch, std::int64_t cseq,
                                                       std::string_view method, std::vector<std::string> extra) const
{
    // From is our side and To the peer in each request we send, even if the peer placed the call.
    // The length header is left to `build`.
    std::vector<std::string> lines = {
        via(branch),
        maxForwardsLine,
        "From: " + dialog.localHeader,
        "To: " + dialog.remoteHeader,
        "Call-ID: " + dialog.callID,
        "CSeq: " + std::to_string(cseq) + " " + std::string(method),
    };
    for (std::string& line : extra)
        lines.push_back(std::move(line));
    for (std::string& line : routeHeaders(dialog.routeSet))
        lines.push_back(std::move(line));
    return lines;
}

} // namespace rz
