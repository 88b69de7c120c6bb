#pragma once

#include "platform/desktop/MicrophoneAccess.h"

namespace rz {

// A desktop Linux session has no per-program microphone permission: every program of the
// user may record. A missing or silent microphone is the audio panels' business.
class LinuxMicrophoneAccess : public MicrophoneAccess {
public:
    Status status() const override { return Status::authorized; }
    void request(std::function<void(bool granted)> completion) override
    {
        if (completion)
            completion(true);
    }
};

} // namespace rz
