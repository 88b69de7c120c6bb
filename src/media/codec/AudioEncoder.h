#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rz {

// Turns samples at its codec's rate into one RTP payload. Holds the state of one direction
// of one call; it has no lock and is used by one queue at a time.
class AudioEncoder {
public:
    virtual ~AudioEncoder() = default;
    virtual std::vector<std::uint8_t> encode(std::span<const std::int16_t> samples) = 0;
};

} // namespace rz
