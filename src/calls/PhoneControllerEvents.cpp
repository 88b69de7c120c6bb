// What the SIP client reports: registration results, calls that arrive, connect and end,
// hold, notices, announcements and recorded messages, waiting and held calls. The end of
// the current call becomes one history row with its German note and, when it was missed, a
// notification.

#include "calls/PhoneController.h"

#include "calls/CallTexts.h"
#include "calls/IncomingCallPlan.h"
#include "platform/desktop/CallNotifier.h"
#include "platform/desktop/InputMute.h"
#include "platform/engine/FreedMemory.h"
#include "sounds/RingtonePlayer.h"
#include "sounds/SystemSound.h"
#include "store/PhoneStore.h"
#include "store/records/FormatDuration.h"
#include "store/settings/CallFilterSettings.h"

#include <algorithm>
#include <type_traits>

namespace rz {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

std::optional<QString> text(const std::optional<std::string>& value)
{
    if (!value)
        return std::nullopt;
    return QString::fromStdString(*value);
}

// The user's memo as the row keeps it: trimmed, none when nothing is left.
std::optional<QString> memoOf(const QString& memo)
{
    const QString trimmed = memo.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

void PhoneController::handle(const SIPEvent& event)
{
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            const bool idle = current().isIdle();
            if constexpr (std::is_same_v<E, SIPEvent::Registration>) {
                line_->registrationReported(e.status);
            } else if constexpr (std::is_same_v<E, SIPEvent::IncomingCall>) {
                incomingCall(text(e.number), text(e.name));
            } else if constexpr (std::is_same_v<E, SIPEvent::CallEnded>) {
                callEnded(text(e.reason));
            } else if constexpr (std::is_same_v<E, SIPEvent::HoldChanged>) {
                if (stateKind() == PhoneCallState::Kind::connected) {
                    editCall([&](Call& c) {
                        c.holdPending = false;
                        c.isHeld = e.local;
                        c.remoteHeld = e.remote;
                    });
                }
            } else if constexpr (std::is_same_v<E, SIPEvent::HoldFailed>) {
                editCall([](Call& c) { c.holdPending = false; });
                if (!idle)
                    setLastError(text(e.text));
            } else if constexpr (std::is_same_v<E, SIPEvent::AudioNotice>) {
                if (!idle)
                    audio_->showAudioNotice(text(e.text));
            } else if constexpr (std::is_same_v<E, SIPEvent::Message>) {
                setLastError(text(e.text));
            } else if constexpr (std::is_same_v<E, SIPEvent::AnnouncementPhase>) {
                announcementPhase(text(e.text));
            } else if constexpr (std::is_same_v<E, SIPEvent::VoicemailRecorded>) {
                voicemailRecorded(e);
            } else if constexpr (std::is_same_v<E, SIPEvent::BusyCallHandled>) {
                busyCallHandled(text(e.number), text(e.name));
            } else if constexpr (std::is_same_v<E, SIPEvent::CodecInfo>) {
                editCall([&](Call& c) { c.isHD = !idle && e.hd; });
            } else if constexpr (std::is_same_v<E, SIPEvent::CallWaiting>) {
                callWaiting(text(e.number), text(e.name));
            } else if constexpr (std::is_same_v<E, SIPEvent::WaitingEnded>) {
                waitingEnded(text(e.number), e.announced);
            } else if constexpr (std::is_same_v<E, SIPEvent::CallsSwapped>) {
                callsSwapped(e.acceptedNew);
            } else if constexpr (std::is_same_v<E, SIPEvent::TransferFailed>) {
                cancel(transferWatchTimer_);
                editCall([](Call& c) {
                    c.transferring = false;
                    c.announcementStatus.reset();
                    c.quickActionNote.reset();
                });
                if (!idle)
                    setLastError(text(e.text));
            } else if constexpr (std::is_same_v<E, SIPEvent::RemoteRinging>) {
                editCall([](Call& c) { c.remoteRinging = true; });
            } else if constexpr (std::is_same_v<E, SIPEvent::CallConnected>) {
                callConnected();
            } else if constexpr (std::is_same_v<E, SIPEvent::HeldEnded>) {
                heldEnded();
            } else if constexpr (std::is_same_v<E, SIPEvent::HeldResumed>) {
                heldResumed();
            } else if constexpr (std::is_same_v<E, SIPEvent::InCallAnnouncementEnded>) {
                editCall([](Call& c) {
                    c.activeAnnouncement.reset();
                    c.announcementStatus.reset();
                });
            }
        },
        event.payload());
}

