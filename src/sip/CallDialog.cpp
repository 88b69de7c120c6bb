/*
 * Cleans up a dialog's timers and transactions, takes announcement runs off it and starts its
 * requests. startRequest() copies the dialog's head into the function that writes the text and
 * draws CSeq numbers from cseqCounter(), so a retry needs no living dialog. stopAnnouncement() and
 * takeMessage() both end a run through detachAnnouncement() and differ in what they do with the
 * stream and the recording afterwards.
 */
#include "sip/CallDialog.h"

#include "sip/AnnouncementRun.h"
#include "sip/CancelTimer.h"
#include "sip/SIPCore.h"
#include "sip/SIPTexts.h"
#include "sip/ServerTransaction.h"

namespace rz {

CallDialog::CallDialog(SIPCore& core, Owner& owner, bool isOutgoing, std::string callID, std::string localTag, std::shared_ptr<RTPStream> rtp,
                       State state)
    : isOutgoing(isOutgoing), callID(std::move(callID)), localTag(std::move(localTag)), rtp(std::move(rtp)), state(state),
      sdpSessionID(static_cast<std::int64_t>(core.random().uniform(100000, 999999999))), core_(core), owner_(owner)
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
    for (std::shared_ptr<Timer>* slot : {&reinviteRetry_, &referTimer_})
        cancelTimer(*slot);
    for (std::shared_ptr<ServerTransaction>* answer : {&answer_, &reinviteAnswer_}) {
        if (*answer)
            (*answer)->cancel();
    }
    // Unlike the answers above, these are also dropped from their slots. The initial INVITE is
    // left out, since it has to run on until it is answered.
    for (std::shared_ptr<ClientTransaction>* request : {&reinvite_, &refer_}) {
        if (*request)
            (*request)->cancel();
        request->reset();
    }
}

std::shared_ptr<AnnouncementRun> CallDialog::detachAnnouncement()
{
    // The move empties the member before anything is stopped, so a later check finds no run here
    // and a second detach returns null.
    std::shared_ptr<AnnouncementRun> run = std::move(announcement);
    if (!run)
        return nullptr;
    run->player->stop();
    cancelTimer(run->maxTimer);
    rtp->setOnAudio(nullptr);
    return run;
}

void CallDialog::stopAnnouncement()
{
    // The source is cleared only when a run was taken off; one set for another purpose survives a
    // call without a run.
    if (detachAnnouncement())
        rtp->setFrameSource(nullptr);
}

std::optional<std::vector<std::int16_t>> CallDialog::takeMessage()
{
    // Shorter recordings are callers who hung up before they spoke (1.5 s at 8 kHz).
    constexpr std::size_t shortestMessage = 12000;
    // The run is gone from here on whether or not a message results, and the stream's frame source
    // is left as it is.
    const std::shared_ptr<AnnouncementRun> run = detachAnnouncement();
    if (!run || !run->recorder)
        return std::nullopt;
    // For example, 11,999 samples give nothing unless the limit ended the run, 12,000 are a
    // message either way, and an empty recording never is one.
    auto samples = run->recorder->takeSamples();
    // A caller cut off by the limit was still speaking: that is a message however short the
    // limit was. Below the shortest message, anyone else hung up before speaking.
    if (samples.size() >= shortestMessage || (run->limitReached && !samples.empty()))
        return samples;
    return std::nullopt;
}

std::string CallDialog::shownNumber() const
{
    return number.empty() ? std::string(SIPTexts::unknownCaller) : number;
}

bool CallDialog::heldLocally() const
{
    // Hold music leaves localDirection alone and a re-INVITE does not need localHold, so both have
    // to be asked.
    return localDirection != MediaDirection::sendrecv || localHold;
}

std::vector<std::string> CallDialog::headLines(const SIPWriter& writer, const Head& head, const std::string& branch, std::int64_t number,
                                               std::string_view method, const std::vector<std::string>& extra)
{
    std::vector<std::string> lines = {
        writer.via(branch),
        SIPWriter::maxForwardsLine,
        "From: " + head.localHeader,
        "To: " + head.remoteHeader,
        "Call-ID: " + head.callID,
        "CSeq: " + std::to_string(number) + " " + std::string(method),
    };
    lines.insert(lines.end(), extra.begin(), extra.end());
    for (std::string& line : SIPWriter::routeHeaders(head.routeSet))
        lines.push_back(std::move(line));
    return lines;
}

std::function<std::int64_t()> CallDialog::cseqCounter()
{
    // While the dialog lives, its own counter is raised, so its requests never share a number.
    // Once it has gone, counting goes on from the last number seen: after 7 the retry gets 8.
    return [weak = weak_from_this(), last = cseq]() mutable {
        if (auto self = weak.lock())
            return last = ++self->cseq;
        return ++last;
    };
}

std::shared_ptr<ClientTransaction> CallDialog::startRequest(const std::string& method, const ResendPlan& plan, std::vector<std::string> extra,
                                                            std::vector<std::string> tail, std::string body,
                                                            ClientTransaction::Handlers handlers)
{
    // The text function captures the core and no dialog pointer, as it may run after the dialog
    // has gone; the core must outlive the transaction.
    SIPCore* core = &core_;
    ClientTransaction::Request request{
        .method = method,
        .callID = callID,
        .uri = requestURI,
        // Made from the dialog's head as it is now: a retry works also after the dialog has gone.
        .text =
            [core, head = head(), method, extra = std::move(extra), tail = std::move(tail), body = std::move(body)](
                std::int64_t number, const std::string& branch, const std::string& credentials) {
                std::vector<std::string> lines = headLines(core->writer, head, branch, number, method, extra);
                lines.insert(lines.end(), tail.begin(), tail.end());
                // Without credentials nothing is added, because an empty line would end the header
                // section in SIP.
                if (!credentials.empty())
                    lines.push_back(credentials);
                return SIPWriter::build(method + " " + head.requestURI + " SIP/2.0", lines, body);
            },
        .nextCSeq = cseqCounter(),
    };
    return core_.transactions().start(std::move(request), plan, std::move(handlers));
}

} // namespace rz
