#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/audio/CaptureStream.h"
#include "platform/audio/PulseConnection.h"

#include <memory>
#include <string>

namespace rz {

// A record stream on a PulseAudio source delivering 32-bit float blocks of about 20 ms (one
// call frame, so a frame never waits for a second block),
// interleaved, in the device's own rate and channels unless a format is asked for.
class PulseCaptureStream : public CaptureStream {
public:
    static std::unique_ptr<PulseCaptureStream> open(std::shared_ptr<PulseConnection> connection, const std::string& source,
                                                    AudioBackend::StreamFormat format, AudioBackend::BufferHandler onBuffer,
                                                    AudioBackend::ChangeHandler onChange, std::string& error);
    ~PulseCaptureStream() override;

    void stop() override;

    struct Core; // the part the server's callbacks reach

private:
    explicit PulseCaptureStream(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    std::shared_ptr<Core> core_;
};

} // namespace rz