void PhoneController::incomingCall(const QString& number, const std::optional<QString>& name)
{
    // A second caller during a call arrives as callWaiting.
    if (!current().isIdle())
        return;
    PhoneStore* store = store_.data();
    // The number's one look-up in the contacts for this ring; the call keeps what it found.
    const std::optional<Contact> contact = store ? store->contact(number) : std::nullopt;
    // Shown only once presentIncoming gets to it.
    ++incomingCalls_;
    call_->apply(Call::withParty(PhoneCallState::ringing(number), CallDirection::incoming, contact, name));
    carryOut(planFor(number, contact, LineUse::idle), number);
}

IncomingCallPlan PhoneController::planFor(const QString& number, const std::optional<Contact>& contact, LineUse line) const
{
    IncomingCaller caller{number, contact && contact->isVip(), false};
    IncomingCallSettings settings;
    settings.mode = mode_;
    settings.callWaitingEnabled = callWaitingEnabled_;
    if (const PhoneStore* store = store_.data()) {
        // The store's answer counts anonymous callers too, which the plan judges itself.
        caller.onBlockList = !CallFilterSettings::isAnonymous(number) && store->isBlocked(number);
        settings.announcements = store->announcementSettings();
        settings.vacation = store->vacation();
        settings.businessHours = store->businessHours();
        settings.callFilter = store->callFilter();
    }
    return planIncomingCall(caller, now(), settings, line);
}

void PhoneController::callEnded(const std::optional<QString>& reason)
{
    audio_->stopRinging();
    switch (stateKind()) {
    case PhoneCallState::Kind::ringing:
        finishCall(CallDirection::missed);
        break;
    case PhoneCallState::Kind::connected:
        finishCall(current().direction);
        break;
    case PhoneCallState::Kind::calling:
        finishCall(CallDirection::outgoing);
        if (reason)
            setLastError(reason);
        break;
    case PhoneCallState::Kind::idle:
        break;
    }
}

void PhoneController::announcementPhase(const QString& phase)
{
    switch (stateKind()) {
    case PhoneCallState::Kind::ringing:
        editCall([&](Call& c) { c.announcementStatus = phase; });
        break;
    case PhoneCallState::Kind::connected:
        if (current().activeAnnouncement || current().transferring)
            editCall([&](Call& c) { c.announcementStatus = phase; });
        break;
    case PhoneCallState::Kind::calling:
    case PhoneCallState::Kind::idle:
        break;
    }
}

void PhoneController::voicemailRecorded(const SIPEvent::VoicemailRecorded& recorded)
{
    const QString number = text(recorded.number);
    // With call waiting off the client answers a second caller with the busy announcement on
    // its own; a blocked caller leaves nothing there that he could not leave otherwise.
    if (recorded.whileBusy && planFor(number, store_ ? store_->contact(number) : std::nullopt, LineUse::inCall).blocked)
        return;
    if (!recorded.whileBusy && number == currentNumber())
        editCall([](Call& c) { c.voicemailRecorded = true; });
    PhoneStore* store = store_.data();
    if (!store)
        return;
    std::optional<VoiceMessage> message = store->addVoiceMessage(number, text(recorded.name), recorded.samples, recorded.whileBusy);
    if (!message)
        return;
    if (store->transcribeMessages()) {
        transcribe(*message, true);
        return;
    }
    if (notificationsEnabled_) {
        QString caller = message->name.value_or(QString());
        if (caller.isEmpty())
            caller = message->number.isEmpty() ? QStringLiteral("Unbekannt") : message->number;
        env_.notifier->showMessage(QStringLiteral("Neue Nachricht"), number,
                                   caller + QStringLiteral(" · ") + formatDuration(message->duration));
    }
}

void PhoneController::busyCallHandled(const QString& number, const std::optional<QString>& name)
{
    if (refusedWaiting_ == number) {
        refusedWaiting_.reset();
        return;
    }
    // A blocked caller who reached the busy announcement (call waiting off, so the client did
    // not ask) is no missed call: his row is the blocked one and nobody is told.
    if (planFor(number, store_ ? store_->contact(number) : std::nullopt, LineUse::inCall).blocked) {
        addHistoryRow(number, CallDirection::missed, 0, QStringLiteral("Gesperrt – abgewiesen"), QString(), std::nullopt);
        return;
    }
    if (store_) {
        addHistoryRow(number, CallDirection::missed, 0, QStringLiteral("Während eines Gesprächs – Ansage abgespielt"), QString(),
                      autoCallback(number) ? std::optional<bool>(true) : std::nullopt);
    }
    if (notificationsEnabled_) {
        const std::optional<Contact> contact = store_ ? store_->contact(number) : std::nullopt;
        const QString caller = CallTexts::notifiedParty(
            Call::withParty(PhoneCallState::ringing(number), CallDirection::missed, contact, name));
        notifyMissed(QStringLiteral("Anruf während deines Gesprächs"), number, caller,
                     caller + QStringLiteral(" hat die Besetzt-Ansage gehört."));
    }
}

