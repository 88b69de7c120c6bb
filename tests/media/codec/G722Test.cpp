/*
 * Compares the G.722 encoder and decoder with SpanDSP as the reference, on synthetic signals and
 * on code streams no encoder need have produced. Signals are built from fixed seeds, cut into 20
 * ms frames and passed through both implementations, and the helpers return an empty string when
 * the results agree. Coder state runs on from frame to frame, so each signal needs a new coder on
 * both sides. Further tests look inside the coders: encoder and decoder must end in equal band
 * states, and the two forms of the zero predictor update must stay equal step by step.
 */
#include "media/codec/G722Decoder.h"
#include "media/codec/G722Encoder.h"

#include <gtest/gtest.h>

extern "C" {
#include <spandsp.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace rz {
namespace g722_test {

using Samples = std::vector<std::int16_t>;
using Codes = std::vector<std::uint8_t>;

constexpr double rate = 16000.0;

// Clamps before converting, because a value such as 40000 does not fit in 16 bits; with the clamp
// it becomes 32767. The loud speech and the noise signal rely on this.
std::int16_t clip(double v)
{
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
}

// A small deterministic generator so that every run sees the same "random" signals.
struct Noise {
    std::uint32_t state;
    double next() // uniform in [-1, 1)
    {
        // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on
        // every platform.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^23 give 0 up to just under 2, and subtracting 1 centres
        // that on zero.
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// Speech-like: a glottal pulse train with a gliding pitch through three formant resonators,
// syllable envelopes and noisy fricative stretches between them.
Samples speechLike(double seconds, double level)
{
    Noise noise{12345};
    const std::size_t n = static_cast<std::size_t>(seconds * rate);
    Samples out(n);
    // A two-pole filter that remembers its last two outputs. Its centre frequency may change
    // between samples without clearing that memory, which lets the formants glide.
    struct Resonator {
        double f, bw, y1 = 0, y2 = 0;
        double run(double x)
        {
            // The bandwidth sets the pole radius: 90 Hz gives about 0.98. It stays below 1 for any
            // positive bandwidth, so the ringing dies away.
            const double r = std::exp(-std::numbers::pi * bw / rate);
            const double c1 = 2 * r * std::cos(2 * std::numbers::pi * f / rate);
            const double c2 = -r * r;
            const double y = (1 - r) * x + c1 * y1 + c2 * y2;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
    Resonator f1{700, 90}, f2{1200, 110}, f3{2600, 160};
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Position within a syllable of 0.35 s, from 0 to just under 1; the first 70 percent is
        // voiced, the rest noise.
        const double syllable = std::fmod(t, 0.35) / 0.35;
        const bool voiced = syllable < 0.7;
        const double pitch = 110 + 60 * std::sin(2 * std::numbers::pi * 0.7 * t);
        f1.f = 500 + 300 * std::sin(2 * std::numbers::pi * 1.3 * t);
        f2.f = 1400 + 700 * std::sin(2 * std::numbers::pi * 0.9 * t);
        // Counts pitch periods. At 110 Hz it grows by 0.006875 per sample, which gives a pulse
        // about every 145 samples.
        phase += pitch / rate;
        double excitation = 0;
        if (phase >= 1) {
            // Keeps the fraction instead of resetting to zero, so that rounding to whole samples
            // does not build up into a wrong pitch.
            phase -= 1;
            excitation = 1;
        }
        double v;
        // The resonators run only in voiced stretches; their memory is held through the noise and
        // picked up again in the next syllable.
        if (voiced) {
            const double envelope = std::sin(std::numbers::pi * syllable / 0.7);
            v = envelope * (f1.run(excitation) * 9 + f2.run(excitation) * 5 + f3.run(excitation) * 2) + 0.01 * noise.next();
        } else {
            v = 0.25 * noise.next() * std::sin(std::numbers::pi * (syllable - 0.7) / 0.3);
        }
        out[i] = clip(level * v);
    }
    return out;
}

// Adds up the phase sample by sample, so the waveform stays continuous while the frequency moves.
// The end frequencies used here stay below 8000 Hz, half the sampling rate.
Samples sweep(double seconds, double from, double to, double amplitude)
{
    const std::size_t n = static_cast<std::size_t>(seconds * rate);
    Samples out(n);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double f = from + (to - from) * static_cast<double>(i) / static_cast<double>(n);
        phase += 2 * std::numbers::pi * f / rate;
        out[i] = clip(amplitude * std::sin(phase));
    }
    return out;
}

// Calls the function once per index in rising order, which a generator with its own state, such as
// the white noise, depends on.
Samples generated(std::size_t n, const std::function<std::int16_t(std::size_t)>& f)
{
    Samples out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = f(i);
    return out;
}

// The name labels failures, and the decoder test also uses it to pick out normal speech, so
// renaming that signal would leave its wrap check with nothing to count.
struct Signal {
    std::string name;
    Samples samples;
};

// Seeds its noise anew on each call, so every test gets identical signals. Each length is a
// multiple of 320 samples, so the frame loops below leave no tail uncoded.
std::vector<Signal> testSignals()
{
    Noise noise{777};
    std::vector<Signal> signals;
    signals.push_back({"speech, normal level", speechLike(4, 2000)});
    signals.push_back({"speech, loud and clipping", speechLike(2, 30000)});
    signals.push_back({"speech, quiet", speechLike(2, 60)});
    signals.push_back({"sweep 20 Hz to 7990 Hz at -6 dBFS", sweep(3, 20, 7990, 16384)});
    signals.push_back({"sweep 7990 Hz to 20 Hz at full scale", sweep(3, 7990, 20, 32767)});
    signals.push_back({"square 400 Hz at full scale", generated(16000, [](std::size_t i) {
                           return std::int16_t(i % 40 < 20 ? 32767 : -32768);
                       })});
    signals.push_back({"alternating extremes", generated(8000, [](std::size_t i) { return std::int16_t(i % 2 ? 32767 : -32768); })});
    signals.push_back({"extremes in pairs", generated(8000, [](std::size_t i) { return std::int16_t(i % 4 < 2 ? -32768 : 32767); })});
    signals.push_back({"full-scale white noise", generated(32000, [&](std::size_t) { return clip(32768 * noise.next()); })});
    // Each level lasts 1600 samples, 100 ms: silence, the positive extreme, then the negative one,
    // and round again.
    signals.push_back({"steps between silence and full scale", generated(24000, [](std::size_t i) {
                           return std::int16_t((i / 1600) % 3 == 0 ? 0 : ((i / 1600) % 3 == 1 ? 32767 : -32768));
                       })});
    signals.push_back({"silence", Samples(3200, 0)});
    return signals;
}

// Both codecs work frame by frame, 20 ms at a time, as a call would use them.
constexpr std::size_t frame = 320;

// Takes the encoder by reference so that the caller can inspect its state afterwards. A last piece
// shorter than a frame is left out, just as in the reference helper, which keeps the lengths
// comparable.
Codes encodeOurs(const Samples& in, G722Encoder& encoder)
{
    Codes out;
    for (std::size_t i = 0; i + frame <= in.size(); i += frame) {
        auto codes = encoder.encode(std::span(in).subspan(i, frame));
        out.insert(out.end(), codes.begin(), codes.end());
    }
    return out;
}

Codes encodeSpanDSP(const Samples& in)
{
    // With a null state the library allocates one, which must be released below. At 64000 bit/s
    // each pair of 16 kHz samples gives one byte, so a frame fills 160 bytes of the buffer.
    g722_encode_state_t* state = g722_encode_init(nullptr, 64000, 0);
    Codes out;
    std::uint8_t buffer[frame];
    for (std::size_t i = 0; i + frame <= in.size(); i += frame) {
        int n = g722_encode(state, buffer, in.data() + i, static_cast<int>(frame));
        out.insert(out.end(), buffer, buffer + n);
    }
    g722_encode_free(state);
    return out;
}

Samples decodeOurs(const Codes& in, G722Decoder& decoder)
{
    Samples out;
    // Steps by half a frame because each code byte yields two samples: 160 codes give 320 samples.
    for (std::size_t i = 0; i + frame / 2 <= in.size(); i += frame / 2) {
        auto samples = decoder.decode(std::span(in).subspan(i, frame / 2));
        out.insert(out.end(), samples.begin(), samples.end());
    }
    return out;
}

Samples decodeSpanDSP(const Codes& in)
{
    g722_decode_state_t* state = g722_decode_init(nullptr, 64000, 0);
    Samples out;
    std::int16_t buffer[frame];
    for (std::size_t i = 0; i + frame / 2 <= in.size(); i += frame / 2) {
        int n = g722_decode(state, buffer, in.data() + i, static_cast<int>(frame / 2));
        out.insert(out.end(), buffer, buffer + n);
    }
    g722_decode_free(state);
    return out;
}

// Describes the first mismatch and counts them all, so a failure shows whether one value slipped
// or the coders parted for good. Lengths are compared first, which keeps the indexing in range.
template <typename T>
std::string firstDifference(const std::vector<T>& ours, const std::vector<T>& theirs)
{
    if (ours.size() != theirs.size())
        return "length " + std::to_string(ours.size()) + " vs " + std::to_string(theirs.size());
    std::size_t count = 0;
    std::string first;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (ours[i] != theirs[i]) {
            if (count++ == 0)
                first = "at " + std::to_string(i) + ": " + std::to_string(ours[i]) + " vs " + std::to_string(theirs[i]);
        }
    }
    return count == 0 ? "" : std::to_string(count) + " differences, first " + first;
}

TEST(G722, EncoderMatchesReferenceBitForBit)
{
    for (const Signal& signal : testSignals()) {
        G722Encoder encoder;
        EXPECT_EQ(firstDifference(encodeOurs(signal.samples, encoder), encodeSpanDSP(signal.samples)), "") << signal.name;
    }
}

// The reference lets the receive filter's output wrap around when it leaves the 16-bit range
// (by one or even two turns, the filter sum can reach about ±100,000); ours saturates it. So
// a sample may differ only where ours sits at a rail; everything else must be equal, which
// also shows that the decoder states never part.
std::string decoderDifference(const Samples& ours, const Samples& reference, std::size_t& wrapped)
{
    if (ours.size() != reference.size())
        return "length " + std::to_string(ours.size()) + " vs " + std::to_string(reference.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (ours[i] == reference[i])
            continue;
        // Suppose the filter sum is 40000: ours holds 32767 while the reference wraps to -25536.
        // That is accepted and counted; a difference with our sample inside the range is a real
        // one.
        if (ours[i] != 32767 && ours[i] != -32768)
            return "at " + std::to_string(i) + ": " + std::to_string(ours[i]) + " vs " + std::to_string(reference[i]);
        // Adds to the caller's count without clearing it, so the caller must start from zero for
        // each stream.
        ++wrapped;
    }
    return "";
}

TEST(G722, DecoderMatchesReferenceBitForBitExceptWhereTheReferenceWraps)
{
    std::vector<std::pair<std::string, Codes>> streams;
    for (const Signal& signal : testSignals())
        streams.emplace_back(signal.name, encodeSpanDSP(signal.samples));
    // Arbitrary code bytes, as a broken or hostile peer might send them, and the codes that
    // drive the predictors hardest.
    Noise noise{99};
    Codes random(16000);
    // Maps [-1, 1) onto 0 to just under 256, so the cast covers the full byte range without
    // overflow.
    for (auto& c : random)
        c = static_cast<std::uint8_t>(128 * (noise.next() + 1));
    streams.emplace_back("random codes", random);
    streams.emplace_back("largest low-band code", Codes(8000, 0x04));
    Codes alternating(8000);
    for (std::size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = i % 2 ? 0x04 : 0xA0;
    streams.emplace_back("alternating largest codes", alternating);

    std::size_t wrappedInNormalSpeech = 0;
    for (const auto& [name, codes] : streams) {
        G722Decoder decoder;
        std::size_t wrapped = 0;
        EXPECT_EQ(decoderDifference(decodeOurs(codes, decoder), decodeSpanDSP(codes), wrapped), "") << name;
        if (name == "speech, normal level")
            wrappedInNormalSpeech = wrapped;
    }
    EXPECT_EQ(wrappedInNormalSpeech, 0u) << "at normal levels both decoders must agree on every sample";
}

// The decoder has only the codes to adapt from, so its predictors can follow the encoder's only if
// both update identically. The decoded samples are ignored here; what counts is the state left in
// each band after the whole signal.
TEST(G722, EncoderAndDecoderBandStatesAgreeOnTheSameCodes)
{
    for (const Signal& signal : testSignals()) {
        G722Encoder encoder;
        G722Decoder decoder;
        const Codes codes = encodeOurs(signal.samples, encoder);
        decodeOurs(codes, decoder);
        EXPECT_EQ(encoder.low, decoder.low) << signal.name;
        EXPECT_EQ(encoder.high, decoder.high) << signal.name;
    }
}

TEST(G722, SilenceRoundTripsToSmallSamples)
{
    G722Encoder encoder;
    G722Decoder decoder;
    const Codes codes = encoder.encode(Samples(320, 0));
    ASSERT_EQ(codes.size(), 160u);
    const Samples back = decoder.decode(codes);
    ASSERT_EQ(back.size(), 320u);
    // Silence need not come back as exact zeros, because the coder still has to choose a code for
    // each pair; a remainder of up to 16 is allowed.
    for (std::int16_t s : back)
        EXPECT_LE(std::abs(s), 16);
}

TEST(G722, SamplesAreConsumedInPairsAndAnOddOneIsDropped)
{
    G722Encoder encoder;
    EXPECT_EQ(encoder.encode(Samples(321, 5)).size(), 160u);
    EXPECT_TRUE(encoder.encode(Samples(1, 5)).empty());
    EXPECT_TRUE(encoder.encode({}).empty());
    G722Decoder decoder;
    EXPECT_TRUE(decoder.decode({}).empty());

    // The dropped sample is not carried over: 321 samples code like their first 320.
    G722Encoder odd, even;
    const Samples speech = speechLike(0.1, 3000);
    Samples first(speech.begin(), speech.begin() + 321);
    Samples firstEven(speech.begin(), speech.begin() + 320);
    Samples next(speech.begin() + 320, speech.begin() + 640);
    // The codes are discarded: these calls only bring both encoders to the point where the next
    // frame would reveal a leftover sample.
    odd.encode(first);
    even.encode(firstEven);
    EXPECT_EQ(odd.encode(next), even.encode(next));
}

TEST(G722, FullScaleInputNeverWrapsTheOutput)
{
    // A full-scale square decodes to a full-scale square: a wrapped sample would flip sign.
    const Samples square = generated(16000, [](std::size_t i) { return std::int16_t(i % 80 < 40 ? 32767 : -32768); });
    G722Encoder encoder;
    G722Decoder decoder;
    const Samples back = decodeOurs(encodeOurs(square, encoder), decoder);
    ASSERT_EQ(back.size(), square.size());
    std::size_t wrongSign = 0;
    // Skips the first 0.2 s, which leaves the adaptive predictors time to settle.
    for (std::size_t i = 3200; i < back.size(); ++i) {
        // Away from the edges (the codec delays by 22 samples), the sign must follow the input.
        const std::size_t phase = (i + 80 - 22) % 80;
        // Looks only at the middle of each half period of 40 samples. Sample 3222 has phase 0, the
        // start of a positive half, so samples 3233 to 3251 must reach at least 8000.
        if (phase > 10 && phase < 30 && back[i] < 8000)
            ++wrongSign;
        if (phase > 50 && phase < 70 && back[i] > -8000)
            ++wrongSign;
    }
    EXPECT_EQ(wrongSign, 0u);
}

TEST(G722, BothWaysOfUpdatingTheZeroPredictorAgree)
{
    // All six taps at once on this processor, tap by tap elsewhere: the same values over a
    // long run of differences, the extremes and runs of zeros included, and long stretches of
    // one sign and of alternating signs that drive the coefficients to both of their limits.
    Noise noise{4242};
    // Both bands start alike and receive the same differences, so any disagreement comes from the
    // update itself. Each step changes the state, so each band must be updated exactly once per
    // step.
    G722Band together(32);
    G722Band oneByOne(32);
    std::int16_t highest = 0;
    std::int16_t lowest = 0;
    for (int i = 0; i < 200000; ++i) {
        const double u = noise.next();
        const int stretch = (i / 5000) % 3; // mixed signs, all positive, alternating
        // The offset keeps the one-sign and alternating stretches away from zero: the smallest
        // magnitude gives a difference of 200, the largest about 20216.
        const double magnitude = std::abs(u) + 0.01;
        std::int64_t dx = std::int64_t((stretch == 0 ? u : stretch == 1 || i % 2 == 0 ? magnitude : -magnitude) * 20016);
        // In the mixed stretches five steps in every 97 are zero, and up to three in every 1013
        // are extremes; where both conditions hold, zero wins.
        if (stretch == 0 && i % 97 < 5)
            dx = 0;
        else if (stretch == 0 && i % 1013 < 3)
            dx = u < 0 ? -32768 : 32767;
        const std::int64_t a = together.updateZeros(dx);
        const std::int64_t b = oneByOne.updateZerosOneByOne(dx);
        ASSERT_EQ(a, b) << "step " << i;
        // The arrays are compared too, since equal return values could hide coefficients that have
        // already parted. Stopping at the first mismatch names the step where it began.
        ASSERT_EQ(together.b, oneByOne.b) << "step " << i;
        ASSERT_EQ(together.d, oneByOne.d) << "step " << i;
        highest = std::max(highest, *std::ranges::max_element(together.b));
        lowest = std::min(lowest, *std::ranges::min_element(together.b));
    }
    // Guards the test itself: if the signal stopped reaching both limits, the comparison would
    // still pass but no longer cover them. Watching one band is enough, as the other was just
    // shown equal.
    EXPECT_GT(highest, 32500) << "the run never took a coefficient to where leak and step balance";
    EXPECT_EQ(lowest, -32768) << "the run never took a coefficient to its lower limit";
}

} // namespace g722_test
} // namespace rz
