// Any datagram is a message or a refusal; reading a message, judging a request and reading a
// caller from it never fail either.
#include "sip/CallerIdentity.h"
#include "sip/RequestRefusal.h"
#include "sip/SDPInfo.h"
#include "sip/SIPMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    auto message = rz::SIPMessage::parse(bytes);
    // The text helpers run before the parse result is looked at, so they also see input the parser
    // refuses.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)rz::SIPMessage::sanitizedForLog(text);
    (void)rz::SIPMessage::digestParameters(text);
    if (!message)
        return 0;
    (void)message->statusCode();
    (void)message->reasonPhrase();
    (void)message->cseqMethod();
    (void)message->cseqNumber();
    (void)message->expires();
    (void)message->recordRoutes();
    (void)message->logSummary();
    (void)message->version();
    // Only requests are judged; a response goes straight on to the header readers.
    if (!message->isResponse())
        (void)rz::RequestRefusal::of(*message);
    // Each value goes through all the readers whatever its header's name, so a Via line is also
    // read as a caller and as digest parameters. A value without a URI hands userPart an empty
    // text.
    for (const auto& header : message->headers()) {
        (void)rz::SIPMessage::parameter("tag", header.value);
        (void)rz::SIPMessage::displayName(header.value);
        (void)rz::SIPMessage::userPart(rz::SIPMessage::uri(header.value).value_or(""));
        (void)rz::SIPMessage::splitHeaderList(header.value);
        (void)rz::SIPMessage::digestParameters(header.value);
        (void)rz::CallerIdentity::of(header.value);
    }
    // The body is tried as SDP without asking the Content-Type, so other bodies reach that parser
    // too.
    if (auto sdp = rz::SDPInfo::parse(message->body()))
        (void)sdp->preferredPayload(true);
    return 0;
}
