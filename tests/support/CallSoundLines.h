#pragma once

#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rz::test {

// The devices of a real call test's private PulseAudio: a speaker ("speakers"), and a
// microphone ("mic") that hears whatever is played into "micline". The catalogue never offers
// a monitor as a microphone, hence the remapped source.
extern const std::vector<std::string> callSoundDevices;

// Our side's sound during a real call, 16 kHz mono: `microphone` played into "micline" and the
// speaker recorded, both started at once and stopped by their PIDs when this goes away.
class CallSoundLines {
public:
    CallSoundLines(const PulseAudioServer& pulse, const std::filesystem::path& folder, std::span<const float> microphone);
    ~CallSoundLines();
    CallSoundLines(const CallSoundLines&) = delete;
    CallSoundLines& operator=(const CallSoundLines&) = delete;

    bool started() const { return player_ && recorder_; }
    void stopRecording();
    // What the speaker played while it was recorded.
    std::vector<std::int16_t> speaker() const;

private:
    std::filesystem::path recording_;
    std::unique_ptr<PeerProcess> player_;
    std::unique_ptr<PeerProcess> recorder_;
};

} // namespace rz::test
