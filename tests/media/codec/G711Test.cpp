/*
 * Holds the G.711 coder to a second calculation over its whole domain: all 65536 sample values are
 * encoded and all 256 codes decoded under both laws. The buffer functions take a payload type that
 * picks the law, 0 for µ-law and 8 for A-law here, and the single-sample encoders must give the
 * same codes. Hand-worked constants then pin the ends of the range, so a slip shared by both
 * calculations would still show.
 */
#include "media/codec/G711.h"

#include <gtest/gtest.h>

#include <vector>

namespace rz {
namespace g711_test {

// An independent oracle, written step by step from the description of the classic G.711
// conversion routines and kept apart from the production code on purpose: a linear search
// over an explicit boundary list, plain int arithmetic, no shared helpers.
namespace oracle {

// Finds the first segment whose end reaches the 13-bit magnitude, then takes four bits below its
// leading bit. For 1000, v is 125, the segment is 2 and the step bits are 15, so 0x2F ^ 0xD5 gives
// 0xFA.
int aLaw(int x)
{
    const int ends[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int mask;
    int v = x >> 3;
    if (x >= 0) {
        mask = 0xD5;
    } else {
        mask = 0x55;
        // The shift rounds down, so -1 to -8 all become -1; this maps them to magnitude 0, the
        // mirror of 0 to 7.
        v = -v - 1;
    }
    int seg = -1;
    for (int i = 0; i < 8; ++i) {
        if (ends[i] >= v) {
            seg = i;
            break;
        }
    }
    if (seg < 0)
        return 0x7F ^ mask;
    int s = (seg == 0 || seg == 1) ? 1 : seg;
    return ((seg << 4) | ((v >> s) & 0x0F)) ^ mask;
}

// The bias of 33 makes each segment start at a power of two. For 1000, v is 250 + 33 = 283, the
// segment is 3 and the step bits are 1, so 0x31 ^ 0xFF gives 0xCE.
int uLaw(int x)
{
    const int ends[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
    int mask;
    int v = x >> 2;
    if (x < 0) {
        mask = 0x7F;
        v = -v;
    } else {
        mask = 0xFF;
    }
    if (v > 8159)
        v = 8159;
    v += 33;
    int seg = -1;
    for (int i = 0; i < 8; ++i) {
        if (ends[i] >= v) {
            seg = i;
            break;
        }
    }
    if (seg < 0)
        return 0x7F ^ mask;
    return ((seg << 4) | ((v >> (seg + 1)) & 0x0F)) ^ mask;
}

int aLawDecode(int c)
{
    int a = c ^ 0x55;
    int t = (a & 0x0F) << 4;
    int seg = (a >> 4) & 7;
    if (seg == 0)
        t += 8;
    else if (seg == 1)
        t += 0x108;
    else
        t = (t + 0x108) << (seg - 1);
    return (c & 0x80) ? t : -t;
}

// Undoes the inversion, rebuilds the biased magnitude and takes the bias 0x84 off again. Code 0x00
// gives 252 << 7 = 32256, hence -32124.
int uLawDecode(int c)
{
    int u = (~c) & 0xFF;
    int t = (((u & 0x0F) << 3) + 0x84) << ((u >> 4) & 7);
    return (u & 0x80) ? (0x84 - t) : (t - 0x84);
}

} // namespace oracle

std::vector<std::int16_t> everySample()
{
    std::vector<std::int16_t> all;
    // The counter is an int because a 16-bit one could never pass 32767 and end the loop.
    for (int x = -32768; x <= 32767; ++x)
        all.push_back(static_cast<std::int16_t>(x));
    return all;
}

TEST(G711, EverySampleEncodesBitExactForBothLaws)
{
    const auto samples = everySample();
    const auto ulaw = G711::encode(samples, 0);
    const auto alaw = G711::encode(samples, 8);
    ASSERT_EQ(ulaw.size(), samples.size());
    ASSERT_EQ(alaw.size(), samples.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (ulaw[i] != oracle::uLaw(samples[i]) || alaw[i] != oracle::aLaw(samples[i])) {
            // Only the first nine mismatches are printed; the total is still checked at the end.
            if (++mismatches < 10)
                ADD_FAILURE() << "sample " << samples[i] << ": u " << int(ulaw[i]) << " vs " << oracle::uLaw(samples[i])
                              << ", A " << int(alaw[i]) << " vs " << oracle::aLaw(samples[i]);
        }
        EXPECT_EQ(G711::encodeULaw(samples[i]), ulaw[i]);
        EXPECT_EQ(G711::encodeALaw(samples[i]), alaw[i]);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(G711, EveryCodeDecodesExactlyAndReencodesToItself)
{
    std::vector<std::uint8_t> codes;
    for (int c = 0; c < 256; ++c)
        codes.push_back(static_cast<std::uint8_t>(c));
    const auto ulaw = G711::decode(codes, 0);
    const auto alaw = G711::decode(codes, 8);
    ASSERT_EQ(ulaw.size(), 256u);
    ASSERT_EQ(alaw.size(), 256u);
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(ulaw[c], oracle::uLawDecode(c)) << "µ-law code " << c;
        EXPECT_EQ(alaw[c], oracle::aLawDecode(c)) << "A-law code " << c;
        EXPECT_EQ(G711::encodeALaw(alaw[c]), c);
        // The one pair of codes for zero: 0x7F decodes to 0, which encodes as 0xFF.
        EXPECT_EQ(G711::encodeULaw(ulaw[c]), c == 0x7F ? 0xFF : c);
    }
}

TEST(G711, FixedPointsOfTheRoutine)
{
    struct Case {
        std::int16_t sample;
        std::uint8_t alaw;
        std::uint8_t ulaw;
    };
    for (const Case& c : {Case{0, 0xD5, 0xFF}, Case{-1, 0x55, 0x7E}, Case{32767, 0xAA, 0x80}, Case{-32768, 0x2A, 0x00}}) {
        EXPECT_EQ(G711::encodeALaw(c.sample), c.alaw) << c.sample;
        EXPECT_EQ(G711::encodeULaw(c.sample), c.ulaw) << c.sample;
    }
    // Code 0 becomes 0x55: segment 5, step bits 5, so (80 + 264) << 4 = 5504, negative because the
    // code's top bit is clear.
    EXPECT_EQ(G711::decode(std::vector<std::uint8_t>{0}, 8), std::vector<std::int16_t>{-5504});
    EXPECT_EQ(G711::decode(std::vector<std::uint8_t>{0xFF, 0x7F}, 0), (std::vector<std::int16_t>{0, 0}));
}

TEST(G711, PayloadTypeZeroIsMuLawAndEveryOtherTypeALaw)
{
    const std::vector<std::int16_t> samples{0, 1000, -1000};
    const auto alaw = G711::encode(samples, 8);
    EXPECT_EQ(G711::encode(samples, 9), alaw);
    EXPECT_EQ(G711::encode(samples, 101), alaw);
    EXPECT_NE(G711::encode(samples, 0), alaw);
    EXPECT_EQ(G711::decode(alaw, 9), G711::decode(alaw, 8));
    EXPECT_TRUE(G711::encode({}, 0).empty());
    EXPECT_TRUE(G711::decode({}, 8).empty());
}

} // namespace g711_test
} // namespace rz
