/*
 * Turns each code byte into two output samples. The low six bits and the high two bits are
 * dequantised against the predictor and scale held in the two G722Band members, and the receive
 * filter then joins the bands. That state carries over between calls, so the codes of a stream
 * must arrive in order.
 */
#include "media/codec/G722Decoder.h"

#include "media/codec/G722Tables.h"

namespace rz {

namespace {

std::int64_t limit14(std::int64_t value)
{
    return value > 16383 ? 16383 : (value < -16384 ? -16384 : value);
}

} // namespace

std::vector<std::int16_t> G722Decoder::decode(std::span<const std::uint8_t> codes)
{
    using namespace G722Tables;

    std::vector<std::int16_t> samples(codes.size() * 2);
    std::int16_t* out = samples.data();
    for (std::uint8_t code : codes) {
        // Low band.
        const std::size_t ilow = code & 63;
        // The band adapts on the top four of the six bits, as in the encoder, so both sides stay
        // in step: ilow 61 gives ilow4 15.
        const std::size_t ilow4 = ilow >> 2;
        const std::int64_t rlow = limit14(low.s + ((low.det * qm6[ilow]) >> 15));
        const std::int64_t dlow = (low.det * qm4[ilow4]) >> 15;
        low.adaptScale(wl[static_cast<std::size_t>(rl42[ilow4])], G722Band::lowNbLimit, 8);
        low.block4(dlow);

        // High band.
        const std::size_t ihigh = code >> 6;
        const std::int64_t dhigh = (high.det * qm2[ihigh]) >> 15;
        const std::int64_t rhigh = limit14(dhigh + high.s);
        high.adaptScale(wh[static_cast<std::size_t>(rh2[ihigh])], G722Band::highNbLimit, 10);
        high.block4(dhigh);

        // Receive QMF.
        for (std::size_t i = 0; i < 22; ++i)
            x[i] = x[i + 2];
        // With both terms in -16384…16383, the sum spans -32768…32766 and the difference
        // -32767…32767, so neither cast loses bits.
        x[22] = static_cast<std::int16_t>(rlow + rhigh);
        x[23] = static_cast<std::int16_t>(rlow - rhigh);
        std::int32_t xout1 = 0;
        std::int32_t xout2 = 0;
        for (std::size_t i = 0; i < 24; ++i) {
            xout2 += std::int32_t(x[i]) * qmfAtEven[i];
            xout1 += std::int32_t(x[i]) * qmfAtOdd[i];
        }
        *out++ = static_cast<std::int16_t>(G722Band::saturate(xout1 >> 11));
        *out++ = static_cast<std::int16_t>(G722Band::saturate(xout2 >> 11));
    }
    return samples;
}

} // namespace rz
