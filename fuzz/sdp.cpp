// Any text is an SDP description or a refusal, and the codec choice never fails.
#include "sip/SDPInfo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto info = rz::SDPInfo::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (info) {
        (void)info->preferredPayload(true);
        (void)info->preferredPayload(false);
        (void)info->isOnHold();
    }
    return 0;
}