void PhoneController::callWaiting(const QString& number, const std::optional<QString>& name)
{
    std::optional<Contact> contact = store_ ? store_->contact(number) : std::nullopt;
    // The client takes every second caller as waiting; the block list still decides first.
    if (const IncomingCallPlan plan = planFor(number, contact, LineUse::inCall); plan.blocked) {
        refuseBlockedWaiting(plan, number);
        return;
    }
    const Call waiting = Call::withParty(PhoneCallState::ringing(number), CallDirection::incoming, contact, name);
    call_->applyWaiting(waiting);
    startWaitingTone();
    if (notificationsEnabled_) {
        env_.notifier->showIncoming(CallTexts::waitingLead() + CallTexts::notifiedParty(waiting), number,
                                    CallTexts::waitingHint());
    }
}

void PhoneController::waitingEnded(const QString& number, bool announced)
{
    // A blocked caller never knocked and has his row; an announcement to him ends later.
    if (refusedWaiting_ == number) {
        if (!announced)
            refusedWaiting_.reset();
        return;
    }
    stopWaitingTone();
    env_.notifier->removeIncoming();
    const std::optional<Call> party = waitingCaller();
    call_->applyWaiting(std::nullopt);
    const std::optional<QString> note = party ? party->quickActionNote : std::nullopt;
    // The busy announcement's own event writes that caller's row.
    if (announced)
        return;
    if (store_) {
        addHistoryRow(number, CallDirection::missed, 0, note.value_or(QStringLiteral("Angeklopft – nicht angenommen")), QString(),
                      autoCallback(number) ? std::optional<bool>(true) : std::nullopt);
    }
    if (notificationsEnabled_ && !note) {
        const QString caller = party ? CallTexts::notifiedParty(*party) : number;
        notifyMissed(QStringLiteral("Verpasster Anruf (angeklopft)"), number, caller, caller);
    }
}

void PhoneController::callsSwapped(bool acceptedNew)
{
    stopWaitingTone();
    env_.notifier->removeIncoming();
    // The current call goes to the held place as it is, and the other one comes back.
    const Call running = current();
    if (acceptedNew && waitingCaller()) {
        Call accepted = *waitingCaller();
        accepted.startedAt = now();
        makeCurrent(accepted.resumed(now()), std::nullopt, running);
        return;
    }
    if (heldCall())
        makeCurrent(heldCall()->resumed(now()), waitingCaller(), running);
}

void PhoneController::callConnected()
{
    if (stateKind() != PhoneCallState::Kind::calling)
        return;
    editCall([&](Call& c) {
        c.state = PhoneCallState::connected(c.state.number());
        c.startedAt = now();
    });
    audio_->enableHeadsetMuteGesture();
}

void PhoneController::heldEnded()
{
    if (!heldCall())
        return;
    const Call held = *heldCall();
    const double duration = held.startedAt ? std::max(0.0, now() - *held.startedAt) : 0;
    if (PhoneStore* store = store_.data()) {
        if (duration > 0)
            store->completeCallbacks(held.number);
        std::optional<bool> callback;
        if (held.callbackNeeded || (held.direction == CallDirection::missed && autoCallback(held.number)))
            callback = true;
        // A quick action's note goes with its call, also into the held place.
        addHistoryRow(held.number, held.direction, duration, held.quickActionNote, held.memo, callback);
    }
    call_->applyHeld(std::nullopt);
}

void PhoneController::heldResumed()
{
    if (current().resumedFromHold) {
        // finishCall has already made the held call current.
        editCall([](Call& c) { c.resumedFromHold = false; });
        audio_->enableHeadsetMuteGesture();
        return;
    }
    if (heldCall()) {
        makeCurrent(heldCall()->resumed(now()), waitingCaller(), std::nullopt);
        audio_->enableHeadsetMuteGesture();
    }
}

