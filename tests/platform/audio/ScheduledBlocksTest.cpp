#include "platform/audio/ScheduledBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

namespace rz {
namespace {

// 8 kHz: frames of 20 ms come from one clock, the device asks for 10 ms on another.
constexpr std::size_t frameSamples = 160;
constexpr std::size_t requestSamples = 80;
constexpr double rate = 8000;

ScheduledBlocks::Trim callTrim()
{
    return {.margin = 24, .step = 16, .maxMargin = 80, .window = 4000, .fade = 16};
}

// A steady tone cut into frames, so that a cut shows as a jump between samples.
std::vector<float> toneFrame(std::size_t index)
{
    std::vector<float> samples(frameSamples);
    for (std::size_t i = 0; i < frameSamples; ++i)
        samples[i] = float(0.5 * std::sin(2 * std::numbers::pi * 400 * double(index * frameSamples + i) / rate));
    return samples;
}

struct Playback {
    std::vector<std::size_t> leftBeforeFrames; // samples still queued when each frame came
    int shortRequests = 0;                      // requests that found some but too little
    float largestStep = 0;                      // between neighbouring samples played
    std::size_t trimmed = 0;
    std::size_t margin = 0;
    int completions = 0;
};

// Frames come every 160 samples, at `phase` samples into the device's 80-sample period; `backlog` samples of
// silence wait before the first (a start that came too early, earlier requests that found
// nothing); frame `late` comes `lateBy` samples after its time.
Playback simulate(std::size_t phase, std::size_t backlog, int late, std::size_t lateBy, bool trim)
{
    ScheduledBlocks queue;
    if (trim)
        queue.keepShort(callTrim());
    Playback run;
    if (backlog > 0)
        queue.push(std::vector<float>(backlog, 0.0f), nullptr);
    const int frames = 300;
    std::size_t nextFrame = 0;
    float previous = 0;
    bool playing = false;
    for (std::size_t t = 0; t < frames * frameSamples; ++t) {
        const std::size_t due = nextFrame * frameSamples + phase + (int(nextFrame) == late ? lateBy : 0);
        if (nextFrame < frames && t == due) {
            run.leftBeforeFrames.push_back(queue.queuedSamples());
            queue.push(toneFrame(nextFrame), [&run] { ++run.completions; });
            ++nextFrame;
        }
        if ((t + 1) % requestSamples != 0)
            continue;
        std::vector<float> out(requestSamples);
        std::vector<OutputStream::Completion> finished;
        const std::size_t before = queue.queuedSamples();
        const std::size_t filled = queue.fill(out, finished);
        for (auto& completion : finished)
            completion();
        if (before > 0 && filled < requestSamples)
            ++run.shortRequests;
        for (std::size_t i = 0; i < filled; ++i) {
            if (playing)
                run.largestStep = std::max(run.largestStep, std::abs(out[i] - previous));
            previous = out[i];
            playing = true;
        }
    }
    run.trimmed = queue.trimmed();
    run.margin = queue.margin();
    return run;
}

TEST(ScheduledBlocks, ACallsQueueLetsGoWhatWaitsBeyondTheMarginAndFadesTheCut)
{
    // A tone at 400 Hz steps at most 0.16 from sample to sample; a hard cut would jump up to 1.
    struct Case {
        std::size_t phase;
        std::size_t backlog;
        int late;
        std::size_t lateBy;
        std::size_t settledMargin;
    };
    const Case cases[] = {
        {5, 0, -1, 0, 24},    // a frame comes just after a request: nothing waits longer than it must
        {5, 60, -1, 0, 24},   // 7.5 ms too many, from the start
        {70, 150, -1, 0, 24}, // almost a frame too many
        {40, 230, -1, 0, 24}, // more than a frame
        {40, 30, 100, 50, 40} // a late frame leaves a request short: the margin widens by 2 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("phase " + std::to_string(c.phase) + ", backlog " + std::to_string(c.backlog) + ", late "
                     + std::to_string(c.late));
        const Playback run = simulate(c.phase, c.backlog, c.late, c.lateBy, true);
        EXPECT_EQ(run.margin, c.settledMargin);
        // The last second: what waits when a frame comes is the margin's worth, give or take
        // the device's own step.
        for (std::size_t k = run.leftBeforeFrames.size() - 50; k < run.leftBeforeFrames.size(); ++k) {
            EXPECT_LE(run.leftBeforeFrames[k], c.settledMargin + requestSamples) << k;
        }
        EXPECT_EQ(run.shortRequests, c.late >= 0 ? 1 : 0);
        EXPECT_LT(run.largestStep, 0.25f);
        EXPECT_GE(run.completions, 298) << "every frame played out or let go completes";
    }
}

TEST(ScheduledBlocks, WithoutTrimmingABacklogStaysAndNothingIsLetGo)
{
    const Playback run = simulate(40, 230, -1, 0, false);
    EXPECT_EQ(run.trimmed, 0u);
    EXPECT_GE(run.leftBeforeFrames.back(), 230u - requestSamples);
}

} // namespace
} // namespace rz
