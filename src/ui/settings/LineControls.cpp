/*
 * Works out from the phone controller's account and registration state which line buttons are
 * usable. Each input, be it a controller signal, a new controller or a change of the form
 * password, ends in update(), which recomputes all three flags together and signals only when one
 * differs.
 */
#include "ui/settings/LineControls.h"

#include "calls/PhoneController.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

LineControls::LineControls(QObject* parent)
    : QObject(parent)
{
    setPhone(SharedObjects::get().phone);
}

void LineControls::setPhone(PhoneController* phone)
{
    // The old controller's signals are cut before the new one is stored. On the first call both
    // handles are empty and disconnecting them does nothing.
    disconnect(accountWatch_);
    disconnect(registrationWatch_);
    phone_ = phone;
    if (phone) {
        accountWatch_ = connect(phone, &PhoneController::accountChanged, this, &LineControls::update);
        registrationWatch_ = connect(phone, &PhoneController::registrationChanged, this, &LineControls::update);
    }
    update();
}

bool LineControls::connectAllowed(const SIPAccount& account, RegistrationStatus::State state)
{
    return account.isComplete() && state != RegistrationStatus::State::registering;
}

bool LineControls::disconnectAllowed(RegistrationStatus::State state)
{
    // Also true while registering, so an attempt under way can be ended although connecting is
    // barred.
    return state != RegistrationStatus::State::off;
}

void LineControls::setFormPassword(const QString& password)
{
    if (formPassword_ == password)
        return;
    formPassword_ = password;
    emit inputsChanged();
    update();
}

void LineControls::setUsesFormPassword(bool on)
{
    if (usesFormPassword_ == on)
        return;
    usesFormPassword_ = on;
    emit inputsChanged();
    update();
}

void LineControls::update()
{
    bool canConnect = false;
    bool canDisconnect = false;
    bool registered = false;
    if (phone_) {
        // A local copy: the typed password below is used for this judgement only and is not
        // written to the controller's account.
        SIPAccount account = phone_->account();
        if (usesFormPassword_)
            account.password = formPassword_;
        const RegistrationStatus::State state = phone_->registration().state();
        canConnect = connectAllowed(account, state);
        canDisconnect = disconnectAllowed(state);
        registered = state == RegistrationStatus::State::registered;
    }
    if (canConnect == canConnect_ && canDisconnect == canDisconnect_ && registered == registered_)
        return;
    // All three are stored before the signal, so a handler never reads a mix of old and new flags.
    canConnect_ = canConnect;
    canDisconnect_ = canDisconnect;
    registered_ = registered;
    emit stateChanged();
}

} // namespace rz
