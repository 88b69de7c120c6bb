/*
 * Runs synthetic tones through two streaming rate converters and judges the output by its length,
 * its level and its sample values. Both carry state from one process call to the next, so a
 * comparison of block sizes needs a new converter for each run. The simple Resampler is held to
 * the calculated gain of its own filters, the SampleRateConverter to near unity gain for tones the
 * target rate can carry and near silence for the others.
 */
#include "media/audio/AudioSignals.h"
#include "media/resample/Resampler.h"
#include "media/resample/SampleRateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace rz {
namespace sample_rate_converter_test {

using test::rms;
using test::tone;

// Feeds the signal in order and joins the results; the last block may be shorter. The block size
// must not be zero, or the loop would never advance.
template <typename Converter>
std::vector<float> inBlocks(Converter& converter, std::span<const float> signal, std::size_t block)
{
    std::vector<float> out;
    for (std::size_t at = 0; at < signal.size(); at += block) {
        auto part = converter.process(signal.subspan(at, std::min(block, signal.size() - at)));
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

TEST(Resampler, FilterCoefficientFollowsTheTargetRate)
{
    // A smaller alpha smooths more: going down to 8000 Hz needs a lower cutoff than going down to
    // 16000 Hz, hence 0.3080 against 0.4782 from the same source rate.
    EXPECT_NEAR(Resampler(48000, 8000).alpha, 0.3080, 1e-4);
    EXPECT_NEAR(Resampler(48000, 16000).alpha, 0.4782, 1e-4);
    EXPECT_NEAR(Resampler(44100, 8000).alpha, 0.3263, 1e-4);
}

TEST(Resampler, BlocksGiveTheirShareAndJoinWithoutSeams)
{
    const auto signal = tone(440, 48000, 0.5, 0.5f);
    Resampler byBlock(48000, 8000);
    // Six input samples make one output sample, so each block of 480 must give exactly 80, the
    // first one included.
    for (std::size_t at = 0; at < 4800; at += 480)
        EXPECT_EQ(byBlock.process(std::span(signal).subspan(at, 480)).size(), 80u);

    Resampler a(48000, 8000);
    Resampler b(48000, 8000);
    Resampler c(48000, 8000);
    const auto whole = inBlocks(a, signal, 480);
    EXPECT_EQ(whole, inBlocks(b, signal, 960));
    // 131 is not a multiple of 6 (21 steps and 5 samples over), so the read position has to carry
    // across the block ends.
    EXPECT_EQ(whole, inBlocks(c, signal, 131));
    EXPECT_EQ(whole.size(), signal.size() / 6);

    // A ratio that is not whole carries a fractional position between blocks.
    Resampler d(44100, 8000);
    // The step here is 44100 / 8000 = 5.5125 input samples.
    Resampler e(44100, 8000);
    const auto cd = tone(440, 44100, 0.5, 0.5f);
    const auto x = inBlocks(d, cd, 441);
    const auto y = inBlocks(e, cd, 1000);
    // Rounding of the carried position may move the very last read across the block end.
    ASSERT_LE(std::max(x.size(), y.size()) - std::min(x.size(), y.size()), 1u);
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        ASSERT_NEAR(x[i], y[i], 1e-5);
    EXPECT_NEAR(static_cast<double>(x.size()), 0.5 * 8000, 2);
}

// Gain of the two cascaded one-pole low-pass filters at frequency f.
double lowPassMagnitude(double f, double rate, double alpha)
{
    // This is the one-sample delay on the unit circle, so each pole's gain is alpha / (1 - (1 -
    // alpha) * z), which is 1 at 0 Hz.
    const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * f / rate);
    const double one = std::abs(alpha / (1.0 - (1.0 - alpha) * z));
    return one * one;
}

TEST(Resampler, ToneResponseIsThatOfItsFilters)
{
    for (double f : {300.0, 1000.0, 3000.0, 6000.0}) {
        SCOPED_TRACE(f);
        Resampler r(48000, 8000);
        const auto in = tone(f, 48000, 1.0, 0.5f);
        const auto out = inBlocks(r, in, 480);
        // A whole step of six samples reads input samples as they are: the output is the
        // filtered tone (6 kHz folded to 2 kHz) at the filters' gain.
        const double measured = rms(std::span(out).subspan(out.size() / 2)) / rms(in);
        EXPECT_NEAR(measured, lowPassMagnitude(f, 48000, r.alpha), 0.005);
    }
}

TEST(Resampler, EqualOrUnusableRatesPassSamplesThrough)
{
    const std::vector<float> block = {0.1f, -0.2f, 0.3f};
    // Rates half a hertz apart count as equal, and a zero or NaN rate must not reach the step
    // calculation.
    for (auto [in, out] : {std::pair{8000.0, 8000.0}, {8000.0, 8000.5}, {0.0, 8000.0}, {48000.0, 0.0}, {NAN, 8000.0}}) {
        Resampler r(in, out);
        EXPECT_EQ(r.process(block), block) << in << " → " << out;
    }
}

TEST(SampleRateConverter, NamesAndPassThrough)
{
    struct Case {
        double in;
        double out;
        const char* name;
    };
    // A rate of 0 selects the simple fallback, and 8000.4 Hz is close enough to 8000 to need no
    // conversion.
    for (Case c : {Case{16000, 16000, "keine (bereits 16 kHz)"}, Case{8000, 8000, "keine (bereits 8 kHz)"},
                   Case{8000.4, 8000, "keine (bereits 8 kHz)"}, Case{48000, 8000, "FFmpeg-Resampler (höchste Qualität)"},
                   Case{44100, 16000, "FFmpeg-Resampler (höchste Qualität)"}, Case{0, 8000, "einfach (Rückfall)"}}) {
        SampleRateConverter converter(c.in, c.out);
        EXPECT_EQ(converter.name(), c.name) << c.in << " → " << c.out;
    }
    const std::vector<float> block = {0.5f, -0.25f, 0.125f};
    SampleRateConverter same(16000, 16000);
    EXPECT_EQ(same.process(block), block);
    SampleRateConverter down(48000, 8000);
    EXPECT_TRUE(down.process({}).empty());
}

TEST(SampleRateConverter, PassesSpeechAndRemovesWhatCannotBeCarried)
{
    struct Case {
        double in;
        double out;
        double frequency;
        double gain; // expected output level relative to the input
        double tolerance;
    };
    // Tones above half the target rate must vanish: 6000 Hz exceeds the 4000 Hz limit of 8000 Hz
    // output, and 9500 Hz the 8000 Hz limit of 16000 Hz output.
    const std::vector<Case> cases = {
        {48000, 8000, 300, 1.0, 0.02},   {48000, 8000, 1000, 1.0, 0.02}, {48000, 8000, 3400, 1.0, 0.03},
        {48000, 8000, 6000, 0.0, 0.003}, {44100, 16000, 7000, 1.0, 0.03}, {44100, 16000, 9500, 0.0, 0.003},
        {16000, 8000, 1000, 1.0, 0.02},  {8000, 16000, 1000, 1.0, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.in << " → " << c.out);
        SampleRateConverter converter(c.in, c.out);
        // Stops here if the fallback is in use, whose gentler filters would be measured against
        // the wrong limits.
        ASSERT_TRUE(converter.hasPlatformConverter());
        const auto in = tone(c.frequency, c.in, 1.0, 0.5f);
        // Blocks of 10 ms: 480 samples at 48000 Hz, 441 at 44100 Hz.
        const auto out = inBlocks(converter, in, static_cast<std::size_t>(c.in / 100));
        // One second in, one second out but for a few milliseconds still in the filter.
        EXPECT_LE(out.size(), static_cast<std::size_t>(c.out));
        EXPECT_GE(out.size(), static_cast<std::size_t>(c.out * 0.99));
        // Only the middle half is measured, samples 2000 to 5999 of a full 8000, to keep the
        // filter's start and end out of the level.
        const double measured = rms(std::span(out).subspan(out.size() / 4, out.size() / 2)) / rms(in);
        EXPECT_NEAR(measured, c.gain, c.tolerance);
    }
}

TEST(SampleRateConverter, BlockSplitDoesNotChangeTheOutput)
{
    const auto signal = tone(700, 48000, 0.5, 0.5f);
    SampleRateConverter a(48000, 8000);
    SampleRateConverter b(48000, 8000);
    SampleRateConverter c(48000, 8000);
    const auto x = inBlocks(a, signal, 480);
    const auto y = inBlocks(b, signal, 960);
    const auto z = inBlocks(c, signal, 113);
    const std::size_t common = std::min({x.size(), y.size(), z.size()});
    // Half a second gives at most about 4000 samples; the floor keeps the comparison below from
    // passing on a nearly empty output.
    ASSERT_GT(common, 3950u);
    for (std::size_t i = 0; i < common; ++i) {
        ASSERT_NEAR(x[i], y[i], 1e-6) << i;
        ASSERT_NEAR(x[i], z[i], 1e-6) << i;
    }
}

TEST(SampleRateConverter, BadSamplesDoNotPoisonTheStream)
{
    for (bool platform : {true, false}) {
        // The source rate picks the path: 48000 Hz takes the FFmpeg resampler, 0 the fallback.
        SampleRateConverter converter(platform ? 48000 : 0, 8000);
        std::vector<float> block(480, 0.1f);
        block[7] = std::nanf("");
        block[8] = -INFINITY;
        // Repeated blocks show whether a bad sample stays in the filter state and spoils later
        // output.
        for (int i = 0; i < 5; ++i)
            for (float v : converter.process(block))
                ASSERT_TRUE(std::isfinite(v));
    }
}

} // namespace sample_rate_converter_test
} // namespace rz
