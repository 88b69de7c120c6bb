#include "sip/CallDialog.h"

#include "platform/engine/SerialQueue.h"

namespace rz {

CallDialog::CallDialog(bool isOutgoing, std::string callID, std::string localTag, std::shared_ptr<RTPStream> rtp, std::int64_t sdpSessionID,
                       State state)
    : isOutgoing(isOutgoing), callID(std::move(callID)), localTag(std::move(localTag)), rtp(std::move(rtp)), state(state),
      sdpSessionID(sdpSessionID)
{
}

CallDialog::~CallDialog()
{
    cancelTimers();
}

void CallDialog::cancelTimers()
{
    for (std::shared_ptr<Timer>* slot : {&timer, &reinviteTimer, &reinviteRetransmit, &responseTimer, &referTimer}) {
        if (*slot)
            (*slot)->cancel();
        slot->reset();
    }
}

} // namespace rz
