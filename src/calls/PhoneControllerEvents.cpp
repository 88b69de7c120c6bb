// What the SIP client reports: registration results, calls that arrive, connect and end,
// hold, notices, announcements and recorded messages, waiting and held calls. The end of
// the current call becomes one history row with its German note and, when it was missed, a
// notification.

#include "calls/PhoneController.h"

#include "platform/desktop/CallNotifier.h"
#include "platform/desktop/InputMute.h"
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

// The SIP client's rejection texts that no retry can mend: a wrong password, or a 403.
bool rejectsCredentials(const std::string& message)
{
    return message.find("Passwort") != std::string::npos || message.find("403") != std::string::npos;
}

} // namespace

void PhoneController::handle(const SIPEvent& event)
{
    std::visit(
        [this](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            const bool idle = state_.kind() == PhoneCallState::Kind::idle;
            if constexpr (std::is_same_v<E, SIPEvent::Registration>) {
                registrationEvent(e.status);
            } else if constexpr (std::is_same_v<E, SIPEvent::IncomingCall>) {
                incomingCall(text(e.number), text(e.name));
            } else if constexpr (std::is_same_v<E, SIPEvent::CallEnded>) {
                callEnded(text(e.reason));
            } else if constexpr (std::is_same_v<E, SIPEvent::HoldChanged>) {
                if (state_.kind() == PhoneCallState::Kind::connected) {
                    setHoldPending(false);
                    setHeld(e.local);
                    setRemoteHeld(e.remote);
                }
            } else if constexpr (std::is_same_v<E, SIPEvent::HoldFailed>) {
                setHoldPending(false);
                if (!idle)
                    setLastError(text(e.text));
            } else if constexpr (std::is_same_v<E, SIPEvent::AudioNotice>) {
                if (!idle)
                    showAudioNotice(text(e.text));
            } else if constexpr (std::is_same_v<E, SIPEvent::Message>) {
                setLastError(text(e.text));
            } else if constexpr (std::is_same_v<E, SIPEvent::AnnouncementPhase>) {
                announcementPhase(text(e.text));
            } else if constexpr (std::is_same_v<E, SIPEvent::VoicemailRecorded>) {
                voicemailRecorded(e);
            } else if constexpr (std::is_same_v<E, SIPEvent::BusyCallHandled>) {
                busyCallHandled(text(e.number), text(e.name));
            } else if constexpr (std::is_same_v<E, SIPEvent::CodecInfo>) {
                setHDCall(!idle && e.hd);
            } else if constexpr (std::is_same_v<E, SIPEvent::CallWaiting>) {
                callWaiting(text(e.number), text(e.name));
            } else if constexpr (std::is_same_v<E, SIPEvent::WaitingEnded>) {
                waitingEnded(text(e.number), e.announced);
            } else if constexpr (std::is_same_v<E, SIPEvent::CallsSwapped>) {
                callsSwapped(e.acceptedNew);
            } else if constexpr (std::is_same_v<E, SIPEvent::TransferFailed>) {
                cancel(transferWatchTimer_);
                setTransferring(false);
                setAnnouncementStatus(std::nullopt);
                quickActionNote_.reset();
                if (!idle)
                    setLastError(text(e.text));
            } else if constexpr (std::is_same_v<E, SIPEvent::RemoteRinging>) {
                setRemoteRinging(true);
            } else if constexpr (std::is_same_v<E, SIPEvent::CallConnected>) {
                callConnected();
            } else if constexpr (std::is_same_v<E, SIPEvent::HeldEnded>) {
                heldEnded();
            } else if constexpr (std::is_same_v<E, SIPEvent::HeldResumed>) {
                heldResumed();
            } else if constexpr (std::is_same_v<E, SIPEvent::InCallAnnouncementEnded>) {
                setActiveAnnouncement(std::nullopt);
                setAnnouncementStatus(std::nullopt);
            }
        },
        event.payload());
}

void PhoneController::registrationEvent(const RegistrationStatus& status)
{
    setRegistration(status);
    switch (status.state()) {
    case RegistrationStatus::State::off:
    case RegistrationStatus::State::registering:
        break;
    case RegistrationStatus::State::registered:
        reconnectDelay_ = initialReconnectDelay;
        break;
    case RegistrationStatus::State::failed:
        if (rejectsCredentials(status.message()))
            break;
        scheduleReconnect(reconnectDelay_);
        // Doubles even when no attempt could be planned (reconnection off, another mode).
        reconnectDelay_ = std::min(reconnectDelay_ * 2, maxReconnectDelay);
        break;
    }
}

