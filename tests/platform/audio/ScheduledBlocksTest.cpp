#include "platform/audio/ScheduledBlocks.h"

#include "media/audio/AudioSignals.h"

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

std::vector<float> toneFrame(std::size_t index)
{
    return test::toneFrame(400, rate, frameSamples, index, 0.5f);
}

struct Playback {
    std::vector<std::size_t> leftBeforeFrames; // samples still queued when each frame came
    int shortRequests = 0;                      // requests that found some but too little
    float largestStep = 0;                      // between neighbouring samples played
    int completions = 0;
};

// Frames come every 160 samples, at `phase` samples into the device's 80-sample period; `backlog` samples of
// silence wait before the first (a start that came too early, earlier requests that found
// nothing); frame `late` comes `lateBy` samples after its time.
Playback simulate(std::size_t phase, std::size_t backlog, int late, std::size_t lateBy)
{
    ScheduledBlocks queue;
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
    return run;
}

TEST(ScheduledBlocks, BlocksPlayWholeAndInOrderAcrossRequestsAndABacklogStays)
{
    // Frames of 160 samples served by requests of 80 at any phase: a tone at 400 Hz steps at
    // most 0.16 from sample to sample, so a block split wrongly or out of order would jump.
    for (std::size_t phase : {5u, 40u, 79u}) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        const Playback run = simulate(phase, 0, -1, 0);
        EXPECT_EQ(run.shortRequests, 0);
        EXPECT_LT(run.largestStep, 0.2f);
        EXPECT_GE(run.completions, 298) << "every frame played out completes";
    }
    // Nothing is let go: what waited before the first frame waits for good.
    const Playback backlog = simulate(40, 230, -1, 0);
    EXPECT_GE(backlog.leftBeforeFrames.back(), 230u - requestSamples);
    // A late frame leaves one request short, padded with silence.
    EXPECT_EQ(simulate(40, 30, 100, 50).shortRequests, 1);
}

} // namespace
} // namespace rz
