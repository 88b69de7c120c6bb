/*
 * Puts SIP messages together as text. response() and failureAck() collect header lines without
 * line ends and hand them to build(), which adds the line ends, the length and the body. The other
 * methods return single lines or values for such messages. Address and names come from localIP,
 * localPort and account, so these must be set before a line that carries them is written.
 */
#include "sip/SIPWriter.h"

namespace rz {

std::string SIPWriter::build(std::string_view startLine, const std::vector<std::string>& headers, std::string_view body)
{
    std::string text;
    // An estimate of 64 bytes a header line, with one more for Content-Length: 10 headers reserve
    // 704 bytes besides start line and body. Longer text still fits, since the string grows.
    text.reserve(startLine.size() + body.size() + 64 * (headers.size() + 1));
    text.append(startLine).append("\r\n");
    for (const std::string& line : headers)
        text.append(line).append("\r\n");
    // std::string holds UTF-8 bytes, so its size is the byte count the peer must read.
    text.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n");
    text.append(body);
    return text;
}

std::string SIPWriter::response(const SIPMessage& request, int code, std::string_view reason, const std::optional<std::string>& toTag,
                                std::string_view body, bool includeContact, const std::vector<std::string>& extraHeaders) const
{
    std::vector<std::string> lines;
    // The answer finds its way back by the Via entries, so all are copied, in the order given.
    for (const std::string& value : request.allHeaders("via"))
        lines.push_back("Via: " + value);
    const std::string method = request.method();
    // The caller learns the route of the dialog from these lines. A 180 or 200 carries them; 100
    // and refusals such as 486 set up no dialog and go without.
    if ((method == "INVITE" || method == "UPDATE") && code >= 101 && code <= 299) {
        for (const std::string& value : request.allHeaders("record-route"))
            lines.push_back("Record-Route: " + value);
    }
    lines.push_back("From: " + request.header("from").value_or(""));
    std::string to = request.header("to").value_or("");
    // A tag already there names an existing dialog and must stay as it is. Otherwise "<sip:a@b>"
    // with the tag x1 becomes "<sip:a@b>;tag=x1".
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
    if (!body.empty())
        lines.push_back("Content-Type: application/sdp");
    return build("SIP/2.0 " + std::to_string(code) + " " + std::string(reason), lines, body);
}

std::string SIPWriter::via(std::string_view branch) const
{
    // The rport without a value asks the peer to answer to the port the request really came from,
    // which matters behind NAT.
    return "Via: SIP/2.0/UDP " + localIP + ":" + std::to_string(localPort) + ";branch=" + std::string(branch) + ";rport";
}

std::string SIPWriter::fromHeader(std::string_view tag) const
{
    const std::string username = account ? account->username : std::string();
    const std::string domain = account ? account->domain : std::string();
    std::string name = account ? account->displayName : std::string();
    // A quote inside the name would end the quoted string early. A name made only of quotes
    // becomes empty and leaves the bare address.
    std::erase(name, '"');
    const std::string address = "<sip:" + username + "@" + domain + ">;tag=" + std::string(tag);
    return name.empty() ? address : "\"" + name + "\" " + address;
}

std::string SIPWriter::contactHeader() const
{
    const std::string username = account ? account->username : std::string();
    return "Contact: <sip:" + username + "@" + localIP + ":" + std::to_string(localPort) + ">";
}

std::string SIPWriter::sipDomain() const
{
    return account && !account->domain.empty() ? account->domain : std::string("fritz.box");
}

std::vector<std::string> SIPWriter::routeHeaders(const std::vector<std::string>& routeSet)
{
    std::vector<std::string> lines;
    lines.reserve(routeSet.size());
    // One line for each entry in the given order, which is the order the request travels.
    for (const std::string& entry : routeSet)
        lines.push_back("Route: " + entry);
    return lines;
}

std::optional<std::string> SIPWriter::failureAck(const SIPMessage& response, const std::optional<std::string>& requestURI,
                                                 const std::vector<std::string>& routes)
{
    const auto to = response.header("to");
    const auto from = response.header("from");
    const auto via = response.header("via");
    if (!to || !from || !via)
        return std::nullopt;
    const std::optional<std::string> uri = requestURI ? requestURI : SIPMessage::uri(*to);
    if (!uri)
        return std::nullopt;
    // The INVITE's own Via entry, as the answer echoes it first.
    const auto vias = SIPMessage::splitHeaderList(*via);
    // The ACK keeps the number of the INVITE but names its own method: "7 INVITE" in the answer
    // becomes "7 ACK". To is taken from the answer because it may hold a tag that the INVITE did
    // not have.
    std::vector<std::string> lines = {
        "Via: " + (vias.empty() ? *via : vias.front()),
        maxForwardsLine,
        "From: " + *from,
        "To: " + *to,
        "Call-ID: " + response.header("call-id").value_or(""),
        "CSeq: " + std::to_string(response.cseqNumber()) + " ACK",
    };
    for (std::string& line : routeHeaders(routes))
        lines.push_back(std::move(line));
    lines.push_back(userAgentLine);
    return build("ACK " + *uri + " SIP/2.0", lines, {});
}

} // namespace rz
