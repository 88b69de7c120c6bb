#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/audio/OutputStream.h"
#include "platform/audio/PulseConnection.h"

#include <chrono>
#include <memory>
#include <string>

namespace rz {

// A playback stream on a PulseAudio sink: mono float, a small server buffer (below), and a
// late frame never stops the stream.
//
// A call's stream writes each frame to the server the moment it is scheduled, under the
// loop lock, a few milliseconds of margin ahead of the device (SpeakerPacing): nothing of
// ours waits for the server to ask. Its sink runs at a few milliseconds.
//
// Any other stream answers the server's requests as it plays: scheduled blocks fill them in
// order and silence fills the rest. Locks: the loop lock is taken first, the block queue's own
// mutex inside it; schedule() takes only the queue mutex, so a caller never waits for the
// server.
class PulseOutputStream : public OutputStream {
public:
    // A stream opened with at most `callBuffer` is a call's speaker (above). A sound that
    // waits for nobody can take more, to ride out a loaded machine, and keeps every sample.
    static constexpr std::chrono::milliseconds callBuffer{20};
    static std::unique_ptr<PulseOutputStream> open(std::shared_ptr<PulseConnection> connection, const std::string& sink,
                                                   double rate, AudioBackend::ChangeHandler onChange, RenderTap onRender,
                                                   std::string& error, std::chrono::milliseconds serverBuffer = callBuffer);
    ~PulseOutputStream() override;

    void schedule(std::vector<float> samples, Completion completion) override;
    void stop() override;
    // A call's stream: the frames that found the server dry (SpeakerPacing). Any other: 0.
    std::size_t underruns() const override;

    struct Core; // the part the server's callbacks reach

private:
    explicit PulseOutputStream(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    std::shared_ptr<Core> core_;
};

} // namespace rz
