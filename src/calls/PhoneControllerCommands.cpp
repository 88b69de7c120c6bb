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
    showMainWindow();
    // A link comes from outside: a router service code in it is only shown, never dialled.
    if (dialLinksImmediately_ && state_.kind() == PhoneCallState::Kind::idle && !CallNumber::isServiceCode(link.number))
        dial(link.number);
    else
        fillDialPad(link.number);
}

void PhoneController::fillDialPad(const QString& number)
{
    setRequestedDialNumber(number);
    setRequestedSection(PhoneSection::dial);
}

void PhoneController::dial(const QString& text)
{
    stopAudioTest();
    stopPreview();
    const QString number = text.trimmed();
    if (number.isEmpty())
        return;
    if (state_.kind() != PhoneCallState::Kind::idle) {
        setLastError(callRunningText());
        return;
    }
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
    if (registration_.state() != RegistrationStatus::State::registered) {
        setLastError(notConnectedText());
        return;
    }
    const QString dialString = CallNumber::dialString(number);
    if (dialString.isEmpty()) {
        setLastError(invalidNumberText(number));
        return;
    }
    beginCall(number, CallDirection::outgoing, std::nullopt);
    setState(PhoneCallState::calling(number));
    SIPClient& client = sip();
    if (const auto& audio = client.audio())
        audio->setSettings(audioSettings_);
    client.dial(dialString.toStdString());
}

void PhoneController::callViaIPhone(const QString& number)
{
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
        row.duration = 0;
        store->insertCall(row);
    }
}

void PhoneController::startDemoCall(const QString& number)
{
    beginCall(number, CallDirection::outgoing, std::nullopt);
    setState(PhoneCallState::calling(number));
    cancel(pendingTimer_);
    pendingTimer_ = after(demoPickUp, [this, number] {
        pendingTimer_.reset();
        if (state_ != PhoneCallState::calling(number))
            return;
        setState(PhoneCallState::connected(number));
        setStartedAt(now());
    });
}

void PhoneController::beginCall(const QString& number, CallDirection direction, const std::optional<QString>& name)
{
    const std::optional<Contact> contact = store_ ? store_->contact(number) : std::nullopt;
    setCurrentNumber(number);
    setCurrentName(contact ? std::optional<QString>(contact->displayName()) : name);
    direction_ = direction;
    setStartedAt(std::nullopt);
    setRemoteRinging(false);
    setMuted(false);
    setHeld(false);
    setHoldPending(false);
    setRemoteHeld(false);
    localHoldActive_ = false;
    setCurrentMemo(QString());
    setDtmfTyped(QString());
    quickActionNote_.reset();
    setCurrentCallbackNeeded(false);
    setAnnouncementReason(std::nullopt);
    blockedCall_ = false;
    setCurrentIsVIP(contact && contact->isVip());
}

// ---- The current call.

void PhoneController::stopRingingAndPreview()
{
    env_.ringer->stop();
    cancel(previewTimer_);
    setPreviewingTone(std::nullopt);
}

void PhoneController::afterMicrophoneQuestion(std::function<void()> work)
{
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
    if (state_.kind() != PhoneCallState::Kind::ringing)
        return;
    stopRingingAndPreview();
    cancel(noAnswerTimer_);
    env_.notifier->removeIncoming();
    setActiveAnnouncement(std::nullopt);
    setAnnouncementStatus(std::nullopt);
    // The call is answered whatever the user decides about the microphone.
    if (mode_ == CallMode::sip && !env_.showcase)
        afterMicrophoneQuestion([this] { sip().answer(); });
    setState(PhoneCallState::connected(state_.number()));
    setStartedAt(now());
    enableHeadsetMuteGesture();
}

void PhoneController::reject()
{
    if (state_.kind() != PhoneCallState::Kind::ringing)
        return;
    stopRingingAndPreview();
    cancel(noAnswerTimer_);
    env_.notifier->removeIncoming();
    if (mode_ == CallMode::sip && !env_.showcase)
        sip().reject();
    finishCall(CallDirection::missed);
}

