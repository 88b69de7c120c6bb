#pragma once

#include "sip/SIPMessage.h"

#include <optional>
#include <string>
#include <vector>

namespace rz {

// Why a request cannot be taken, as the answer RFC 3261 gives (and RFC 4475 expects of its
// torture messages): a request that is not well formed never rings, never ends or changes a
// call and never reaches the history, whatever dialog it names. Checked before any dialog
// is looked up; an ACK is never answered and is not checked here.
struct RequestRefusal {
    int code = 400;
    std::string reason;
    std::vector<std::string> extraHeaders;

    // In this order: another protocol version (505); what SIPMessage::malformation names;
    // a request line that is not method, URI and version; a header that may come once
    // (Call-ID, CSeq, From, To, Max-Forwards, Content-Length, Content-Type) coming twice; a
    // CSeq whose method is not the request's or whose number is 2^31 or more; a From or To
    // missing, or without an address we can read (a quote that never closes, "<" without
    // ">", no scheme, blanks inside); a Via or Contact with empty entries or parameters (all
    // 400); a Request-URI of a scheme other than sip, sips or tel (416); a required extension
    // (420, never for a CANCEL); an offer that is not SDP (415); an INVITE that accepts no
    // SDP in answer (406).
    static std::optional<RequestRefusal> of(const SIPMessage& request);
};

} // namespace rz
