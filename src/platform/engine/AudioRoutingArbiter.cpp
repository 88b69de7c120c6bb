/*
 * Answers each request to join route arbitration with a failure, before beginArbitration returns
 * and on the caller's own thread, through one stateless arbiter kept for the process.
 */
#include "platform/engine/AudioRoutingArbiter.h"

namespace rz {

namespace {

class NoRoutingArbiter : public AudioRoutingArbiter {
public:
    void beginArbitration(Completion completion) override
    {
        if (completion)
            completion(false, std::string("no audio routing arbitration on this system"));
    }
    void leaveArbitration() override {}
};

} // namespace

std::shared_ptr<AudioRoutingArbiter> systemRoutingArbiter()
{
    static auto arbiter = std::make_shared<NoRoutingArbiter>();
    return arbiter;
}

} // namespace rz
