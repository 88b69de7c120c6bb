// Any bytes are a telephone WAV file or a refusal; what is read back writes the same samples.
#include "media/sound/TelephoneAudio.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::optional<rz::TelephoneAudio::Samples> samples = rz::TelephoneAudio::parseWAV(std::span(data, size));
    if (!samples)
        return 0;
    // Our own form of the same samples reads back unchanged.
    auto header = rz::TelephoneAudio::wavHeader(samples->size());
    if (!header)
        std::abort();
    std::vector<std::uint8_t> bytes(header->begin(), header->end());
    for (std::int16_t s : *samples) {
        bytes.push_back(std::uint8_t(s));
        bytes.push_back(std::uint8_t(std::uint16_t(s) >> 8));
    }
    if (rz::TelephoneAudio::parseWAV(bytes) != samples)
        std::abort();
    return 0;
}
