#include "platform/audio/SpeakerPacing.h"

#include "media/audio/AudioSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace rz::speaker_pacing_test {

// 8 kHz, frames of 20 ms. The server is simulated in samples: its device takes one sample
// per tick from the start on, silence where nothing was written, and drops what is written
// behind where it is; the pacing sees the fill before each frame.
constexpr std::size_t frameSamples = 160;
constexpr double rate = 8000;

SpeakerPacing::Settings callSettings()
{
    // A margin of 4 ms, steps of 2 ms up to 12 ms, windows of 0.5 s, narrowing after 5 s.
    return {.margin = 32, .step = 16, .maxMargin = 96, .window = 4000, .cleanWindows = 10, .fade = 16};
}

std::vector<float> toneFrame(std::size_t index)
{
    return test::toneFrame(400, rate, frameSamples, index, 0.5f);
}

struct Timing {
    std::ptrdiff_t start = 1000;  // when the first frame comes, the device having played silence until then
    int late = -1;                // this frame comes `lateBy` after its time (the ones after it on time)
    std::ptrdiff_t lateBy = 0;
    int movedAt = -1;             // from this frame on, the playout clock ticks `movedBy` earlier
    std::ptrdiff_t movedBy = 0;
};

struct Playout {
    std::vector<std::ptrdiff_t> fillBeforeFrames;
    std::size_t dryFrames = 0;
    std::size_t margin = 0;
    std::size_t gapSamples = 0; // silence the device played between the first frame and the last
    float largestStep = 0;      // between neighbouring samples played
};

Playout simulate(const Timing& timing, int frames = 750)
{
    SpeakerPacing pacing(callSettings());
    std::vector<float> played;
    std::vector<bool> written;
    std::ptrdiff_t writeIndex = 0;
    Playout run;
    for (int k = 0; k < frames; ++k) {
        std::ptrdiff_t now = timing.start + k * std::ptrdiff_t(frameSamples);
        if (timing.movedAt >= 0 && k >= timing.movedAt)
            now -= timing.movedBy;
        if (k == timing.late)
            now += timing.lateBy;
        const std::ptrdiff_t fill = writeIndex - now;
        run.fillBeforeFrames.push_back(fill);
        const SpeakerPacing::Plan plan = pacing.next(fill, frameSamples);
        const std::vector<float> frame = pacing.cut(toneFrame(std::size_t(k)), plan.cut);
        writeIndex += plan.skip;
        for (float x : frame) {
            if (writeIndex >= now) {
                if (played.size() <= std::size_t(writeIndex)) {
                    played.resize(std::size_t(writeIndex) + 1, 0.0f);
                    written.resize(std::size_t(writeIndex) + 1, false);
                }
                played[std::size_t(writeIndex)] = x;
                written[std::size_t(writeIndex)] = true;
            }
            ++writeIndex;
        }
    }
    const auto first = std::find(written.begin(), written.end(), true) - written.begin();
    for (std::size_t i = std::size_t(first); i < written.size(); ++i) {
        if (!written[i])
            ++run.gapSamples;
        else if (i > std::size_t(first) && written[i - 1])
            run.largestStep = std::max(run.largestStep, std::abs(played[i] - played[i - 1]));
    }
    run.dryFrames = pacing.dryFrames();
    run.margin = pacing.margin();
    return run;
}

TEST(SpeakerPacing, EachFrameFindsAboutTheMarginAtTheServerAndACutDoesNotClick)
{
    // A tone at 400 Hz steps at most 0.16 from sample to sample; a hard cut would jump up to 1.
    struct Case {
        std::string what;
        Timing timing;
        std::size_t dryFrames;
        std::size_t gapSamples;
    };
    const Case cases[] = {
        {"a clean stream that starts long after the device", {}, 0, 0},
        {"a frame late by less than the margin", {.late = 100, .lateBy = 24}, 0, 0},
        // Heard 10 ms late, and the frames after it keep the margin they had.
        {"a frame late by 10 ms", {.late = 100, .lateBy = 80}, 1, 80},
        {"the playout clock moves 10 ms earlier", {.movedAt = 100, .movedBy = 80}, 0, 0},
        {"the playout clock moves 19 ms earlier", {.movedAt = 100, .movedBy = 152}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Playout run = simulate(c.timing);
        // The first frame finds the device long past the start, which is no shortfall; after
        // it, only a frame later than the margin finds the server dry.
        EXPECT_EQ(run.dryFrames, c.dryFrames);
        EXPECT_EQ(run.gapSamples, c.gapSamples);
        // The last five seconds: each frame finds the margin, give or take the fade.
        for (std::size_t k = run.fillBeforeFrames.size() - 250; k < run.fillBeforeFrames.size(); ++k) {
            EXPECT_GE(run.fillBeforeFrames[k], std::ptrdiff_t(run.margin)) << k;
            EXPECT_LE(run.fillBeforeFrames[k], std::ptrdiff_t(run.margin + 16)) << k;
        }
        EXPECT_LT(run.largestStep, 0.25f);
    }
}

TEST(SpeakerPacing, AFrameThatFindsTheServerDryWidensTheMarginAndCleanSecondsNarrowItAgain)
{
    SpeakerPacing pacing(callSettings());
    // A window of 25 frames in which one finds the server 5 ms dry: the next frame starts a
    // margin after where the device is, and the margin grows by a step.
    for (int k = 0; k < 25; ++k) {
        const auto plan = pacing.next(k == 10 ? std::ptrdiff_t(-40) : std::ptrdiff_t(32), frameSamples);
        EXPECT_EQ(plan.skip, k == 10 ? 72 : 0) << k;
    }
    EXPECT_EQ(pacing.margin(), 48u);
    // Ten clean windows, and the margin is back where it started.
    for (int k = 0; k < 250; ++k)
        pacing.next(std::ptrdiff_t(48), frameSamples);
    EXPECT_EQ(pacing.margin(), 32u);
    // Not known yet: the frame plays on.
    const auto unknown = pacing.next(std::nullopt, frameSamples);
    EXPECT_EQ(unknown.skip, 0);
    EXPECT_EQ(unknown.cut, 0u);
}

} // namespace rz::speaker_pacing_test
