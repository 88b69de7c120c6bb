#include "sip/CallDialog.h"

#include "sip/AnnouncementRun.h"
#include "sip/CancelTimer.h"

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
    if (announcement)
        cancelTimer(announcement->maxTimer);
    for (std::shared_ptr<Timer>* slot : {&timer, &reinviteTimer, &reinviteRetransmit, &responseTimer, &referTimer})
        cancelTimer(*slot);
}

} // namespace rz
