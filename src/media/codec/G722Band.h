#pragma once

#include "media/codec/G722Tables.h"

#include <array>
#include <cstdint>

namespace rz {

// The adaptive differential PCM state of one G.722 sub-band. Every value is a 16-bit
// quantity kept in 64 bits, so that no intermediate product can overflow before it is
// saturated the way the standard saturates it.
struct G722Band {
    std::int64_t s = 0;  // signal estimate
    std::int64_t sp = 0; // pole part of the estimate
    std::int64_t sz = 0; // zero part of the estimate
    std::array<std::int64_t, 3> r{};
    std::array<std::int64_t, 3> a{};
    std::array<std::int64_t, 3> ap{};
    std::array<std::int64_t, 3> p{};
    std::array<std::int64_t, 7> d{};
    std::array<std::int64_t, 7> b{};
    std::array<std::int64_t, 7> bp{};
    std::array<std::int64_t, 7> sg{};
    std::int64_t nb = 0;  // log scale factor
    std::int64_t det = 0; // scale factor

    G722Band() = default;
    // 32 for the low band, 8 for the high band.
    explicit G722Band(std::int64_t initialDet) : det(initialDet) {}

    // The largest log scale factor of the low and of the high band.
    static constexpr std::int64_t lowNbLimit = 18432;
    static constexpr std::int64_t highNbLimit = 22528;

    // The predictor update shared by both bands, given the quantised difference.
    void block4(std::int64_t difference);
    // The scale factor's step after a code: nb leaks by 1/128, grows by the code's weight
    // and stays within 0…nbLimit; det follows from nb (shift 8 for the low band, 10 for the
    // high band).
    void adaptScale(std::int64_t weight, std::int64_t nbLimit, int shift);

    friend bool operator==(const G722Band&, const G722Band&) = default;

    // Saturation to 16 bits. Real speech hardly ever reaches the rails, so a well-predicted
    // branch is cheaper here than clamping every value.
    static std::int64_t saturate(std::int64_t value)
    {
        if (value == static_cast<std::int16_t>(value)) [[likely]]
            return value;
        return value < 0 ? -32768 : 32767;
    }
};

// Both steps run twice per code byte in each direction; they live here so that the encoder
// and the decoder can inline them.
[[gnu::always_inline]] inline void G722Band::adaptScale(std::int64_t weight, std::int64_t nbLimit, int shift)
{
    nb = ((nb * 127) >> 7) + weight;
    if (nb < 0)
        nb = 0;
    else if (nb > nbLimit)
        nb = nbLimit;
    const std::int64_t wd1 = (nb >> 6) & 31;
    const std::int64_t wd2 = shift - (nb >> 11);
    const std::int64_t scale = G722Tables::ilb[static_cast<std::size_t>(wd1)];
    const std::int64_t wd3 = wd2 < 0 ? scale << -wd2 : scale >> wd2;
    det = wd3 << 2;
}

[[gnu::always_inline]] inline void G722Band::block4(std::int64_t dx)
{
    d[0] = dx;
    r[0] = saturate(s + dx);
    p[0] = saturate(sz + dx);

    // Pole predictor, second coefficient first. The signs are those of the 16-bit values.
    const std::int64_t sg0 = p[0] >> 15;
    const std::int64_t sg1 = p[1] >> 15;
    const std::int64_t sg2 = p[2] >> 15;
    std::int64_t wd1 = saturate(a[1] * 4);
    std::int64_t wd2 = sg0 == sg1 ? -wd1 : wd1;
    if (wd2 > 32767)
        wd2 = 32767;
    std::int64_t wd3 = (sg0 == sg2 ? 128 : -128) + (wd2 >> 7) + ((a[2] * 32512) >> 15);
    if (wd3 > 12288)
        wd3 = 12288;
    else if (wd3 < -12288)
        wd3 = -12288;
    ap[2] = wd3;

    ap[1] = saturate((sg0 == sg1 ? 192 : -192) + ((a[1] * 32640) >> 15));
    const std::int64_t limit = saturate(15360 - ap[2]);
    if (ap[1] > limit)
        ap[1] = limit;
    else if (ap[1] < -limit)
        ap[1] = -limit;

    // Zero predictor update, the shift of d and b by one place and the zero part of the
    // next estimate, fused into one pass from the oldest place down (each place reads its
    // old neighbour before that is overwritten).
    const std::int64_t step = dx == 0 ? 0 : 128;
    sg[0] = dx >> 15;
    std::int64_t zeros = 0;
    for (std::size_t i = 6; i > 0; --i) {
        sg[i] = d[i] >> 15;
        bp[i] = saturate((sg[i] == sg[0] ? step : -step) + ((b[i] * 32640) >> 15));
        b[i] = bp[i];
        d[i] = d[i - 1];
        zeros += (b[i] * saturate(d[i] + d[i])) >> 15;
    }
    sz = saturate(zeros);

    for (std::size_t i = 2; i > 0; --i) {
        r[i] = r[i - 1];
        p[i] = p[i - 1];
        a[i] = ap[i];
    }
    sp = saturate(((a[1] * saturate(r[1] + r[1])) >> 15) + ((a[2] * saturate(r[2] + r[2])) >> 15));
    s = saturate(sp + sz);
}

} // namespace rz
