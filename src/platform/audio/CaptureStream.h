#pragma once

namespace rz {

// A running microphone stream of the sound server (see AudioBackend::openCapture). Releasing
// it stops it; after stop() no further block is delivered.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    virtual void stop() = 0;
};

} // namespace rz
