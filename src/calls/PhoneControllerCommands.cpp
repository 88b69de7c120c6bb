// The call commands of the views, the menu bar, the notifications and telephone links:
// dialling in the three modes, answering, refusing and ending the current call, the waiting
// and held calls, mute, hold, DTMF, the demo's incoming call, and bringing the main window
// forward.

#include "calls/PhoneController.h"

#include "calls/CallNumber.h"
#include "media/audio/AudioIO.h"
#include "platform/desktop/CallNotifier.h"
#include "platform/desktop/InputMute.h"
#include "platform/desktop/MicrophoneAccess.h"
#include "platform/desktop/PhoneHandoff.h"
#include "platform/desktop/WindowActivation.h"
#include "sounds/RingtonePlayer.h"
#include "store/PhoneStore.h"
#include "store/records/RawEnum.h"

#include <QRandomGenerator>

namespace rz {

namespace {

// Each command first checks the state of the current call and returns quietly or sets an error
// text when it does not fit. Dialling runs from a link or a call-back through dial() to one of
// three mode methods; the SIP and demo ones put a Call in place with beginCall. In SIP mode the
// commands pass the wish on to the client, and for waiting, held and swapped calls the Call
// records change only when the client's event comes back. Outside SIP mode, and in the showcase,
// the commands mostly change the Call alone. Ending a call goes through finishCall, which writes
// the history row.
constexpr std::chrono::milliseconds demoPickUp{2000};
constexpr qsizetype dtmfKept = 40;

QString callRunningText()
{
    return QStringLiteral("Es läuft bereits ein Anruf.");
}

QString notConnectedText()
{
    return QStringLiteral("Nicht mit der FRITZ!Box verbunden. Bitte unter Einstellungen die Zugangsdaten eintragen und "
                          "„Verbinden“ klicken.");
}

QString invalidNumberText(const QString& number)
{
    return QStringLiteral("Die Nummer \"") + number + QStringLiteral("\" ist ungültig.");
}

QString noHandoffProgramText()
{
    // The mode is named by its stored name, as the settings show it.
    return QStringLiteral("Kein Programm für Telefon-Links gefunden. Der Modus „") + rawValue(CallMode::iPhone)
           + QStringLiteral("“ braucht ein solches Programm auf diesem Computer.");
}

QString handoffFailedText()
{
    return QStringLiteral("Der Anruf konnte nicht gestartet werden. Ist das Programm für Telefon-Links eingerichtet?");
}

QString linkTooLongText()
{
    return QStringLiteral("Die Nummer im Telefon-Link ist zu lang (höchstens %1 Zeichen).").arg(CallNumber::maxLinkNumberLength);
}

// A landline of the demo's incoming call when the store knows no contact.
QString sampleNumber()
{
    return QStringLiteral("030 23125499");
}

} // namespace

// ---- Links and dialling.

void PhoneController::handleOpenURL(const QString& text)
{
    // An ignored link returns before the window is raised, so it has no visible effect; one that
    // is too long raises it, so that the error can be seen.
    const CallNumber::Link link = CallNumber::fromLink(text);
    switch (link.outcome) {
    case CallNumber::Link::Outcome::ignored:
        return;
    case CallNumber::Link::Outcome::tooLong:
        showMainWindow();
        setLastError(linkTooLongText());
        return;
    case CallNumber::Link::Outcome::number:
        break;
    }
    // During a call the number goes to the dial pad, because dial() would only report the running
    // call and drop the number.
    showMainWindow();
    // A link comes from outside: a router service code in it is only shown, never dialled.
    if (dialLinksImmediately_ && current().isIdle() && !CallNumber::isServiceCode(link.number))
        dial(link.number);
    else
        fillDialPad(link.number);
}

void PhoneController::fillDialPad(const QString& number)
{
    setRequestedDialNumber(number);
    setRequestedSection(PhoneSection::dial);
}

// A running audio test or preview is stopped before any check, so even blank text ends them. The
// trimmed text is passed on as typed; the SIP and iPhone paths each derive their own dialable form
// from it.
void PhoneController::dial(const QString& text)
{
    stopAudioTest();
    stopPreview();
    const QString number = text.trimmed();
    if (number.isEmpty())
        return;
    if (!current().isIdle()) {
        setLastError(callRunningText());
        return;
    }
    // Tested before mode_, so the showcase stays with the demo call even when SIP or iPhone mode
    // is set.
    if (env_.showcase) {
        startDemoCall(number);
        return;
    }
    switch (mode_) {
    case CallMode::sip:
        callViaSIP(number);
        break;
    case CallMode::iPhone:
        callViaIPhone(number);
        break;
    case CallMode::demo:
        startDemoCall(number);
        break;
    }
}

void PhoneController::callViaSIP(const QString& number)
{
    if (registration().state() != RegistrationStatus::State::registered) {
        setLastError(notConnectedText());
        return;
    }
    const QString dialString = CallNumber::dialString(number);
    if (dialString.isEmpty()) {
        setLastError(invalidNumberText(number));
        return;
    }
    // The call must be in the calling state before the client can report on it, since
    // callConnected ignores the event in any other state. The record keeps the number as typed,
    // while the client gets the dial string.
    beginCall(PhoneCallState::calling(number), CallDirection::outgoing, std::nullopt);
    SIPClient& client = sip();
    if (const auto& audio = client.audio())
        audio->setSettings(audioSettings());
    client.dial(dialString.toStdString());
}

void PhoneController::callViaIPhone(const QString& number)
{
    // The cleaned number is used only for the link; the history row and the contact look-up below
    // use the number as it was given.
    const QString kept = CallNumber::handoffNumber(number);
    if (kept.isEmpty()) {
        setLastError(invalidNumberText(number));
        return;
    }
    switch (env_.phoneHandoff->open(QStringLiteral("tel:") + kept)) {
    case PhoneHandoff::Result::noHandler:
        setLastError(noHandoffProgramText());
        return;
    case PhoneHandoff::Result::couldNotStart:
        setLastError(handoffFailedText());
        return;
    case PhoneHandoff::Result::started:
        break;
    }
    // The call runs on the other device; the controller stays idle and only keeps the row,
    // which it writes only for a call that was really handed over.
    if (PhoneStore* store = store_.data()) {
        CallRecord row;
        row.number = number;
        row.contactName = contactName(number);
        row.direction = CallDirection::outgoing;
        row.startedAt = now();
        // The row is written once, at the hand-over, and nothing here follows the call afterwards,
        // so its duration stays 0.
        row.duration = 0;
        store->insertCall(row);
    }
}

void PhoneController::startDemoCall(const QString& number)
{
    beginCall(PhoneCallState::calling(number), CallDirection::outgoing, std::nullopt);
    cancel(pendingTimer_);
    // The demo's other side picks up after two seconds. finishCall does not cancel this timer, so
    // the callback checks that the same number is still calling; otherwise it could connect a call
    // that has already ended.
    pendingTimer_ = after(demoPickUp, [this, number] {
        pendingTimer_.reset();
        if (state() != PhoneCallState::calling(number))
            return;
        editCall([&](Call& c) {
            c.state = PhoneCallState::connected(number);
            c.startedAt = now();
        });
    });
}

void PhoneController::beginCall(PhoneCallState state, CallDirection direction, const std::optional<QString>& name)
{
    // The contact is looked up before the state is moved from, as the look-up needs its number.
    const std::optional<Contact> contact = store_ ? store_->contact(state.number()) : std::nullopt;
    beginCall(std::move(state), direction, name, contact);
}

void PhoneController::beginCall(PhoneCallState state, CallDirection direction, const std::optional<QString>& name,
                                const std::optional<Contact>& contact)
{
    // apply() puts the call in place and show() presents it at once. A real incoming call takes
    // another way: incomingCall applies it and leaves the showing for later.
    call_->apply(Call::withParty(std::move(state), direction, contact, name));
    call_->show();
}

// ---- The current call.

void PhoneController::afterMicrophoneQuestion(std::function<void()> work)
{
    // Once the question has been answered, even with a refusal, the work runs immediately.
    // Otherwise it runs after the reply, possibly long after the calling method has returned; the
    // guarded pointer drops it if the controller is gone by then, since the work uses the
    // controller.
    if (env_.microphone->status() != MicrophoneAccess::Status::notDetermined) {
        work();
        return;
    }
    QPointer<PhoneController> self(this);
    env_.microphone->request([self, work = std::move(work)](bool) {
        if (self)
            work();
    });
}

void PhoneController::answer()
{
    if (stateKind() != PhoneCallState::Kind::ringing)
        return;
    audio_->stopRinging();
    cancel(noAnswerTimer_);
    env_.notifier->removeIncoming();
    // The call is answered whatever the user decides about the microphone.
    if (mode_ == CallMode::sip && !env_.showcase)
        afterMicrophoneQuestion([this] { sip().answer(); });
    // With activeAnnouncement cleared, late announcement phases no longer change the connected
    // call, unless it is being transferred. startedAt is the base for the duration in the history;
    // a call that never gets one counts as 0 seconds.
    editCall([&](Call& c) {
        c.activeAnnouncement.reset();
        c.announcementStatus.reset();
        c.state = PhoneCallState::connected(c.state.number());
        c.startedAt = now();
    });
    audio_->enableHeadsetMuteGesture();
}

void PhoneController::reject()
{
    if (stateKind() != PhoneCallState::Kind::ringing)
        return;
    audio_->stopRinging();
    cancel(noAnswerTimer_);
    env_.notifier->removeIncoming();
    if (mode_ == CallMode::sip && !env_.showcase)
        sip().reject();
    // A refused call is filed as missed, so it can also be marked for a call-back when the store
    // asks for that.
    finishCall(CallDirection::missed);
}

void PhoneController::hangUp()
{
    cancel(pendingTimer_);
    cancel(noAnswerTimer_);
    env_.notifier->removeIncoming();
    audio_->stopRinging();
    // The client is told before finishCall, which replaces the current call with an empty one or
    // the held one; afterwards this test would look at the wrong call.
    if (mode_ == CallMode::sip && !current().isIdle() && !env_.showcase)
        sip().hangUp();
    switch (stateKind()) {
    case PhoneCallState::Kind::calling:
        finishCall(CallDirection::outgoing);
        break;
    case PhoneCallState::Kind::ringing:
        finishCall(CallDirection::missed);
        break;
    case PhoneCallState::Kind::connected:
        // A connected call keeps its own direction in the history, while one that was still
        // ringing becomes missed.
        finishCall(current().direction);
        break;
    case PhoneCallState::Kind::idle:
        break;
    }
}

void PhoneController::acceptWaiting()
{
    if (!waitingCaller() || stateKind() != PhoneCallState::Kind::connected || mode_ != CallMode::sip)
        return;
    stopWaitingTone();
    // Only the request goes out here. The waiting caller becomes the current call, and the running
    // one the held call, when callsSwapped handles the client's event.
    afterMicrophoneQuestion([this] { sip().acceptWaiting(); });
}

void PhoneController::rejectWaiting()
{
    if (!waitingCaller())
        return;
    stopWaitingTone();
    // The waiting caller stays recorded until the client reports the end; waitingEnded then clears
    // it and sees to the history row.
    sip().rejectWaiting();
}

void PhoneController::swapCalls()
{
    if (!heldCall() || stateKind() != PhoneCallState::Kind::connected)
        return;
    // The two records change places in callsSwapped, not here, so a swap the client never reports
    // leaves them as they are.
    sip().swapCalls();
}

void PhoneController::toggleMute()
{
    if (stateKind() != PhoneCallState::Kind::connected)
        return;
    const bool muted = !isMuted();
    editCall([&](Call& c) { c.isMuted = muted; });
    if (mode_ != CallMode::sip || env_.showcase)
        return;
    if (const auto& audio = sip().audio())
        audio->setInputMuted(muted);
    // Kept in step with the call's flag because makeCurrent reads this mute to decide whether it
    // must be lifted when another call becomes current.
    env_.inputMute->setMuted(muted);
    if (!muted)
        audio_->releaseHeadsetMute();
}

void PhoneController::toggleHold()
{
    // While a hold request is open a second one is refused; HoldChanged or HoldFailed clears the
    // pending mark.
    if (stateKind() != PhoneCallState::Kind::connected || holdPending())
        return;
    if (mode_ != CallMode::sip || env_.showcase) {
        editCall([](Call& c) { c.isHeld = !c.isHeld; });
        return;
    }
    // The copy is needed because the next edit clears localHoldActive on a held call. Read
    // afterwards, the flag would always be false, and a hold with music would be ended with
    // setHold instead of setLocalHold.
    const Call before = current();
    editCall([](Call& c) {
        c.holdPending = true;
        if (c.isHeld)
            c.localHoldActive = false;
    });
    if (before.isHeld) {
        if (before.localHoldActive) {
            sip().setLocalHold(false);
        } else {
            sip().setHold(false);
        }
        return;
    }
    PhoneStore* store = store_.data();
    if (store && store->holdMusicSamples()) {
        // The caller hears the hold music; the call itself stays up.
        editCall([](Call& c) { c.localHoldActive = true; });
        sip().setLocalHold(true);
    } else {
        // Without hold music the client is asked for a real hold. In both cases isHeld changes
        // only with HoldChanged.
        sip().setHold(true);
    }
}

void PhoneController::restartAudio()
{
    if (mode_ != CallMode::sip || current().isIdle())
        return;
    if (const auto& audio = sip().audio())
        audio->restartAll();
}

void PhoneController::sendDTMF(const QString& text)
{
    if (stateKind() != PhoneCallState::Kind::connected || text.isEmpty())
        return;
    // Only the first character counts: "12" sends 1. The explicit range admits just ASCII digits,
    // star and hash, so the cast to char below loses nothing.
    const QChar key = text.front();
    const bool accepted = (key >= u'0' && key <= u'9') || key == u'*' || key == u'#';
    if (!accepted)
        return;
    // Only the kept text is limited: with 40 keys stored, the next one pushes out the oldest, but
    // its tone is still sent.
    editCall([&](Call& c) { c.dtmfTyped = (c.dtmfTyped + key).right(dtmfKept); });
    if (mode_ == CallMode::sip && !env_.showcase)
        sip().sendDTMF(char(key.unicode()));
}

void PhoneController::simulateIncomingCall()
{
    if (!current().isIdle())
        return;
    QString number = sampleNumber();
    if (PhoneStore* store = store_.data()) {
        const QList<Contact>& contacts = store->contacts();
        if (!contacts.isEmpty()) {
            // The showcase takes the first contact each time, so its picture is repeatable.
            // Otherwise the upper bound is exclusive: with 5 contacts the index runs from 0 to 4.
            const qsizetype pick = env_.showcase ? 0 : qsizetype(QRandomGenerator::global()->bounded(int(contacts.size())));
            // A contact with a blank phone leaves the sample number in place, so the call has a
            // number either way.
            if (!contacts[pick].phone.trimmed().isEmpty())
                number = contacts[pick].phone;
        }
    }
    // The call is begun directly, without planFor, so block list, announcements and business hours
    // play no part in it.
    beginCall(PhoneCallState::ringing(number), CallDirection::incoming, std::nullopt);
    if (!env_.showcase)
        audio_->startRinging();
}

// ---- Windows, notifications, requests.

void PhoneController::showMainWindow()
{
    // A new window is opened only when none could be raised and an opener has been set.
    if (!env_.windows->raiseMainWindow() && openMainWindow_)
        openMainWindow_();
}

void PhoneController::handleNotificationAction(const CallNotifier::Action& action)
{
    switch (action.kind) {
    case CallNotifier::Action::Kind::answer:
        showMainWindow();
        // A waiting caller goes first: the current call is then normally connected, and answer()
        // would do nothing for it.
        if (waitingCaller())
            acceptWaiting();
        else
            answer();
        break;
    case CallNotifier::Action::Kind::decline:
        if (waitingCaller())
            rejectWaiting();
        else if (stateKind() == PhoneCallState::Kind::ringing)
            reject();
        break;
    case CallNotifier::Action::Kind::callBack: {
        showMainWindow();
        const QString number = action.number.trimmed();
        // This word stands in for a caller without name or number in the message notification, so
        // it is not dialled.
        if (number.isEmpty() || number == u"Unbekannt")
            break;
        // The number came from the caller's signalling: a service code in it is only shown.
        if (CallNumber::isServiceCode(number))
            fillDialPad(number);
        else
            dial(number);
        break;
    }
    case CallNotifier::Action::Kind::openHistory:
        showMainWindow();
        setRequestedSection(PhoneSection::history);
        break;
    case CallNotifier::Action::Kind::openMessages:
        showMainWindow();
        setRequestedSection(PhoneSection::messages);
        break;
    case CallNotifier::Action::Kind::openApp:
        showMainWindow();
        break;
    }
}

} // namespace rz
