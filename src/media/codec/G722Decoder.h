#pragma once

#include "media/codec/AudioDecoder.h"
#include "media/codec/G722Band.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace rz {

// G.722 decoder at 64 kbit/s: two 16 kHz samples per code byte. Holds the state of one
// direction of one call; it has no lock and is used by one queue at a time.
class G722Decoder final : public AudioDecoder {
public:
    std::vector<std::int16_t> decode(std::span<const std::uint8_t> codes) override;

    // Receive QMF delay line. It holds sums and differences of the two bands'
    // reconstructed signals, each limited to 15 bits, so 16 bits hold every value.
    std::array<std::int16_t, 24> x{};
    G722Band low{32};
    G722Band high{8};
};

} // namespace rz