void PhoneController::finishCall(CallDirection direction)
{
    if (mode_ == CallMode::sip)
        audio_->disableHeadsetMuteGesture();
    cancel(noAnswerTimer_);
    cancel(transferWatchTimer_);
    env_.notifier->removeIncoming();

    const Call ended = current();
    const double duration = ended.startedAt ? std::max(0.0, now() - *ended.startedAt) : 0;

    std::optional<QString> note;
    if (ended.blocked)
        note = ended.activeAnnouncement ? QStringLiteral("Gesperrt – abgewiesen") : QStringLiteral("Gesperrt – am Computer nicht geklingelt");
    else if (direction != CallDirection::missed || !ended.activeAnnouncement)
        note = std::nullopt;
    else if (ended.voicemailRecorded)
        note = QStringLiteral("Nachricht hinterlassen");
    else if (*ended.activeAnnouncement == AnnouncementAction::record)
        note = QStringLiteral("Ansage gehört, keine Nachricht");
    else
        note = QStringLiteral("Ansage abgespielt");
    if (note && ended.announcementReason)
        note = *ended.announcementReason + QStringLiteral(" – ") + *note;
    if (!note)
        note = ended.quickActionNote;

    if (!ended.number.isEmpty()) {
        if (PhoneStore* store = store_.data()) {
            if (duration > 0)
                store->completeCallbacks(ended.number);
            std::optional<bool> callback;
            if (!ended.blocked && (ended.callbackNeeded || (direction == CallDirection::missed && autoCallback(ended.number))))
                callback = true;
            addHistoryRow(ended.number, direction, duration, note, ended.memo, callback);
        }
        if (direction == CallDirection::missed && !ended.voicemailRecorded && !ended.blocked && !ended.quickActionNote
            && notificationsEnabled_) {
            const QString caller = CallTexts::notifiedParty(ended);
            notifyMissed(QStringLiteral("Verpasster Anruf"), ended.number, caller,
                         note ? caller + QStringLiteral(" · ") + *note : caller);
        }
    }

    // The empty call; nothing of the ended one is left.
    call_->apply(Call());
    // What the call (and a burst of them) left freed goes back to the system once calls rest.
    FreedMemory::giveBackAfter(env_.mainQueue, std::chrono::seconds(2));

    // The SIP client takes the held call back by itself and reports heldResumed.
    if (heldCall()) {
        Call back = heldCall()->resumed(now());
        back.resumedFromHold = true;
        makeCurrent(back, waitingCaller(), std::nullopt);
    }
}

void PhoneController::makeCurrent(const Call& call, const std::optional<Call>& waiting, const std::optional<Call>& held)
{
    // The SIP client reports the codec of the call it switches to just before the switch.
    Call next = call;
    next.isHD = current().isHD;
    call_->apply(next, waiting, held);
    // A call that comes back into the current place is one the user knows.
    call_->show();
    // The SIP client gives the new current call an unmuted engine; our recording follows.
    if (env_.inputMute->isMuted())
        env_.inputMute->setMuted(false);
}

void PhoneController::notifyMissed(const QString& title, const QString& number, const QString& caller, const QString& body)
{
    missed_.add({title, number, caller, body});
}

void PhoneController::stopWaitingTone()
{
    cancel(waitingToneTimer_);
    env_.knock->stop();
}

void PhoneController::addHistoryRow(const QString& number, CallDirection direction, double duration,
                                    const std::optional<QString>& note, const QString& memo, std::optional<bool> callbackNeeded)
{
    PhoneStore* store = store_.data();
    if (!store)
        return;
    CallRecord row;
    row.number = number;
    // The name known now; the name the caller signalled is never kept in the history.
    row.contactName = contactName(number);
    row.direction = direction;
    row.startedAt = now();
    row.duration = duration;
    row.note = note;
    row.memo = memoOf(memo);
    row.callbackNeeded = callbackNeeded;
    store->insertCall(row);
}

bool PhoneController::autoCallback(const QString& number) const
{
    return store_ && store_->autoCallbackForMissed() && !CallFilterSettings::isAnonymous(number);
}

std::optional<QString> PhoneController::contactName(const QString& number) const
{
    if (!store_)
        return std::nullopt;
    if (std::optional<Contact> contact = store_->contact(number))
        return contact->displayName();
    return std::nullopt;
}

// The caller's information and photo show the contact as it is now, also when it was edited,
// added or deleted during the call.
void PhoneController::followContacts()
{
    PhoneStore* store = store_.data();
    if (!store || current().isIdle())
        return;
    auto found = [store](Call call) {
        call.contact = store->contact(call.number);
        return call;
    };
    const std::optional<Call> waiting = waitingCaller();
    const std::optional<Call> held = heldCall();
    call_->apply(found(current()), waiting ? std::optional(found(*waiting)) : std::nullopt,
                 held ? std::optional(found(*held)) : std::nullopt);
}

} // namespace rz
