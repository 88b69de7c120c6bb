#include "media/codec/G711.h"

#include <array>

namespace rz::G711 {

namespace {

using Table = std::array<std::int16_t, 256>;

// Segment ends of the 13-bit A-law magnitude and of the biased 14-bit µ-law magnitude.
constexpr std::array<int, 8> aLawSegmentEnds{0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr std::array<int, 8> uLawSegmentEnds{0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};

int segmentOf(int value, const std::array<int, 8>& ends)
{
    int segment = 0;
    while (segment < 8 && value > ends[static_cast<std::size_t>(segment)])
        ++segment;
    return segment;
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

} // namespace

std::uint8_t encodeALaw(std::int16_t sample)
{
    int value = sample >> 3;
    int mask = 0xD5;
    if (sample < 0) {
        mask = 0x55;
        value = -value - 1;
    }
    const int segment = segmentOf(value, aLawSegmentEnds);
    if (segment >= 8)
        return static_cast<std::uint8_t>(0x7F ^ mask);
    const int shift = segment < 2 ? 1 : segment;
    return static_cast<std::uint8_t>(((segment << 4) | ((value >> shift) & 0x0F)) ^ mask);
}

std::uint8_t encodeULaw(std::int16_t sample)
{
    int value = sample >> 2;
    int mask = 0xFF;
    if (sample < 0) {
        mask = 0x7F;
        value = -value;
    }
    if (value > 8159)
        value = 8159;
    value += 33;
    const int segment = segmentOf(value, uLawSegmentEnds);
    if (segment >= 8)
        return static_cast<std::uint8_t>(0x7F ^ mask);
    return static_cast<std::uint8_t>(((segment << 4) | ((value >> (segment + 1)) & 0x0F)) ^ mask);
}

std::vector<std::uint8_t> encode(std::span<const std::int16_t> samples, Law law)
{
    std::vector<std::uint8_t> codes;
    codes.reserve(samples.size());
    if (law == Law::uLaw) {
        for (std::int16_t sample : samples)
            codes.push_back(encodeULaw(sample));
    } else {
        for (std::int16_t sample : samples)
            codes.push_back(encodeALaw(sample));
    }
    return codes;
}

std::vector<std::int16_t> decode(std::span<const std::uint8_t> codes, Law law)
{
    std::vector<std::int16_t> samples;
    if (codes.empty())
        return samples;
    const Table& table = law == Law::uLaw ? uLawTable() : aLawTable();
    samples.reserve(codes.size());
    for (std::uint8_t code : codes)
        samples.push_back(table[code]);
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
