/*
 * Reads and writes RTP headers byte by byte, so the host's byte order and alignment do not matter.
 * Parsing first finds where the payload begins and ends, checking each length against the
 * datagram, and only then fills the fields. Writing appends the fixed 12 bytes and leaves the
 * payload to the caller.
 */
#include "media/rtp/RTPPacket.h"

namespace rz {

namespace {

// Does not check bounds: the caller must make sure that at + 1 lies inside the bytes.
std::uint32_t read16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) << 8 | bytes[at + 1];
}

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return read16(bytes, at) << 16 | read16(bytes, at + 2);
}

void write32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

} // namespace

std::optional<RTPPacket> RTPPacket::parse(std::span<const std::uint8_t> datagram)
{
    const std::size_t size = datagram.size();
    if (size < headerSize || (datagram[0] >> 6) != 2)
        return std::nullopt;
    const bool padding = datagram[0] & 0x20;
    const bool extension = datagram[0] & 0x10;
    std::size_t header = headerSize + 4 * std::size_t(datagram[0] & 0x0F);
    if (extension) {
        if (size < header + 4)
            return std::nullopt;
        // The length field counts 32-bit words after the extension's own 4 bytes: without CSRCs, a
        // length of 2 gives 12 + 4 + 8 = 24.
        header += 4 + 4 * std::size_t(read16(datagram, header + 2));
    }
    // At least one payload byte must follow the header, also before padding is cut.
    if (header >= size)
        return std::nullopt;
    std::size_t end = size;
    if (padding) {
        // The last byte counts the padding including itself, so zero is invalid; padding that
        // fills everything after the header is rejected below.
        const std::size_t count = datagram[size - 1];
        if (count == 0 || count > size - header)
            return std::nullopt;
        end -= count;
    }
    if (end <= header)
        return std::nullopt;

    RTPPacket packet;
    packet.marker = datagram[1] & 0x80;
    packet.payloadType = datagram[1] & 0x7F;
    packet.sequence = static_cast<std::uint16_t>(read16(datagram, 2));
    packet.timestamp = read32(datagram, 4);
    packet.ssrc = read32(datagram, 8);
    packet.payload = datagram.subspan(header, end - header);
    return packet;
}

void RTPPacket::writeHeader(std::vector<std::uint8_t>& out, bool marker, std::uint8_t payloadType,
                            std::uint16_t sequence, std::uint32_t timestamp, std::uint32_t ssrc)
{
    out.push_back(0x80);
    // The mask keeps a payload type above 127 from setting the marker bit.
    out.push_back(static_cast<std::uint8_t>((marker ? 0x80 : 0) | (payloadType & 0x7F)));
    out.push_back(static_cast<std::uint8_t>(sequence >> 8));
    out.push_back(static_cast<std::uint8_t>(sequence));
    write32(out, timestamp);
    write32(out, ssrc);
}

} // namespace rz
