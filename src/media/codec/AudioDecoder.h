#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rz {

// Turns one RTP payload into samples at its codec's rate. Holds the state of one direction
// of one call; it has no lock and is used by one queue at a time.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;
    virtual std::vector<std::int16_t> decode(std::span<const std::uint8_t> payload) = 0;
};

} // namespace rz
