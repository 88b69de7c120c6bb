#pragma once

// What the benchmarks of sounds played on a sound server share: a private PulseAudio with a
// null sink for the run, a clip player on it that notes when a clip's first buffer went out,
// and a wait for that moment which runs the main thread's events meanwhile (renders and
// opened files come back there, as in the program).
#include "platform/audio/PulseClipPlayer.h"
#include "support/PulseAudioServer.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace rz::bench {

using Clock = std::chrono::steady_clock;

class ClipServerRig {
public:
    // Starts the server and the player on it; when the server does not start, `clips` stays
    // null and the server's log is printed.
    ClipServerRig()
        : pulse(std::make_unique<test::PulseAudioServer>(std::vector<std::string>{"module-null-sink sink_name=speakers"}))
    {
        if (!pulse->running()) {
            std::fprintf(stderr, "PulseAudio does not start:\n%s\n", pulse->log().c_str());
            return;
        }
        clips = std::make_shared<PulseClipPlayer>(PulseClipPlayer::Options{
            .server = pulse->address(),
            .onFirstBuffer = [this](ClipPlayer::ClipId) { firstBuffer_ = Clock::now().time_since_epoch().count(); }});
    }

    // Before starting the clip whose first buffer is to be timed.
    void forgetFirstBuffer() { firstBuffer_ = 0; }

    // When the clip's first buffer went out, or nothing after `limit`.
    std::optional<Clock::time_point> waitForFirstBuffer(std::chrono::milliseconds limit)
    {
        const auto deadline = Clock::now() + limit;
        while (firstBuffer_ == 0) {
            if (Clock::now() > deadline)
                return std::nullopt;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return Clock::time_point(Clock::duration(firstBuffer_.load()));
    }

    std::unique_ptr<test::PulseAudioServer> pulse;
    std::shared_ptr<PulseClipPlayer> clips;

private:
    // Written on the server's thread.
    std::atomic<Clock::rep> firstBuffer_{0};
};

} // namespace rz::bench
