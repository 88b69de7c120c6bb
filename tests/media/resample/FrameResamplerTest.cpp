// Rate changes of whole frames: hold music and announcements into G.722 calls, wideband calls
// into voice messages. Images and aliases are measured with tones and an FFT.
#include "media/audio/AudioSignals.h"
#include "media/audio/Spectrum.h"
#include "media/resample/FrameResampler.h"

#include <gtest/gtest.h>

namespace rz {
namespace frame_resampler_test {

using test::Spectrum;

// One second of a tone, 20 ms at a time, through a resampler; the 16-bit frames it gives.
std::vector<std::int16_t> throughFrames(FrameResampler& resampler, double frequency, int rate, float amplitude)
{
    const auto signal = test::pcmTone(frequency, rate, 1.0, amplitude);
    const std::size_t frame = AudioFrame::samplesPerFrame(rate);
    std::vector<std::int16_t> out;
    for (std::size_t at = 0; at + frame <= signal.size(); at += frame) {
        const AudioFrame converted = resampler.convert({rate, {signal.begin() + std::ptrdiff_t(at), signal.begin() + std::ptrdiff_t(at + frame)}});
        EXPECT_EQ(converted.sampleRate, resampler.outputRate());
        EXPECT_EQ(converted.size(), AudioFrame::samplesPerFrame(resampler.outputRate())) << "a whole frame for each frame";
        out.insert(out.end(), converted.begin(), converted.end());
    }
    return out;
}

TEST(FrameResampler, CarriesTheBandAndLeavesImagesAndAliasesAtLeast60dBDown)
{
    struct Case {
        int in;
        int out;
        double frequency;
        // Where the rate change would leave a false tone: the image of an upsampled tone, or
        // where a tone the lower rate cannot carry would fold to; 0 for none.
        double falseTone;
        bool carried;
    };
    const Case cases[] = {
        // Hold music and announcements into a G.722 call.
        {8000, 16000, 300, 7700, true},
        {8000, 16000, 1000, 7000, true},
        {8000, 16000, 3000, 5000, true},
        {8000, 16000, 3400, 4600, true},
        // A wideband call into a voice message.
        {16000, 8000, 1000, 0, true},
        {16000, 8000, 3400, 0, true},
        {16000, 8000, 4600, 3400, false},
        {16000, 8000, 6000, 2000, false},
        {16000, 8000, 7000, 1000, false},
        // Microphones at their own rates into a call.
        {48000, 8000, 6000, 2000, false},
        {44100, 16000, 9500, 6500, false},
    };
    constexpr float amplitude = 0.5f;
    const double input = test::decibels(amplitude);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, " << c.in << " → " << c.out);
        FrameResampler resampler(c.in, c.out);
        const auto out = throughFrames(resampler, c.frequency, c.in, amplitude);
        const Spectrum spectrum(std::span<const std::int16_t>(out), c.out, 32768);
        if (c.carried) {
            EXPECT_NEAR(spectrum.level(c.frequency), input, 0.5);
        }
        if (c.falseTone > 0) {
            EXPECT_LE(spectrum.level(c.falseTone), input - 60);
        }
    }
}

TEST(FrameResampler, ASteadySignalComesOutSteadyFromItsFirstSample)
{
    // The filter's delay is filled with the signal's start, not with silence.
    for (auto [in, out] : {std::pair{16000, 8000}, std::pair{8000, 16000}}) {
        FrameResampler resampler(in, out);
        for (int i = 0; i < 3; ++i) {
            const AudioFrame converted = resampler.convert({in, std::vector<std::int16_t>(AudioFrame::samplesPerFrame(in), 1000)});
            EXPECT_EQ(converted, (AudioFrame{out, std::vector<std::int16_t>(AudioFrame::samplesPerFrame(out), 1000)})) << in << " → " << out;
        }
    }
}

TEST(FrameResampler, AFrameAtAnotherRateGivesSilenceOfItsLength)
{
    FrameResampler resampler(8000, 16000);
    EXPECT_EQ(resampler.convert({16000, std::vector<std::int16_t>(320, 500)}), AudioFrame::silence(16000));
    EXPECT_EQ(resampler.convert({}), (AudioFrame{16000, {}}));
}

} // namespace frame_resampler_test
} // namespace rz