void PhoneController::hangUp()
{
    cancel(pendingTimer_);
    cancel(noAnswerTimer_);
    env_.notifier->removeIncoming();
    stopRingingAndPreview();
    if (mode_ == CallMode::sip && state_.kind() != PhoneCallState::Kind::idle && !env_.showcase)
        sip().hangUp();
    switch (state_.kind()) {
    case PhoneCallState::Kind::calling:
        finishCall(CallDirection::outgoing);
        break;
    case PhoneCallState::Kind::ringing:
        finishCall(CallDirection::missed);
        break;
    case PhoneCallState::Kind::connected:
        finishCall(direction_);
        break;
    case PhoneCallState::Kind::idle:
        break;
    }
}

void PhoneController::acceptWaiting()
{
    if (!waitingCaller_ || state_.kind() != PhoneCallState::Kind::connected || mode_ != CallMode::sip)
        return;
    stopWaitingTone();
    afterMicrophoneQuestion([this] { sip().acceptWaiting(); });
}

void PhoneController::rejectWaiting()
{
    if (!waitingCaller_)
        return;
    stopWaitingTone();
    sip().rejectWaiting();
}

void PhoneController::swapCalls()
{
    if (!heldCall_ || state_.kind() != PhoneCallState::Kind::connected)
        return;
    sip().swapCalls();
}

void PhoneController::toggleMute()
{
    if (state_.kind() != PhoneCallState::Kind::connected)
        return;
    const bool muted = !isMuted_;
    setMuted(muted);
    if (mode_ != CallMode::sip || env_.showcase)
        return;
    if (const auto& audio = sip().audio())
        audio->setInputMuted(muted);
    env_.inputMute->setMuted(muted);
    if (!muted)
        releaseHeadsetMute();
}

void PhoneController::toggleHold()
{
    if (state_.kind() != PhoneCallState::Kind::connected || holdPending_)
        return;
    if (mode_ != CallMode::sip || env_.showcase) {
        setHeld(!isHeld_);
        return;
    }
    setHoldPending(true);
    if (isHeld_) {
        if (localHoldActive_) {
            localHoldActive_ = false;
            sip().setLocalHold(false);
        } else {
            sip().setHold(false);
        }
        return;
    }
    PhoneStore* store = store_.data();
    if (store && store->holdMusicSamples()) {
        // The caller hears the hold music; the call itself stays up.
        localHoldActive_ = true;
        sip().setLocalHold(true);
    } else {
        sip().setHold(true);
    }
}

void PhoneController::restartAudio()
{
    if (mode_ != CallMode::sip || state_.kind() == PhoneCallState::Kind::idle)
        return;
    if (const auto& audio = sip().audio())
        audio->restartAll();
}

void PhoneController::sendDTMF(const QString& text)
{
    if (state_.kind() != PhoneCallState::Kind::connected || text.isEmpty())
        return;
    const QChar key = text.front();
    const bool accepted = (key >= u'0' && key <= u'9') || key == u'*' || key == u'#';
    if (!accepted)
        return;
    setDtmfTyped((dtmfTyped_ + key).right(dtmfKept));
    if (mode_ == CallMode::sip && !env_.showcase)
        sip().sendDTMF(char(key.unicode()));
}

void PhoneController::simulateIncomingCall()
{
    if (state_.kind() != PhoneCallState::Kind::idle)
        return;
    QString number = sampleNumber();
    if (PhoneStore* store = store_.data()) {
        const QList<Contact>& contacts = store->contacts();
        if (!contacts.isEmpty()) {
            const qsizetype pick = env_.showcase ? 0 : qsizetype(QRandomGenerator::global()->bounded(int(contacts.size())));
            if (!contacts[pick].phone.trimmed().isEmpty())
                number = contacts[pick].phone;
        }
    }
    beginCall(number, CallDirection::incoming, std::nullopt);
    setState(PhoneCallState::ringing(number));
    if (!env_.showcase)
        startRinging();
}

// ---- Windows, notifications, requests.

void PhoneController::showMainWindow()
{
    if (!env_.windows->raiseMainWindow() && openMainWindow_)
        openMainWindow_();
}

void PhoneController::handleNotificationAction(const CallNotifier::Action& action)
{
    switch (action.kind) {
    case CallNotifier::Action::Kind::answer:
        showMainWindow();
        if (waitingCaller_)
            acceptWaiting();
        else
            answer();
        break;
    case CallNotifier::Action::Kind::decline:
        if (waitingCaller_)
            rejectWaiting();
        else if (state_.kind() == PhoneCallState::Kind::ringing)
            reject();
        break;
    case CallNotifier::Action::Kind::callBack: {
        showMainWindow();
        const QString number = action.number.trimmed();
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
