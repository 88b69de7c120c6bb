#pragma once

#include "media/codec/G722Tables.h"

#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rz {

// The adaptive differential PCM state of one G.722 sub-band. Every value is a 16-bit
// quantity; the scalar ones are kept in 64 bits, so that no intermediate product can
// overflow before it is saturated the way the standard saturates it.
struct G722Band {
    std::int64_t s = 0;  // signal estimate
    std::int64_t sp = 0; // pole part of the estimate
    std::int64_t sz = 0; // zero part of the estimate
    std::array<std::int64_t, 3> r{};
    std::array<std::int64_t, 3> a{};
    std::array<std::int64_t, 3> ap{};
    std::array<std::int64_t, 3> p{};
    // The zero predictor's six taps: quantised differences d[0…6] (d[0] is the newest, also
    // held in d[1] after an update) and coefficients b[1…6]. Kept as eight 16-bit places
    // (b[0] and the eighth places stay 0), so that all six taps are updated in one go.
    alignas(16) std::array<std::int16_t, 8> d{};
    alignas(16) std::array<std::int16_t, 8> b{};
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
    // The zero predictor's part of it: adapts b, shifts the difference into d and returns
    // the zero part of the next estimate before saturation. With SSE2 all six taps at once;
    // updateZerosOneByOne is the same step tap by tap, for other processors.
    std::int64_t updateZeros(std::int64_t difference);
    std::int64_t updateZerosOneByOne(std::int64_t difference);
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

[[gnu::always_inline]] inline std::int64_t G722Band::updateZeros(std::int64_t dx)
{
    // Each tap: b[i] leaks by 1/256 and moves by 128 toward agreement of the signs of its
    // difference and the new one (none when the new one is 0), saturated; then the
    // differences move one place on, and the zero part is the sum of b[i]·2d[i], each
    // product cut by 15 bits on its own.
#if defined(__SSE2__)
    const __m128i oldDifferences = _mm_load_si128(reinterpret_cast<const __m128i*>(d.data()));
    const __m128i coefficients = _mm_load_si128(reinterpret_cast<const __m128i*>(b.data()));
    const __m128i taps = _mm_setr_epi16(0, -1, -1, -1, -1, -1, -1, 0);
    const __m128i newest = _mm_set1_epi16(static_cast<std::int16_t>(dx));
    // All ones where a tap's difference and the new one differ in sign.
    const __m128i differing = _mm_srai_epi16(_mm_xor_si128(oldDifferences, newest), 15);
    const __m128i step = _mm_set1_epi16(dx == 0 ? 0 : 128);
    const __m128i signedStep = _mm_sub_epi16(_mm_xor_si128(step, differing), differing);
    // (b · 32640) >> 15 from the high and low halves of the 32-bit products; it always fits
    // 16 bits, and the saturating add is the standard's saturation.
    const __m128i leak = _mm_set1_epi16(32640);
    const __m128i leaked = _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epi16(coefficients, leak), 1),
                                        _mm_srli_epi16(_mm_mullo_epi16(coefficients, leak), 15));
    const __m128i updated = _mm_and_si128(_mm_adds_epi16(leaked, signedStep), taps);
    // The new difference goes to d[0] and d[1], every other one place on; the eighth place
    // stays 0.
    const __m128i withNewest = _mm_insert_epi16(oldDifferences, static_cast<int>(dx), 0);
    const __m128i movedOn = _mm_and_si128(_mm_slli_si128(withNewest, 2), _mm_setr_epi16(-1, -1, -1, -1, -1, -1, -1, 0));
    const __m128i shifted = _mm_insert_epi16(movedOn, static_cast<int>(dx), 0);
    // Whole 32-bit products of b[i] and 2d[i] (saturated), each shifted on its own.
    const __m128i doubled = _mm_adds_epi16(shifted, shifted);
    const __m128i low = _mm_mullo_epi16(updated, doubled);
    const __m128i high = _mm_mulhi_epi16(updated, doubled);
    __m128i sum = _mm_add_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(low, high), 15), _mm_srai_epi32(_mm_unpackhi_epi16(low, high), 15));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    _mm_store_si128(reinterpret_cast<__m128i*>(b.data()), updated);
    _mm_store_si128(reinterpret_cast<__m128i*>(d.data()), shifted);
    return _mm_cvtsi128_si32(sum);
#else
    return updateZerosOneByOne(dx);
#endif
}

inline std::int64_t G722Band::updateZerosOneByOne(std::int64_t dx)
{
    const std::int64_t step = dx == 0 ? 0 : 128;
    const std::int64_t newestSign = dx >> 15;
    d[0] = static_cast<std::int16_t>(dx);
    std::int64_t zeros = 0;
    for (std::size_t i = 6; i > 0; --i) {
        const std::int64_t sign = std::int64_t(d[i]) >> 15;
        b[i] = static_cast<std::int16_t>(saturate((sign == newestSign ? step : -step) + ((std::int64_t(b[i]) * 32640) >> 15)));
        d[i] = d[i - 1];
        zeros += (std::int64_t(b[i]) * saturate(std::int64_t(d[i]) * 2)) >> 15;
    }
    return zeros;
}

[[gnu::always_inline]] inline void G722Band::block4(std::int64_t dx)
{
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

    sz = saturate(updateZeros(dx));

    for (std::size_t i = 2; i > 0; --i) {
        r[i] = r[i - 1];
        p[i] = p[i - 1];
        a[i] = ap[i];
    }
    sp = saturate(((a[1] * saturate(r[1] + r[1])) >> 15) + ((a[2] * saturate(r[2] + r[2])) >> 15));
    s = saturate(sp + sz);
}

} // namespace rz
