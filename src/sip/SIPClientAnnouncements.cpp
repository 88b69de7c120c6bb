/*
 * Runs automatic announcements on a call: answers or interrupts it, plays a greeting, then
 * records, hangs up or lets the caller wait, as the plan's action says. The public entries check
 * the dialog's state inside `perform`; `startAnnouncement` ties a player and a run to the dialog,
 * and the player's end report leads to `greetingFinished`. That method arms one timer whose expiry
 * goes through `endAnnouncedCall` to the dialog's teardown, where `deliverRecording` picks up the
 * message. `dialog->announcement` is the shared marker: late callbacks act only while it still
 * holds their own run.
 */
#include "sip/SIPClient.h"

#include "sip/AnnouncementRun.h"
#include "sip/CancelTimer.h"
#include "sip/SIPTexts.h"

namespace rz {

namespace {

// Pause between the end of the greeting and the BYE when the plan says to hang up.
constexpr SIPCore::Seconds hangUpDelay{0.6};
constexpr double beepAllowance = 0.5;

// A caller who cannot reach the user cannot wait for the user either: records instead.
AnnouncementPlan withoutRingThrough(AnnouncementPlan plan)
{
    if (plan.action == AnnouncementAction::ringThrough)
        plan.action = AnnouncementAction::record;
    return plan;
}

} // namespace

void SIPClient::answerWithAnnouncement(AnnouncementPlan plan)
{
    perform([plan = std::move(plan)](SIPClient& client) mutable {
        const DialogPtr dialog = client.call_;
        // Checked here, when the work runs, because the call may have been taken, cancelled or
        // replaced since the request was made.
        if (!dialog || dialog->state != CallDialog::State::incomingRinging || !dialog->incomingInvite)
            return;
        dialog->sendAnswer();
        client.startAnnouncement(std::move(plan), dialog);
        client.core_.emit(SIPEvent::announcementPhase(std::string(SIPTexts::announcementPlaying)));
    });
}

void SIPClient::playAnnouncementInCall(AnnouncementPlan plan)
{
    perform([plan = std::move(plan)](SIPClient& client) mutable {
        const DialogPtr dialog = client.call_;
        // An announcement needs the stream's frame source for itself, so it is refused while
        // another announcement, hold music or a transfer is under way.
        if (!dialog || dialog->state != CallDialog::State::confirmed || dialog->announcement || dialog->transferInProgress
            || dialog->holdMusic || dialog->localHold)
            return;
        client.stopAudio(*dialog);
        client.startAnnouncement(std::move(plan), dialog);
        client.core_.emit(SIPEvent::announcementPhase(std::string(SIPTexts::announcementPlaying)));
    });
}

// With `recordInstead`, a caller who cannot reach the user records instead of waiting.
void SIPClient::startAnnouncement(AnnouncementPlan plan, const DialogPtr& dialog, bool recordInstead)
{
    if (recordInstead)
        plan = withoutRingThrough(std::move(plan));
    // The player gets its copy of the plan first; the next line moves the plan away.
    auto player = std::make_shared<AnnouncementPlayer>(plan);
    auto run = std::make_shared<AnnouncementRun>(std::move(plan), player);
    dialog->announcement = run;
    // Called on the stream's queue; the work belongs on the SIP queue.
    player->setOnGreetingFinished([client = weak_from_this(), weakDialog = std::weak_ptr<CallDialog>(dialog),
                                   weakRun = std::weak_ptr<AnnouncementRun>(run)] {
        if (auto self = client.lock()) {
            self->perform([weakDialog, weakRun](SIPClient& client) {
                auto dialog = weakDialog.lock();
                auto run = weakRun.lock();
                // A run that was stopped or replaced in the meantime no longer matches, so its
                // late report is dropped.
                if (dialog && run && dialog->announcement == run)
                    client.greetingFinished(dialog, run);
            });
        }
    });
    // The lambda shares ownership of the player, which therefore lives as long as the stream keeps
    // this source.
    dialog->rtp->setFrameSource([player] { return player->nextFrame(); });
}

void SIPClient::greetingFinished(const DialogPtr& dialog, const std::shared_ptr<AnnouncementRun>& run)
{
    // A second report must not replace a recorder that is already filling or restart the timer.
    if (run->greetingDone)
        return;
    run->greetingDone = true;
    const bool isCurrent = dialog == call_;
    // Arms the one timer that ends the call. It holds only weak references, so a pending timer
    // keeps neither dialog nor run alive.
    auto armEnd = [&](SIPCore::Seconds delay) {
        cancelTimer(run->maxTimer);
        run->maxTimer = core_.after(delay, [this, weakDialog = std::weak_ptr<CallDialog>(dialog), weakRun = std::weak_ptr<AnnouncementRun>(run)] {
            auto dialog = weakDialog.lock();
            auto run = weakRun.lock();
            if (!dialog || !run || dialog->announcement != run)
                return;
            run->maxTimer.reset();
            // True only when a recording ran out of time; after a plain hang-up delay there is no
            // recorder and it stays false.
            run->limitReached = run->recorder != nullptr;
            endAnnouncedCall(dialog);
        });
    };

    switch (run->plan.action) {
    case AnnouncementAction::record: {
        auto recorder = std::make_shared<VoiceRecorder>(run->plan.maxRecordingSeconds);
        run->recorder = recorder;
        dialog->rtp->setOnAudio([recorder](const RTPStream::Frame& frame) { recorder->append(frame); });
        // The beep must not eat into the caller's time: with a limit of 60 seconds the timer runs
        // 60.5 with a beep and 60 without.
        armEnd(SIPCore::Seconds(run->plan.maxRecordingSeconds + (run->plan.beep ? beepAllowance : 0.0)));
        if (isCurrent)
            core_.emit(SIPEvent::announcementPhase(std::string(SIPTexts::recordingMessage)));
        break;
    }
    case AnnouncementAction::hangUp:
        armEnd(hangUpDelay);
        break;
    case AnnouncementAction::ringThrough:
        if (!isCurrent)
            break;
        // The announcement is detached first, then the microphone and speaker path comes back and
        // the direction is applied to the stream again.
        if (run->plan.resumeAfter) {
            dialog->stopAnnouncement();
            startAudio(*dialog);
            dialog->applyMediaDirection();
            core_.emit(SIPEvent::inCallAnnouncementEnded());
        } else {
            // The caller hears the ring-back tone until the user takes the call.
            core_.emit(SIPEvent::announcementPhase(std::string(SIPTexts::callerWaits)));
        }
        break;
    }
}

// The hang-up delay or the recording limit ran out: BYE, and the dialog ends.
void SIPClient::endAnnouncedCall(const DialogPtr& dialog)
{
    if (dialog->state != CallDialog::State::confirmed || !dialog->announcement)
        return;
    // The BYE has to go out here, since `endCall` and `endSecondary` only clean up on our side.
    dialog->sendBye();
    if (dialog == call_)
        endCall(std::nullopt, true);
    else if (dialog == secondary_)
        endSecondary(dialog);
}

// Detaches the run and hands a recorded message up as `voicemailRecorded`.
void SIPClient::deliverRecording(CallDialog& dialog, bool whileBusy)
{
    // Without a recorded message `takeMessage` yields nothing and no event is emitted.
    if (auto samples = dialog.takeMessage())
        core_.emit(SIPEvent::voicemailRecorded(dialog.shownNumber(), dialog.displayName, std::move(*samples), whileBusy));
}

void SIPClient::startBusyAnnouncement(const SIPMessage& invite, const IPv4Address& source, AnnouncementPlan plan)
{
    const DialogPtr dialog = makeSecondCallerDialog(invite, source);
    if (!dialog)
        return;
    // Stored before the announcement starts, because `endAnnouncedCall` recognises this dialog
    // only by comparing it with `secondary_`. The final `true` below turns a ring-through plan
    // into a recording.
    secondary_ = dialog;
    dialog->sendAnswer();
    startAnnouncement(std::move(plan), dialog, true);
}

} // namespace rz
