#include "sip/SIPClient.h"

#include "sip/AnnouncementRun.h"

namespace rz {

namespace {

constexpr SIPClient::Seconds hangUpDelay{0.6};
constexpr double beepAllowance = 0.5;
// Shorter recordings are callers who hung up before they spoke (1.5 s at 8 kHz).
constexpr std::size_t shortestMessage = 12000;

const char* const playingText = "Ansage läuft …";
const char* const recordingText = "Nachricht wird aufgenommen …";
const char* const callerWaitsText = "Ansage beendet – Anrufer wartet auf dich";

} // namespace

void SIPClient::answerWithAnnouncement(AnnouncementPlan plan)
{
    perform([plan = std::move(plan)](SIPClient& client) mutable { client.answerCallWithAnnouncement(std::move(plan)); });
}

void SIPClient::playAnnouncementInCall(AnnouncementPlan plan)
{
    perform([plan = std::move(plan)](SIPClient& client) mutable { client.playAnnouncementOnCall(std::move(plan)); });
}

AnnouncementPlan SIPClient::withoutRingThrough(AnnouncementPlan plan)
{
    if (plan.action == AnnouncementAction::ringThrough)
        plan.action = AnnouncementAction::record;
    return plan;
}

void SIPClient::answerCallWithAnnouncement(AnnouncementPlan plan)
{
    const DialogPtr dialog = call_;
    if (!dialog || dialog->state != CallDialog::State::incomingRinging || !dialog->incomingInvite)
        return;
    sendAnswer(dialog);
    startAnnouncement(std::move(plan), dialog);
    emit(SIPEvent::announcementPhase(playingText));
}

void SIPClient::playAnnouncementOnCall(AnnouncementPlan plan)
{
    const DialogPtr dialog = call_;
    if (!dialog || dialog->state != CallDialog::State::confirmed || dialog->announcement || dialog->transferInProgress || dialog->holdMusic
        || dialog->localHold)
        return;
    stopAudio(*dialog);
    startAnnouncement(std::move(plan), dialog);
    emit(SIPEvent::announcementPhase(playingText));
}

void SIPClient::startAnnouncement(AnnouncementPlan plan, DialogPtr dialog)
{
    auto player = std::make_shared<AnnouncementPlayer>(plan);
    auto run = std::make_shared<AnnouncementRun>(std::move(plan), player);
    dialog->announcement = run;
    // Called on the stream's pace queue; the work belongs on the SIP queue.
    player->setOnGreetingFinished([client = weak_from_this(), weakDialog = std::weak_ptr<CallDialog>(dialog),
                                   weakRun = std::weak_ptr<AnnouncementRun>(run)] {
        if (auto self = client.lock()) {
            self->perform([weakDialog, weakRun](SIPClient& client) {
                auto dialog = weakDialog.lock();
                auto run = weakRun.lock();
                if (dialog && run && dialog->announcement == run)
                    client.greetingFinished(dialog, run);
            });
        }
    });
    dialog->rtp->setFrameSource([player] { return player->nextFrame(); });
}

void SIPClient::greetingFinished(DialogPtr dialog, const std::shared_ptr<AnnouncementRun>& run)
{
    if (run->greetingDone)
        return;
    run->greetingDone = true;
    const bool isCurrent = dialog == call_;
    auto armEnd = [&](Seconds delay) {
        cancelTimer(run->maxTimer);
        run->maxTimer = after(delay, [weakDialog = std::weak_ptr<CallDialog>(dialog), weakRun = std::weak_ptr<AnnouncementRun>(run)](
                                         SIPClient& client) {
            auto dialog = weakDialog.lock();
            auto run = weakRun.lock();
            if (!dialog || !run || dialog->announcement != run)
                return;
            run->maxTimer.reset();
            run->limitReached = run->recorder != nullptr;
            client.endAnnouncedCall(dialog);
        });
    };

    switch (run->plan.action) {
    case AnnouncementAction::record: {
        auto recorder = std::make_shared<VoiceRecorder>(run->plan.maxRecordingSeconds);
        run->recorder = recorder;
        dialog->rtp->setOnAudio([recorder](const RTPStream::Frame& frame) { recorder->append(frame); });
        armEnd(Seconds(run->plan.maxRecordingSeconds + (run->plan.beep ? beepAllowance : 0.0)));
        if (isCurrent)
            emit(SIPEvent::announcementPhase(recordingText));
        break;
    }
    case AnnouncementAction::hangUp:
        armEnd(hangUpDelay);
        break;
    case AnnouncementAction::ringThrough:
        if (!isCurrent)
            break;
        if (run->plan.resumeAfter) {
            stopAnnouncement(*dialog);
            startAudio(*dialog);
            applyMediaDirection(*dialog);
            emit(SIPEvent::inCallAnnouncementEnded());
        } else {
            // The caller hears the ring-back tone until the user takes the call.
            emit(SIPEvent::announcementPhase(callerWaitsText));
        }
        break;
    }
}

void SIPClient::endAnnouncedCall(DialogPtr dialog)
{
    if (dialog->state != CallDialog::State::confirmed || !dialog->announcement)
        return;
    sendBye(*dialog);
    if (dialog == call_)
        endCall(std::nullopt, true);
    else if (dialog == secondary_)
        endSecondary(dialog);
}

std::shared_ptr<AnnouncementRun> SIPClient::detachAnnouncement(CallDialog& dialog)
{
    std::shared_ptr<AnnouncementRun> run = std::move(dialog.announcement);
    if (!run)
        return nullptr;
    run->player->stop();
    cancelTimer(run->maxTimer);
    dialog.rtp->setOnAudio(nullptr);
    return run;
}

void SIPClient::deliverRecording(CallDialog& dialog, bool whileBusy)
{
    const std::shared_ptr<AnnouncementRun> run = detachAnnouncement(dialog);
    if (!run || !run->recorder)
        return;
    auto samples = run->recorder->takeSamples();
    // A caller cut off by the limit was still speaking: that is a message however short the
    // limit was. Below the shortest message, anyone else hung up before speaking.
    if (samples.size() >= shortestMessage || (run->limitReached && !samples.empty()))
        emit(SIPEvent::voicemailRecorded(shownNumber(dialog), dialog.displayName, std::move(samples), whileBusy));
}

void SIPClient::stopAnnouncement(CallDialog& dialog)
{
    if (detachAnnouncement(dialog))
        dialog.rtp->setFrameSource(nullptr);
}

void SIPClient::startBusyAnnouncement(const SIPMessage& invite, const IPv4Address& source, AnnouncementPlan plan)
{
    const DialogPtr dialog = makeSecondCallerDialog(invite, source);
    if (!dialog)
        return;
    secondary_ = dialog;
    sendAnswer(dialog);
    startAnnouncement(withoutRingThrough(std::move(plan)), dialog);
}

} // namespace rz
