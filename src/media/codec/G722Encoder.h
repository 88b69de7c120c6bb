#pragma once

#include "media/codec/AudioEncoder.h"
#include "media/codec/G722Band.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace rz {

// G.722 encoder at 64 kbit/s: one code byte per pair of 16 kHz samples. Holds the state of
// one direction of one call; it has no lock and is used by one queue at a time.
class G722Encoder final : public AudioEncoder {
public:
    // A trailing odd sample is dropped, not carried to the next call.
    std::vector<std::uint8_t> encode(std::span<const std::int16_t> samples) override;

    // Transmit QMF delay line. It holds input samples, which are 16-bit values.
    std::array<std::int16_t, 24> x{};
    G722Band low{32};
    G722Band high{8};

private:
    std::uint8_t encodePair(std::int16_t first, std::int16_t second);
};

} // namespace rz
