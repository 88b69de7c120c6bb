#include "sip/SIPClient.h"

#include "sip/SIPText.h"

namespace rz {

void SIPClient::handleRequest(const SIPMessage& request, const IPv4Address& source)
{
    const auto pieces = SIPText::split(request.startLine(), ' ');
    const std::string method = pieces.empty() ? std::string() : SIPText::upper(pieces.front());
    // Until calls exist there is no dialog a request could belong to: INVITE and ACK wait
    // for the call layer, requests that name a dialog are answered as for an unknown one.
    if (method == "INVITE" || method == "ACK")
        return;
    if (method == "BYE" || method == "CANCEL" || method == "OPTIONS" || method == "NOTIFY" || method == "INFO")
        send(buildResponse(request, 200, "OK"), source);
    else if (method == "UPDATE")
        send(buildResponse(request, 481, "Call/Transaction Does Not Exist"), source);
    else
        send(buildResponse(request, 501, "Not Implemented"), source);
}

void SIPClient::handleResponse(const SIPMessage& response)
{
    if (response.cseqMethod() == "REGISTER") {
        if (!regCallID_.empty() && response.header("call-id").value_or("") == regCallID_)
            handleRegisterResponse(response);
        return;
    }
}

} // namespace rz
