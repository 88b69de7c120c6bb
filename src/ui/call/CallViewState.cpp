#include "ui/call/CallViewState.h"

#include "calls/PhoneController.h"
#include "store/PhoneStore.h"
#include "store/records/RawEnum.h"
#include "ui/call/CallViewRules.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

CallViewState::CallViewState(QObject* parent)
    : CallViewState(SharedObjects::get().phone, SharedObjects::get().store, parent)
{
}

CallViewState::CallViewState(PhoneController* phone, PhoneStore* store, QObject* parent)
    : QObject(parent)
    , phone_(phone)
    , store_(store)
{
    if (phone) {
        for (auto signal : {&PhoneController::stateChanged, &PhoneController::modeChanged,
                            &PhoneController::remoteRingingChanged, &PhoneController::isMutedChanged,
                            &PhoneController::isHeldChanged, &PhoneController::holdPendingChanged,
                            &PhoneController::remoteHeldChanged, &PhoneController::startedAtChanged,
                            &PhoneController::waitingCallerChanged, &PhoneController::heldCallChanged,
                            &PhoneController::activeAnnouncementChanged, &PhoneController::transferringChanged,
                            &PhoneController::currentNameChanged, &PhoneController::currentNumberChanged})
            connect(phone, signal, this, &CallViewState::changed);
    }
    if (store) {
        connect(store->settings(), &StoreSettings::quickActionsChanged, this, &CallViewState::changed);
        connect(store->settings(), &StoreSettings::announcementSettingsChanged, this, &CallViewState::changed);
        connect(store->contactBook(), &ContactBook::contactsChanged, this, &CallViewState::changed);
    }
}

CallSituation CallViewState::situationOf(const PhoneController& phone, const PhoneStore* store)
{
    CallSituation s;
    s.state = phone.stateKind();
    s.mode = phone.mode();
    s.remoteRinging = phone.remoteRinging();
    s.isMuted = phone.isMuted();
    s.isHeld = phone.isHeld();
    s.holdPending = phone.holdPending();
    s.remoteHeld = phone.remoteHeld();
    s.hasStartedAt = phone.hasStartedAt();
    s.hasWaitingCaller = phone.hasWaitingCaller();
    s.hasHeldCall = phone.hasHeldCall();
    s.activeAnnouncement = phone.hasActiveAnnouncement();
    s.transferring = phone.transferring();
    s.holdMusic = store && store->announcementSettings().holdMusicEnabled;
    return s;
}

CallSituation CallViewState::situation() const
{
    return phone_ ? situationOf(*phone_, store_) : CallSituation();
}

void CallViewState::setToggled(bool on)
{
    if (on == toggled_)
        return;
    toggled_ = on;
    emit changed();
}

QString CallViewState::displayTitle() const
{
    if (!phone_)
        return {};
    const QString name = CallViewRules::singleLine(phone_->currentNameText());
    return name.isEmpty() ? CallViewRules::singleLine(phone_->currentNumber()) : name;
}

QString CallViewState::numberLine() const
{
    if (!phone_ || CallViewRules::singleLine(phone_->currentNameText()).isEmpty())
        return {};
    return CallViewRules::singleLine(phone_->currentNumber());
}

QByteArray CallViewState::photo() const
{
    if (!phone_ || !store_)
        return {};
    const std::optional<Contact> contact = store_->contact(phone_->currentNumber());
    return contact ? store_->photo(*contact).value_or(QByteArray()) : QByteArray();
}

QString CallViewState::statusText() const { return CallViewRules::statusText(situation()); }
QString CallViewState::heldLabel() const { return CallViewRules::heldLabel(situation()); }
QString CallViewState::remoteHeldLabel() const { return CallViewRules::remoteHeldLabel(situation()); }
QString CallViewState::mutedLabel() const { return CallViewRules::mutedLabel(situation()); }
QString CallViewState::holdTooltip() const { return CallViewRules::holdTooltip(situation().holdMusic); }

QString CallViewState::waitingTitle() const
{
    if (!phone_ || !phone_->waitingCaller())
        return {};
    return CallViewRules::partyTitle(QStringLiteral("Anklopfen: "), *phone_->waitingCaller(), true);
}

QString CallViewState::waitingNumber() const
{
    if (!phone_ || !phone_->waitingCaller() || CallViewRules::singleLine(phone_->waitingCaller()->nameText()).isEmpty())
        return {};
    return CallViewRules::singleLine(phone_->waitingCaller()->number);
}

QString CallViewState::waitingRawNumber() const
{
    return phone_ && phone_->waitingCaller() ? phone_->waitingCaller()->number : QString();
}

QString CallViewState::heldTitle() const
{
    if (!phone_ || !phone_->heldCall())
        return {};
    return CallViewRules::partyTitle(QStringLiteral("Gehalten: "), *phone_->heldCall(), false);
}

QDateTime CallViewState::heldSince() const
{
    return phone_ && phone_->heldCall() ? phone_->heldCall()->startedAtDateTime() : QDateTime();
}
bool CallViewState::ringing() const { return CallViewRules::showsRingingButtons(situation()); }
bool CallViewState::connected() const { return CallViewRules::showsControlRow(situation()); }
bool CallViewState::sipControls() const { return CallViewRules::showsSipControls(situation()); }
bool CallViewState::demo() const { return situation().mode == CallMode::demo; }
bool CallViewState::showsNote() const { return CallViewRules::showsNote(situation()); }

bool CallViewState::quickPanelAllowed() const
{
    return store_ && CallViewRules::quickPanelAllowed(situation(), store_->quickActions());
}

bool CallViewState::quickPanelVisible() const
{
    return CallViewRules::quickPanelVisible(quickPanelAllowed(), store_ && store_->quickActions().startVisible, toggled_);
}

QString CallViewState::quickPanelSide() const
{
    return rawValue(store_ ? store_->quickActions().side : QuickPanelSide::right);
}

bool CallViewState::returnAnswers(bool textFocused, bool popupOpen) const
{
    return CallViewRules::returnAnswers(situation(), textFocused, popupOpen);
}

bool CallViewState::escapeHangsUp(bool textFocused, bool popupOpen) const
{
    return CallViewRules::escapeHangsUp(situation(), textFocused, popupOpen);
}

} // namespace rz