void PhoneController::incomingCall(const QString& number, const std::optional<QString>& name)
{
    // A second caller during a call arrives as callWaiting.
    if (state_.kind() != PhoneCallState::Kind::idle)
        return;
    beginCall(number, CallDirection::incoming, name);
    setState(PhoneCallState::ringing(number));
    setActiveAnnouncement(std::nullopt);
    setAnnouncementStatus(std::nullopt);
    voicemailForCurrentCall_ = false;
    handleIncomingRules(number);
}

void PhoneController::callEnded(const std::optional<QString>& reason)
{
    env_.ringer->stop();
    cancel(previewTimer_);
    setPreviewingTone(std::nullopt);
    switch (state_.kind()) {
    case PhoneCallState::Kind::ringing:
        finishCall(CallDirection::missed);
        break;
    case PhoneCallState::Kind::connected:
        finishCall(direction_);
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
    switch (state_.kind()) {
    case PhoneCallState::Kind::ringing:
        setAnnouncementStatus(phase);
        break;
    case PhoneCallState::Kind::connected:
        if (activeAnnouncement_ || transferring_)
            setAnnouncementStatus(phase);
        break;
    case PhoneCallState::Kind::calling:
    case PhoneCallState::Kind::idle:
        break;
    }
}

void PhoneController::voicemailRecorded(const SIPEvent::VoicemailRecorded& recorded)
{
    const QString number = text(recorded.number);
    if (!recorded.whileBusy && number == currentNumber_)
        voicemailForCurrentCall_ = true;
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
    if (store_) {
        addHistoryRow(number, CallDirection::missed, 0, QStringLiteral("Während eines Gesprächs – Ansage abgespielt"), QString(),
                      autoCallback(number) ? std::optional<bool>(true) : std::nullopt);
    }
    if (notificationsEnabled_) {
        QString caller = contactName(number).value_or(name.value_or(number));
        env_.notifier->showMissed(QStringLiteral("Anruf während deines Gesprächs"), number,
                                  caller + QStringLiteral(" hat die Besetzt-Ansage gehört."));
    }
}

void PhoneController::callWaiting(const QString& number, const std::optional<QString>& name)
{
    std::optional<Contact> contact = store_ ? store_->contact(number) : std::nullopt;
    CallParty party;
    party.number = number;
    party.name = contact ? std::optional<QString>(contact->displayName()) : name;
    party.direction = CallDirection::incoming;
    party.isVIP = contact && contact->isVip();
    setWaitingCaller(party);
    startWaitingTone();
    if (notificationsEnabled_) {
        env_.notifier->showIncoming(QStringLiteral("Anklopfen: ") + party.name.value_or(number), number,
                                    QStringLiteral("„Annehmen“ hält dein aktuelles Gespräch"));
    }
}

void PhoneController::waitingEnded(const QString& number, bool announced)
{
    stopWaitingTone();
    env_.notifier->removeIncoming();
    const std::optional<CallParty> party = waitingCaller_;
    setWaitingCaller(std::nullopt);
    const std::optional<QString> note = std::exchange(waitingActionNote_, std::nullopt);
    // The busy announcement's own event writes that caller's row.
    if (announced)
        return;
    if (store_) {
        addHistoryRow(number, CallDirection::missed, 0, note.value_or(QStringLiteral("Angeklopft – nicht angenommen")), QString(),
                      autoCallback(number) ? std::optional<bool>(true) : std::nullopt);
    }
    if (notificationsEnabled_ && !note) {
        QString caller = number;
        if (party)
            caller = party->name.value_or(party->number);
        env_.notifier->showMissed(QStringLiteral("Verpasster Anruf (angeklopft)"), number, caller);
    }
}

void PhoneController::callsSwapped(bool acceptedNew)
{
    stopWaitingTone();
    env_.notifier->removeIncoming();
    const CallParty current = currentParty();
    if (acceptedNew && waitingCaller_) {
        CallParty accepted = *waitingCaller_;
        accepted.startedAt = now();
        setWaitingCaller(std::nullopt);
        setHeldCall(current);
        applyParty(accepted);
        return;
    }
    if (heldCall_) {
        const CallParty held = *heldCall_;
        setHeldCall(current);
        applyParty(held);
    }
}

void PhoneController::callConnected()
{
    if (state_.kind() != PhoneCallState::Kind::calling)
        return;
    setState(PhoneCallState::connected(state_.number()));
    setStartedAt(now());
    enableHeadsetMuteGesture();
}

void PhoneController::heldEnded()
{
    if (!heldCall_)
        return;
    const CallParty held = *heldCall_;
    const double duration = held.startedAt ? std::max(0.0, now() - *held.startedAt) : 0;
    if (PhoneStore* store = store_.data()) {
        if (duration > 0)
            store->completeCallbacks(held.number);
        std::optional<bool> callback;
        if (held.callback || (held.direction == CallDirection::missed && autoCallback(held.number)))
            callback = true;
        addHistoryRow(held.number, held.direction, duration, std::nullopt, held.memo, callback);
    }
    setHeldCall(std::nullopt);
}

void PhoneController::heldResumed()
{
    if (resumedFromHold_) {
        // finishCall has already made the held call current.
        resumedFromHold_ = false;
        enableHeadsetMuteGesture();
        return;
    }
    if (heldCall_) {
        const CallParty held = *heldCall_;
        setHeldCall(std::nullopt);
        applyParty(held);
        enableHeadsetMuteGesture();
    }
}

void PhoneController::finishCall(CallDirection direction)
{
    if (mode_ == CallMode::sip)
        disableHeadsetMuteGesture();
    cancel(noAnswerTimer_);
    cancel(transferWatchTimer_);
    env_.notifier->removeIncoming();

    const double duration = startedAt_ ? std::max(0.0, now() - *startedAt_) : 0;

    std::optional<QString> note;
    if (blockedCall_)
        note = activeAnnouncement_ ? QStringLiteral("Gesperrt – abgewiesen") : QStringLiteral("Gesperrt – am Computer nicht geklingelt");
    else if (direction != CallDirection::missed || !activeAnnouncement_)
        note = std::nullopt;
    else if (voicemailForCurrentCall_)
        note = QStringLiteral("Nachricht hinterlassen");
    else if (*activeAnnouncement_ == AnnouncementAction::record)
        note = QStringLiteral("Ansage gehört, keine Nachricht");
    else
        note = QStringLiteral("Ansage abgespielt");
    if (note && announcementReason_)
        note = *announcementReason_ + QStringLiteral(" – ") + *note;

    setTransferring(false);
    const bool hadQuickActionNote = quickActionNote_.has_value();
    if (!note)
        note = quickActionNote_;
    quickActionNote_.reset();

    if (!currentNumber_.isEmpty()) {
        if (PhoneStore* store = store_.data()) {
            if (duration > 0)
                store->completeCallbacks(currentNumber_);
            std::optional<bool> callback;
            if (!blockedCall_
                && (currentCallbackNeeded_ || (direction == CallDirection::missed && autoCallback(currentNumber_))))
                callback = true;
            addHistoryRow(currentNumber_, direction, duration, note, currentMemo_, callback);
        }
        if (direction == CallDirection::missed && !voicemailForCurrentCall_ && !blockedCall_ && !hadQuickActionNote
            && notificationsEnabled_) {
            QString body = currentName_.value_or(currentNumber_);
            if (note)
                body += QStringLiteral(" · ") + *note;
            env_.notifier->showMissed(QStringLiteral("Verpasster Anruf"), currentNumber_, body);
        }
    }

    setActiveAnnouncement(std::nullopt);
    setAnnouncementStatus(std::nullopt);
    setAnnouncementReason(std::nullopt);
    voicemailForCurrentCall_ = false;
    blockedCall_ = false;
    setCurrentMemo(QString());
    setDtmfTyped(QString());
    setCurrentCallbackNeeded(false);
    setCurrentIsVIP(false);
    setHDCall(false);
    setState(PhoneCallState::idle());
    setRemoteRinging(false);
    setMuted(false);
    setHeld(false);
    setHoldPending(false);
    setRemoteHeld(false);
    localHoldActive_ = false;
    setCurrentNumber(QString());
    setCurrentName(std::nullopt);
    setStartedAt(std::nullopt);

    // The SIP client takes the held call back by itself and reports heldResumed.
    if (heldCall_) {
        const CallParty held = *heldCall_;
        setHeldCall(std::nullopt);
        resumedFromHold_ = true;
        applyParty(held);
    }
}

CallParty PhoneController::currentParty() const
{
    CallParty party;
    party.number = currentNumber_;
    party.name = currentName_;
    party.direction = direction_;
    party.startedAt = startedAt_;
    party.memo = currentMemo_;
    party.callback = currentCallbackNeeded_;
    party.isVIP = currentIsVIP_;
    return party;
}

void PhoneController::applyParty(const CallParty& party)
{
    setDtmfTyped(QString());
    setCurrentNumber(party.number);
    setCurrentName(party.name);
    direction_ = party.direction;
    setStartedAt(party.startedAt.value_or(now()));
    setCurrentMemo(party.memo);
    setCurrentCallbackNeeded(party.callback);
    setCurrentIsVIP(party.isVIP);
    setMuted(false);
    // The SIP client gives the new current call an unmuted engine; our recording follows.
    if (env_.inputMute->isMuted())
        env_.inputMute->setMuted(false);
    setHeld(false);
    setHoldPending(false);
    setRemoteHeld(false);
    localHoldActive_ = false;
    setActiveAnnouncement(std::nullopt);
    setAnnouncementStatus(std::nullopt);
    setState(PhoneCallState::connected(party.number));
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

} // namespace rz
