#pragma once

#include "platform/desktop/MicrophoneAccess.h"

#include <vector>

namespace rz {

// The microphone permission in memory, in any of its four states. A request while the state
// is undecided waits until the test answers it, as the user would at the system's question.
class FakeMicrophoneAccess : public MicrophoneAccess {
public:
    explicit FakeMicrophoneAccess(Status status = Status::notDetermined) : status_(status) {}

    Status status() const override { return status_; }
    void request(std::function<void(bool granted)> completion) override;

    void setStatus(Status status) { status_ = status; }
    // Requests waiting for the user's answer.
    int pendingRequests() const { return int(pending_.size()); }
    int requests() const { return requests_; }
    // The user answers: the state becomes authorized or denied, and every waiting request
    // hears the answer, in the order they were made.
    void answer(bool granted);

private:
    Status status_;
    std::vector<std::function<void(bool)>> pending_;
    int requests_ = 0;
};

} // namespace rz
