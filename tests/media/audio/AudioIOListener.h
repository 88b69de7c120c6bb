#pragma once

#include "media/audio/AudioIO.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace rz::test {

// Keeps what an audio engine hands its owner, notices and microphone frames, from whichever
// thread they arrive on, until the test takes them.
class AudioIOListener {
public:
    // Sets the engine's handlers, which then touch this object: it must outlive the engine
    // or the handlers.
    void listenTo(AudioIO& audio)
    {
        audio.setOnNotice([this](const std::string& text) {
            std::lock_guard guard(mutex_);
            notices_.push_back(text);
        });
        audio.setOnFrame([this](AudioIO::Frame frame) {
            std::lock_guard guard(mutex_);
            frames_.push_back(std::move(frame));
        });
    }

    std::vector<std::string> takeNotices()
    {
        std::lock_guard guard(mutex_);
        return std::exchange(notices_, {});
    }
    std::vector<AudioIO::Frame> takeFrames()
    {
        std::lock_guard guard(mutex_);
        return std::exchange(frames_, {});
    }
    // The sizes of the frames so far, which stay to be taken.
    std::vector<std::size_t> frameSizes()
    {
        std::lock_guard guard(mutex_);
        std::vector<std::size_t> sizes;
        for (const auto& frame : frames_)
            sizes.push_back(frame.size());
        return sizes;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> notices_;
    std::vector<AudioIO::Frame> frames_;
};

} // namespace rz::test
