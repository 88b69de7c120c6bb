/*
 * Offers QML the call view's values, worked out afresh at each read from the phone controller and
 * the store. situation() copies the current call into a CallSituation, and CallViewRules turns
 * that into texts, kinds and decisions; names, numbers, photo and times come straight from the
 * call. Only the panel toggle is kept here. The single signal changed() makes bindings read again,
 * so a source that can alter a value has to be connected to it. Phone and store may be null, and
 * the getters then fall back to empty or default values.
 */
#include "ui/call/CallViewState.h"

#include "calls/CallTexts.h"
#include "calls/PhoneController.h"
#include "store/PhoneStore.h"
#include "store/records/RawEnum.h"
#include "ui/call/CallViewRules.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

// The shared pointers are read once, at construction, so the shared objects must be set up before
// QML creates this one.
CallViewState::CallViewState(QObject* parent)
    : CallViewState(SharedObjects::get().phone, SharedObjects::get().store, parent)
{
}

CallViewState::CallViewState(PhoneController* phone, PhoneStore* store, QObject* parent)
    : QObject(parent)
    , phone_(phone)
    , store_(store)
{
    // Whatever of the calls and the mode changed, the call says so once.
    if (phone)
        connect(phone->call(), &CurrentCall::changed, this, &CallViewState::changed);
    if (store) {
        // Feeds the quick panel's permission, visibility and side.
        connect(store->settings(), &StoreSettings::quickActionsChanged, this, &CallViewState::changed);
        // Feeds holdMusic, and with it the held label and the hold tooltip. A getter that reads a
        // further setting needs that setting's signal connected here as well.
        connect(store->settings(), &StoreSettings::announcementSettingsChanged, this, &CallViewState::changed);
    }
}

CallSituation CallViewState::situationOf(const CurrentCall& calls, const PhoneStore* store)
{
    // Optional parts of the call are reduced to flags, so the rules see whether there is a start
    // time or an announcement, not which one.
    const Call& call = calls.value();
    CallSituation s;
    s.state = call.state.kind();
    s.mode = calls.mode();
    s.remoteRinging = call.remoteRinging;
    s.isMuted = call.isMuted;
    s.isHeld = call.isHeld;
    s.holdPending = call.holdPending;
    s.remoteHeld = call.remoteHeld;
    s.hasStartedAt = call.startedAt.has_value();
    s.hasWaitingCaller = calls.hasWaiting();
    s.hasHeldCall = calls.hasHeld();
    s.activeAnnouncement = call.activeAnnouncement.has_value();
    s.transferring = call.transferring;
    // Without a store hold music counts as off.
    s.holdMusic = store && store->announcementSettings().holdMusicEnabled;
    return s;
}

CallSituation CallViewState::situation() const
{
    // Without a phone the default snapshot applies: idle, SIP, all flags off.
    return phone_ ? situationOf(*phone_->call(), store_) : CallSituation();
}

void CallViewState::setToggled(bool on)
{
    // An unchanged value must stay silent, as changed() makes the bindings of all properties read
    // again.
    if (on == toggled_)
        return;
    toggled_ = on;
    emit changed();
}

QString CallViewState::displayTitle() const
{
    if (!phone_)
        return {};
    const QString name = CallViewRules::singleLine(phone_->call()->name());
    // The name is judged after cleaning, so one made only of blanks or line breaks gives way to
    // the number.
    return name.isEmpty() ? CallViewRules::singleLine(phone_->call()->number()) : name;
}

QString CallViewState::numberLine() const
{
    // Uses the same test as displayTitle(): if the number is already the title, this line stays
    // empty and the number does not appear twice.
    if (!phone_ || CallViewRules::singleLine(phone_->call()->name()).isEmpty())
        return {};
    return CallViewRules::singleLine(phone_->call()->number());
}

QByteArray CallViewState::photo() const
{
    if (!phone_ || !store_)
        return {};
    const std::optional<Contact>& contact = phone_->call()->value().contact;
    // Empty both when the call has no contact and when the store has no photo for it.
    return contact ? store_->photo(*contact).value_or(QByteArray()) : QByteArray();
}

QString CallViewState::statusText() const { return CallViewRules::statusText(situation()); }
QString CallViewState::heldLabel() const { return CallViewRules::heldLabel(situation()); }
QString CallViewState::remoteHeldLabel() const { return CallViewRules::remoteHeldLabel(situation()); }
QString CallViewState::mutedLabel() const { return CallViewRules::mutedLabel(situation()); }
QString CallViewState::holdTooltip() const { return CallViewRules::holdTooltip(situation().holdMusic); }

QString CallViewState::waitingTitle() const
{
    if (!phone_ || !phone_->call()->waiting())
        return {};
    // The last argument allows the VIP mark; heldTitle() passes false, so a held VIP is shown
    // without it.
    return CallViewRules::partyTitle(CallTexts::waitingLead(), *phone_->call()->waiting(), true);
}

QString CallViewState::waitingNumber() const
{
    // Same test on the name as in partyTitle(), so title and number line cannot both show the
    // number.
    if (!phone_ || !phone_->call()->waiting() || CallViewRules::singleLine(phone_->call()->waiting()->nameText()).isEmpty())
        return {};
    return CallViewRules::singleLine(phone_->call()->waiting()->number);
}

QString CallViewState::waitingRawNumber() const
{
    // The number as the call holds it, not passed through singleLine() and given even when no name
    // is known, unlike waitingNumber().
    return phone_ && phone_->call()->waiting() ? phone_->call()->waiting()->number : QString();
}

QString CallViewState::heldTitle() const
{
    if (!phone_ || !phone_->call()->held())
        return {};
    return CallViewRules::partyTitle(CallTexts::heldLead(), *phone_->call()->held(), false);
}

QDateTime CallViewState::heldSince() const
{
    // Without a held call the result is an invalid QDateTime, so isValid() tells the cases apart.
    return phone_ && phone_->call()->held() ? phone_->call()->held()->startedAtDateTime() : QDateTime();
}
bool CallViewState::ringing() const { return CallViewRules::showsRingingButtons(situation()); }
bool CallViewState::connected() const { return CallViewRules::showsControlRow(situation()); }
bool CallViewState::sipControls() const { return CallViewRules::showsSipControls(situation()); }
bool CallViewState::demo() const { return situation().mode == CallMode::demo; }
bool CallViewState::showsNote() const { return CallViewRules::showsNote(situation()); }

bool CallViewState::quickPanelAllowed() const
{
    // The settings live in the store, so without one the panel is refused, even for a ringing
    // call.
    return store_ && CallViewRules::quickPanelAllowed(situation(), store_->quickActions());
}

bool CallViewState::quickPanelVisible() const
{
    // The toggle is relative to the start setting: startVisible true and toggled true hides the
    // panel, startVisible false and toggled true shows it. If the panel is not allowed, neither
    // matters.
    return CallViewRules::quickPanelVisible(quickPanelAllowed(), store_ && store_->quickActions().startVisible, toggled_);
}

QString CallViewState::quickPanelSide() const
{
    // Without a store the side is the right one, so QML gets a usable value in this case too.
    return rawValue(store_ ? store_->quickActions().side : QuickPanelSide::right);
}

bool CallViewState::returnAnswers(bool textFocused, bool popupOpen) const
{
    // Focus and popup state come from the caller, as this object knows only the call and the
    // store.
    return CallViewRules::returnAnswers(situation(), textFocused, popupOpen);
}

bool CallViewState::escapeHangsUp(bool textFocused, bool popupOpen) const
{
    return CallViewRules::escapeHangsUp(situation(), textFocused, popupOpen);
}

} // namespace rz
