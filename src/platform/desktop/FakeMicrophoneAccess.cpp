/*
 * Holds completions back while the permission is undecided; once it is decided, request() answers
 * before it returns.
 */
#include "platform/desktop/FakeMicrophoneAccess.h"

namespace rz {

void FakeMicrophoneAccess::request(std::function<void(bool granted)> completion)
{
    ++requests_;
    if (status_ == Status::notDetermined) {
        pending_.push_back(std::move(completion));
        return;
    }
    if (completion)
        completion(status_ == Status::authorized);
}

void FakeMicrophoneAccess::answer(bool granted)
{
    status_ = granted ? Status::authorized : Status::denied;
    // Emptied before the first completion runs, so one that calls request() again cannot alter the
    // list being walked.
    std::vector<std::function<void(bool)>> waiting;
    waiting.swap(pending_);
    for (auto& completion : waiting)
        if (completion)
            completion(granted);
}

} // namespace rz
