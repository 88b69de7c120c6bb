// Any stored text decodes to settings or to nothing, and decoded settings survive their own
// encoding unchanged.
#include "media/settings/AudioSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto settings = rz::AudioSettings::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (settings) {
        auto again = rz::AudioSettings::decode(settings->encode());
        if (!again || !(*again == *settings))
            std::abort();
    }
    return 0;
}
