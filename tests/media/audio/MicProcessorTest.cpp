/*
 * Feeds generated signals to a MicProcessor block by block and checks both the samples it returns
 * and the state it keeps. Helpers build a processing plan and cut a signal into blocks; the tests
 * preset the processor's public fields, process one or more blocks and read the fields back. Noise
 * floor, smoothed level, gate gain, hold and automatic gain carry over from block to block, so
 * cases use a fresh processor. Expected values mostly come from formulas or step-by-step
 * recurrences worked out beside the checks, so a changed constant in the processor needs the same
 * change here.
 */
#include "media/audio/AudioSignals.h"
#include "media/audio/MicProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace rz {
namespace mic_processor_test {

using test::rms;
using test::tone;

// With the defaults every optional stage is off and a block passes through the user gain and the
// soft limiter alone. A test switches on just the stage it measures.
AudioProcessingPlan plan(NoiseSuppression noise = NoiseSuppression::off, bool agc = false, bool highPass = false,
                         bool ducking = false, bool voiceProcessing = false)
{
    AudioProcessingPlan p;
    p.noise = noise;
    p.agc = agc;
    p.highPass = highPass;
    p.echoDucking = ducking;
    p.useVoiceProcessing = voiceProcessing;
    return p;
}

// Runs a signal through the processor in blocks and returns the joined output.
std::vector<float> run(MicProcessor& processor, std::span<const float> signal, std::size_t block,
                       const AudioProcessingPlan& p, float gain = 1, float far = 0)
{
    // The last block is shorter when the signal doesn't divide evenly: 4000 samples in blocks of
    // 37 make 108 full blocks and one of 4. The block size must not be 0, or the loop would not
    // advance.
    std::vector<float> out;
    for (std::size_t at = 0; at < signal.size(); at += block) {
        auto result = processor.process(signal.subspan(at, std::min(block, signal.size() - at)), p, gain, far);
        out.insert(out.end(), result.samples.begin(), result.samples.end());
    }
    return out;
}

TEST(MicProcessor, EmptyBlockChangesNothing)
{
    MicProcessor p;
    p.noiseFloor = 0.01f;
    p.agcGain = 2;
    p.holdSamples = 100;
    // The copy is taken after the fields got unusual values, so a reset to defaults would show as
    // well as an update. The reported gain is 0 dB although agcGain is 2, as nothing was
    // amplified.
    const MicProcessor before = p;
    auto result = p.process({}, plan(NoiseSuppression::strong, true, true, true), 2, 0.5f);
    EXPECT_TRUE(result.samples.empty());
    EXPECT_EQ(result.agcGainDB, 0);
    EXPECT_EQ(p.noiseFloor, before.noiseFloor);
    EXPECT_EQ(p.agcGain, before.agcGain);
    EXPECT_EQ(p.holdSamples, before.holdSamples);
}

TEST(MicProcessor, UserGainAndSoftLimitTable)
{
    struct Case {
        const char* what;
        AudioProcessingPlan plan;
        float gain;
        float in;
        float out;
    };
    // A gain of 1.005 must give tanh(0.5), about 0.4621; applied, it would give about 0.4641,
    // which the float comparison tells apart. The last case asks for all stages at once with voice
    // processing on, and the result must still be gain and limiter alone.
    const std::vector<Case> cases = {
        {"gain within 0.01 of one is no gain stage", plan(), 1.005f, 0.5f, std::tanh(0.5f)},
        {"gain two doubles every sample before the limiter", plan(), 2, 0.3f, std::tanh(0.6f)},
        {"loud samples stay below full scale", plan(), 4, 0.9f, std::tanh(3.6f)},
        {"voice processing: no high-pass even when asked, only gain and limiter",
         plan(NoiseSuppression::strong, true, true, true, true), 2, 0.25f, std::tanh(0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MicProcessor p;
        const std::vector<float> block(160, c.in);
        auto result = p.process(block, c.plan, c.gain, 0.5f);
        ASSERT_EQ(result.samples.size(), block.size());
        // The input is constant, so a high-pass would let it decay and a moving gate would make it
        // drift. Equal samples throughout rule out both.
        for (float v : result.samples)
            ASSERT_FLOAT_EQ(v, c.out);
        EXPECT_LT(result.samples[0], 1.0f);
        EXPECT_EQ(result.agcGainDB, 0);
    }
}

TEST(MicProcessor, SamplesThatAreNotNumbersBecomeSilence)
{
    MicProcessor p;
    std::vector<float> block(160, 0.1f);
    block[3] = std::nanf("");
    block[4] = INFINITY;
    auto result = p.process(block, plan(NoiseSuppression::medium, true, true, true), 1, 0);
    for (float v : result.samples)
        ASSERT_TRUE(std::isfinite(v));
    // The state is checked too: a NaN that got into a smoothed value would stay there and spoil
    // the blocks after it.
    EXPECT_TRUE(std::isfinite(p.noiseFloor) && std::isfinite(p.smoothedLevel) && std::isfinite(p.agcGain));
}

// |H| of y[n] = R (y[n-1] + x[n] - x[n-1]) at frequency f.
double highPassMagnitude(double f, double rate, double r)
{
    // z is the delay by one sample, e^(-jω). Solving the recurrence for y gives H = R (1 - z) / (1
    // - R z). With R = 0.91 at 8000 Hz this is about 0.37 at 50 Hz and 0.95 at 1000 Hz.
    const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * f / rate);
    return std::abs(r * (1.0 - z) / (1.0 - r * z));
}

TEST(MicProcessor, HighPassResponseOnTones)
{
    struct Case {
        double rate;
        double frequency;
    };
    for (Case c : {Case{8000, 50}, Case{8000, 300}, Case{8000, 1000}, Case{8000, 3000}, Case{16000, 50},
                   Case{16000, 1000}, Case{16000, 6000}}) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz at " << c.rate);
        MicProcessor p;
        p.sampleRate = c.rate;
        // Quiet enough that the limiter is linear to a few parts in a hundred thousand.
        const auto in = tone(c.frequency, c.rate, 1.0, 0.01f);
        const auto out = run(p, in, static_cast<std::size_t>(c.rate / 50), plan(NoiseSuppression::off, false, true));
        // The first half is left out, so the filter's start-up doesn't count. The ratio of the two
        // RMS values over the second half is then the gain at that frequency.
        const std::size_t settled = in.size() / 2;
        const double measured = rms(std::span(out).subspan(settled)) / rms(std::span(in).subspan(settled));
        // R depends on the rate: 0.955 squared is about 0.912, so two steps at 16000 Hz decay
        // about as much as one at 8000 Hz and the cut stays at nearly the same frequency.
        const double expected = highPassMagnitude(c.frequency, c.rate, c.rate > 12000 ? 0.955 : 0.91);
        EXPECT_NEAR(measured, expected, expected * 0.01);
    }
    EXPECT_LT(highPassMagnitude(50, 8000, 0.91), 0.4) << "hum is cut";
    EXPECT_GT(highPassMagnitude(1000, 8000, 0.91), 0.85) << "speech passes";
}

TEST(MicProcessor, FilterStateJoinsBlocksWhateverTheirSize)
{
    const auto in = tone(440, 8000, 0.5, 0.2f);
    const auto p = plan(NoiseSuppression::off, false, true);
    MicProcessor a;
    MicProcessor b;
    // Compared exactly, not nearly: filter memory that was lost or reset at a block's edge would
    // change samples. Gate and automatic gain are off, as their decisions are made per block and
    // would depend on the size.
    EXPECT_EQ(run(a, in, 160, p, 1.5f), run(b, in, 37, p, 1.5f));
}

// closed is the gain the gate sinks to, hold the samples it stays open after speech: 2400 at 8000
// Hz and 4800 at 16000 Hz are both 0.3 s.
struct GateCase {
    NoiseSuppression level;
    double rate;
    float closed;
    int hold;
};

TEST(MicProcessor, GateHoldsAfterSpeechThenClosesSlowlyAndOpensFast)
{
    for (GateCase c : {GateCase{NoiseSuppression::light, 8000, 0.4f, 2400},
                       GateCase{NoiseSuppression::medium, 8000, 0.15f, 2400},
                       GateCase{NoiseSuppression::strong, 8000, 0.05f, 2400},
                       GateCase{NoiseSuppression::medium, 16000, 0.15f, 4800}}) {
        SCOPED_TRACE(testing::Message() << rawValue(c.level) << " at " << c.rate);
        const auto block = static_cast<std::size_t>(c.rate / 50);
        const auto p = plan(c.level);
        MicProcessor m;
        m.sampleRate = c.rate;
        run(m, tone(300, c.rate, 0.5, 0.3f), block, p);
        ASSERT_EQ(m.holdSamples, c.hold);
        ASSERT_EQ(m.gateGain, 1.0f);

        // The level falls away over a few blocks; the hold counts from the last block that
        // still opened the gate.
        const std::vector<float> silence(block, 0.0f);
        int blocksSinceOpen = 0;
        // The smoothed level can keep the gate open for some silent blocks, which refill the hold
        // and set the count back to 0. At 8000 Hz the loop ends after 14 blocks without a refill,
        // 2400 / 160 - 1, leaving 160 samples of hold. The limit of 100 keeps a gate that never
        // closes from looping forever.
        for (int i = 0; i < 100 && blocksSinceOpen < c.hold / static_cast<int>(block) - 1; ++i) {
            m.process(silence, p, 1, 0);
            blocksSinceOpen = m.holdSamples == c.hold ? 0 : blocksSinceOpen + 1;
            ASSERT_EQ(m.gateGain, 1.0f) << "fully open during the hold";
        }
        ASSERT_EQ(m.holdSamples, static_cast<int>(block)) << "one block of hold left";
        // This block uses up the hold and already starts closing: at 8000 Hz the light gate goes
        // from 1 to 0.4 + 0.6 · 0.9995^160, about 0.954.
        m.process(silence, p, 1, 0);
        EXPECT_EQ(m.holdSamples, 0);
        // Closing once the hold has run out, and slowly: about 2000 samples' time constant.
        EXPECT_NEAR(m.gateGain, c.closed + (1 - c.closed) * std::pow(0.9995, static_cast<double>(block)), 1e-4);

        for (int i = 0; i < 100; ++i) // two seconds
            m.process(silence, p, 1, 0);
        EXPECT_NEAR(m.gateGain, c.closed, 0.002);

        // Speech opens it again within one block: about a hundred samples' time constant.
        const float closedGain = m.gateGain;
        m.process(tone(300, c.rate, 0.02, 0.3f), p, 1, 0);
        // 0.99^160 is about 0.2, so one block at 8000 Hz covers four fifths of the way: from 0.4
        // the gain rises to about 0.88.
        const double expected = 1 - (1 - closedGain) * std::pow(0.99, static_cast<double>(block));
        EXPECT_NEAR(m.gateGain, expected, 1e-3);
    }
}

TEST(MicProcessor, EchoDampingTable)
{
    struct Case {
        const char* what;
        NoiseSuppression level;
        float noiseFloor;
        bool ducking;
        float far;
        float target;
    };
    // Every block: a quiet microphone whose smoothed level is 0.05.
    const std::vector<Case> cases = {
        {"loud far end over an open gate", NoiseSuppression::light, 0.003f, true, 0.2f, 0.35f},
        {"damping switched off", NoiseSuppression::light, 0.003f, false, 0.2f, 1.0f},
        {"far end below 0.03", NoiseSuppression::off, 0.003f, true, 0.029f, 1.0f},
        {"far end not twice the microphone", NoiseSuppression::light, 0.003f, true, 0.09f, 1.0f},
        {"closed light gate is damped further", NoiseSuppression::light, 0.03f, true, 0.2f, 0.35f},
        {"closed medium gate stays", NoiseSuppression::medium, 0.03f, true, 0.2f, 0.15f},
        {"closed strong gate stays", NoiseSuppression::strong, 0.03f, true, 0.2f, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MicProcessor m;
        // Starting at the block's own level keeps the smoothed level still, so only the table's
        // values decide the target.
        m.smoothedLevel = 0.05f;
        m.noiseFloor = c.noiseFloor;
        const std::vector<float> block(160, 0.05f);
        m.process(block, plan(c.level, false, false, c.ducking), 1, c.far);
        EXPECT_NEAR(m.smoothedLevel, 0.05f, 1e-6);
        float expected = 1;
        // Repeats the gate's steps per sample in float, so rounding matches too. Toward 0.35 the
        // gain has come down to about 0.95 after the block.
        for (int i = 0; i < 160; ++i)
            expected += (c.target - expected) * (c.target > expected ? 0.01f : 0.0005f);
        EXPECT_FLOAT_EQ(m.gateGain, expected);
    }
}

TEST(MicProcessor, NoiseFloorTracking)
{
    struct Case {
        float before;
        float level;
        float after;
    };
    // Downward the floor moves a tenth of the way per block: 0.003 with level 0.001 gives 0.0028.
    // Upward it grows by 0.2 %, to 0.003006, however loud the block is. The second and last cases
    // pin the limits, 0.0002 and 0.03.
    for (Case c : {Case{0.003f, 0.0f, 0.0027f}, Case{0.0002f, 0.0f, 0.0002f}, Case{0.003f, 0.001f, 0.0028f},
                   Case{0.003f, 0.1f, 0.003006f}, Case{0.03f, 0.5f, 0.03f}}) {
        MicProcessor m;
        m.noiseFloor = c.before;
        m.process(std::vector<float>(160, c.level), plan(), 1, 0);
        EXPECT_NEAR(m.noiseFloor, c.after, 1e-7) << c.before << " with level " << c.level;
    }
}

TEST(MicProcessor, AutomaticGain)
{
    // Off: back to exactly one at once.
    MicProcessor off;
    off.agcGain = 3;
    auto result = off.process(tone(300, 8000, 0.02, 0.3f), plan(), 1, 0);
    EXPECT_EQ(off.agcGain, 1.0f);
    EXPECT_EQ(result.agcGainDB, 0.0f);

    // A click with little energy: the target is 0.9 / peak, approached by 30 % per block.
    std::vector<float> click(160, 0.02f);
    // The block's RMS is about 0.08, which alone would ask for a gain of about 1.24. The peak
    // limits it to 0.9 / 0.99, about 0.909, so the first block brings the gain from 1 to about
    // 0.973, or -0.24 dB.
    click[80] = 0.99f;
    MicProcessor loud;
    float expected = 1;
    const float target = 0.9f / 0.99f;
    for (int i = 0; i < 3; ++i) {
        result = loud.process(click, plan(NoiseSuppression::off, true), 1, 0);
        expected += (target - expected) * 0.3f;
        EXPECT_FLOAT_EQ(loud.agcGain, expected);
        EXPECT_NEAR(result.agcGainDB, 20 * std::log10(expected), 1e-4);
    }
    EXPECT_LT(loud.agcGain, 1.0f);

    // Quiet speech is raised by 3 % of the way per block toward 0.1 / rms (at most 8).
    MicProcessor quiet;
    // The factor √2 makes the RMS 0.025, measured over six whole periods. The target is then 0.1 /
    // 0.025 = 4, and one block raises the gain to about 1.09.
    const auto speech = tone(300, 8000, 0.02, 0.025f * std::numbers::sqrt2_v<float>);
    quiet.process(speech, plan(NoiseSuppression::off, true), 1, 0);
    EXPECT_NEAR(quiet.agcGain, 1 + (4 - 1) * 0.03f, 2e-3);

    // Below the speech threshold the gain stays where it is.
    MicProcessor idle;
    // Set to 2 so that both a drift back to 1 and a rise toward the maximum on near silence would
    // show.
    idle.agcGain = 2;
    idle.process(std::vector<float>(160, 0.001f), plan(NoiseSuppression::off, true), 1, 0);
    EXPECT_EQ(idle.agcGain, 2.0f);
}

} // namespace mic_processor_test
} // namespace rz
