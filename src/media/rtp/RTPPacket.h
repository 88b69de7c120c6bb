#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rz {

// The fields of one RTP packet (RFC 3550) that the stream uses, read from a datagram or
// written in front of a payload. All multi-byte fields are big-endian on the wire.
struct RTPPacket {
    static constexpr std::size_t headerSize = 12;

    bool marker = false;
    std::uint8_t payloadType = 0;
    std::uint16_t sequence = 0;
    std::uint32_t timestamp = 0;
    std::uint32_t ssrc = 0;
    // The bytes between the header (with CSRCs and extension) and the padding; a view into
    // the datagram that was parsed.
    std::span<const std::uint8_t> payload;

    // Nothing when the datagram is not a usable RTP packet: shorter than a header, not
    // version 2, a cut-off extension, padding of zero or beyond the datagram, or no payload.
    static std::optional<RTPPacket> parse(std::span<const std::uint8_t> datagram);

    // Version 2, no padding, extension or CSRCs.
    static void writeHeader(std::vector<std::uint8_t>& out, bool marker, std::uint8_t payloadType,
                            std::uint16_t sequence, std::uint32_t timestamp, std::uint32_t ssrc);
};

} // namespace rz
