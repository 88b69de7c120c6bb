#include "media/codec/G722Encoder.h"

#include "media/codec/G722Tables.h"

namespace rz {

namespace {

// Magnitude as the quantisers see it: one's complement for negative differences.
std::int64_t magnitude(std::int64_t difference)
{
    return difference >= 0 ? difference : -(difference + 1);
}

} // namespace

std::vector<std::uint8_t> G722Encoder::encode(std::span<const std::int16_t> samples)
{
    std::vector<std::uint8_t> codes(samples.size() / 2);
    for (std::size_t j = 0; j < codes.size(); ++j)
        codes[j] = encodePair(samples[2 * j], samples[2 * j + 1]);
    return codes;
}

std::uint8_t G722Encoder::encodePair(std::int16_t first, std::int16_t second)
{
    using namespace G722Tables;

    for (std::size_t i = 0; i < 22; ++i)
        x[i] = x[i + 2];
    x[22] = first;
    x[23] = second;
    // Sums of 16-bit products over 24 places stay far inside 32 bits.
    std::int32_t sumodd = 0;
    std::int32_t sumeven = 0;
    for (std::size_t i = 0; i < 24; ++i) {
        sumodd += std::int32_t(x[i]) * qmfAtEven[i];
        sumeven += std::int32_t(x[i]) * qmfAtOdd[i];
    }
    const std::int64_t xlow = (sumeven + sumodd) >> 14;
    const std::int64_t xhigh = (sumeven - sumodd) >> 14;

    // Low band.
    const std::int64_t el = G722Band::saturate(xlow - low.s);
    const std::int64_t wdl = magnitude(el);
    // The first of the decision levels 1…29 above the magnitude, or 30. The levels grow with
    // their index, so counting those not above the magnitude by halving steps finds the same
    // place as walking up the table, without a hard-to-predict loop.
    std::size_t passed = 0;
    for (std::size_t step = 16; step > 0; step /= 2) {
        if (passed + step <= 29 && wdl >= ((q6[passed + step] * low.det) >> 12))
            passed += step;
    }
    const std::size_t level = passed + 1;
    const std::int64_t ilow = el < 0 ? iln[level] : ilp[level];
    const auto ilow4 = static_cast<std::size_t>(ilow >> 2);
    const std::int64_t dlow = (low.det * qm4[ilow4]) >> 15;
    low.adaptScale(wl[static_cast<std::size_t>(rl42[ilow4])], G722Band::lowNbLimit, 8);
    low.block4(dlow);

    // High band.
    const std::int64_t eh = G722Band::saturate(xhigh - high.s);
    const std::size_t mih = magnitude(eh) >= ((564 * high.det) >> 12) ? 2 : 1;
    const std::int64_t ihigh = eh < 0 ? ihn[mih] : ihp[mih];
    const std::int64_t dhigh = (high.det * qm2[static_cast<std::size_t>(ihigh)]) >> 15;
    high.adaptScale(wh[static_cast<std::size_t>(rh2[static_cast<std::size_t>(ihigh)])], G722Band::highNbLimit, 10);
    high.block4(dhigh);

    return static_cast<std::uint8_t>((ihigh << 6) | ilow);
}

} // namespace rz
