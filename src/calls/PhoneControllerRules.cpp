// What meets an incoming call, and the SIP client's standing instructions for the next
// calls (busy announcement, hold music, call-waiting time, HD); the ringtone and the
// knocking of a waiting call.

#include "calls/PhoneController.h"

#include "platform/desktop/CallNotifier.h"
#include "sounds/RingtonePlayer.h"
#include "sounds/SystemSound.h"
#include "store/PhoneStore.h"

namespace rz {

namespace {

constexpr std::chrono::milliseconds knockPeriod{3000};

} // namespace

void PhoneController::handleIncomingRules(const QString& number)
{
    const QString label = currentName_.value_or(number);
    // The computer rings.
    showMainWindow();
    startRinging();
    if (notificationsEnabled_)
        env_.notifier->showIncoming(label, number, QStringLiteral("Eingehender Anruf"));
}

void PhoneController::refreshBusyPlan()
{
    SIPClient& client = sip();
    const bool sipMode = mode_ == CallMode::sip;
    // A stored time below a second is what the next start reads as the default; the client
    // never gets a time that would turn a waiting caller away at once.
    const int waitingSeconds = callWaitingSeconds_ < 1 ? defaultCallWaitingSeconds : callWaitingSeconds_;
    client.setCallWaitingSeconds(sipMode && callWaitingEnabled_ ? std::optional<int>(waitingSeconds) : std::nullopt);
    client.setHDEnabled(sipMode && hdEnabled_);
    PhoneStore* store = store_.data();
    if (store && sipMode) {
        client.setBusyPlan(store->plan(store->announcementSettings().busy));
        client.setHoldMusic(store->holdMusicSamples());
    } else {
        client.setBusyPlan(std::nullopt);
        client.setHoldMusic(std::nullopt);
    }
}

void PhoneController::startRinging()
{
    stopPreview();
    env_.ringer->play(ringtone_, float(ringVolume_), true, ringCrescendo_);
}

void PhoneController::startWaitingTone()
{
    cancel(waitingToneTimer_);
    env_.knock->play(false, 1.0f);
    waitingToneTimer_ = repeating(knockPeriod, [this] { env_.knock->play(false, 1.0f); });
}

} // namespace rz
