#include "media/codec/G711.h"

#include <algorithm>
#include <array>
#include <bit>

namespace rz::G711 {

namespace {

using Table = std::array<std::int16_t, 256>;

// The segment of a magnitude is the position of its highest set bit, counted from the top
// of the first segment: the segments of the 13-bit A-law magnitude end at 0x1F, 0x3F, 0x7F …
// 0xFFF, those of the biased 14-bit µ-law magnitude at 0x3F, 0x7F … 0x1FFF. Setting the
// first segment's bits first makes every magnitude in it count as segment 0 and leaves the
// count of leading zeros nothing to test for. Clamping the magnitude to the last segment's
// end gives the clipped code, 0x7F before the sign mask.
template <int firstSegmentBits>
[[gnu::always_inline]] inline int segmentOf(unsigned magnitude)
{
    constexpr unsigned firstSegment = (1u << firstSegmentBits) - 1;
    // The index of the highest set bit; written as 31 ^ clz, which compilers emit as one
    // bit-scan instruction.
    const int highestBit = 31 ^ std::countl_zero(magnitude | firstSegment);
    return highestBit + 1 - firstSegmentBits;
}

Table buildALawTable()
{
    Table table{};
    for (int code = 0; code < 256; ++code) {
        const int a = code ^ 0x55;
        int t = (a & 0x0F) << 4;
        const int segment = (a >> 4) & 7;
        if (segment == 0)
            t += 8;
        else if (segment == 1)
            t += 0x108;
        else
            t = (t + 0x108) << (segment - 1);
        table[static_cast<std::size_t>(code)] = static_cast<std::int16_t>((code & 0x80) ? t : -t);
    }
    return table;
}

Table buildULawTable()
{
    Table table{};
    for (int code = 0; code < 256; ++code) {
        const int u = ~code & 0xFF;
        const int t = (((u & 0x0F) << 3) + 0x84) << ((u >> 4) & 7);
        table[static_cast<std::size_t>(code)] = static_cast<std::int16_t>((u & 0x80) ? 0x84 - t : t - 0x84);
    }
    return table;
}

// Function-local statics are initialised exactly once, also when two threads ask first.
const Table& aLawTable()
{
    static const Table table = buildALawTable();
    return table;
}

const Table& uLawTable()
{
    static const Table table = buildULawTable();
    return table;
}

// Inline in this file, so that the loops below take them without calls.
[[gnu::always_inline]] inline std::uint8_t encodeALawInline(std::int16_t sample)
{
    // The sign's mask, and the magnitude in one's complement for negative samples.
    const int negative = sample >> 15; // 0 or -1
    const int mask = 0xD5 ^ (negative & 0x80);
    const auto magnitude = static_cast<unsigned>(std::min((sample >> 3) ^ negative, 0xFFF));
    const int segment = segmentOf<5>(magnitude);
    const int shift = std::max(segment, 1);
    return static_cast<std::uint8_t>(((segment << 4) | ((magnitude >> shift) & 0x0F)) ^ mask);
}

[[gnu::always_inline]] inline std::uint8_t encodeULawInline(std::int16_t sample)
{
    const int negative = sample >> 15; // 0 or -1
    const int mask = 0xFF ^ (negative & 0x80);
    // |sample| / 4 (rounded toward zero for negative samples, as the standard routine does)
    // plus the bias of 33.
    const int quarter = sample >> 2;
    const auto magnitude = static_cast<unsigned>(std::min((quarter ^ negative) - negative + 33, 0x1FFF));
    const int segment = segmentOf<6>(magnitude);
    return static_cast<std::uint8_t>(((segment << 4) | ((magnitude >> (segment + 1)) & 0x0F)) ^ mask);
}

} // namespace

std::uint8_t encodeALaw(std::int16_t sample)
{
    return encodeALawInline(sample);
}

std::uint8_t encodeULaw(std::int16_t sample)
{
    return encodeULawInline(sample);
}

std::vector<std::uint8_t> encode(std::span<const std::int16_t> samples, Law law)
{
    std::vector<std::uint8_t> codes(samples.size());
    std::uint8_t* out = codes.data();
    if (law == Law::uLaw) {
        for (std::int16_t sample : samples)
            *out++ = encodeULawInline(sample);
    } else {
        for (std::int16_t sample : samples)
            *out++ = encodeALawInline(sample);
    }
    return codes;
}

std::vector<std::int16_t> decode(std::span<const std::uint8_t> codes, Law law)
{
    std::vector<std::int16_t> samples(codes.size());
    const Table& table = law == Law::uLaw ? uLawTable() : aLawTable();
    std::int16_t* out = samples.data();
    for (std::uint8_t code : codes)
        *out++ = table[code];
    return samples;
}

std::vector<std::uint8_t> encode(std::span<const std::int16_t> samples, std::uint8_t payloadType)
{
    return encode(samples, payloadType == 0 ? Law::uLaw : Law::aLaw);
}

std::vector<std::int16_t> decode(std::span<const std::uint8_t> codes, std::uint8_t payloadType)
{
    return decode(codes, payloadType == 0 ? Law::uLaw : Law::aLaw);
}

} // namespace rz::G711
