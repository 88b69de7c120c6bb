#pragma once

#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rz::test {

// parec recording a source of a private PulseAudio (a null sink's monitor hears everything
// played into the sink) into a file, 16 kHz mono 16-bit, from construction until stop().
class MonitorRecording {
public:
    static constexpr int rate = 16000;

    MonitorRecording(const PulseAudioServer& pulse, const TempDir& dir, const std::string& source);
    // True once data flows (a null sink's monitor runs all the time).
    bool running() const { return running_; }
    // Ends the recording and returns what it heard.
    std::vector<std::int16_t> stop();

    // The level of each `window` samples in dBFS, −120 for digital silence.
    static std::vector<double> levels(const std::vector<std::int16_t>& samples, std::size_t window);

private:
    std::uintmax_t size() const;

    std::filesystem::path file_;
    std::unique_ptr<PeerProcess> process_;
    bool running_ = false;
};

} // namespace rz::test
