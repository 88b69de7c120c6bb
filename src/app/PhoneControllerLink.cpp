/*
 * Passes the controller's registrar and message notifications through the RouterPhone interface,
 * narrowing its general account signal to registrar changes.
 */
#include "app/PhoneControllerLink.h"

#include "calls/PhoneController.h"

namespace rz {

PhoneControllerLink::PhoneControllerLink(PhoneController& controller, QObject* parent)
    : RouterPhone(parent)
    , controller_(&controller)
    , registrar_(controller.account().registrar)
{
    connect(&controller, &PhoneController::accountChanged, this, &PhoneControllerLink::accountChanged);
}

QString PhoneControllerLink::registrar() const
{
    // The QPointer turns null once the controller is destroyed; the registrar is then empty.
    return controller_ ? controller_->account().registrar : QString();
}

void PhoneControllerLink::notifyBoxMessage(const QString& title, const QString& number, const QString& tamName)
{
    if (controller_)
        controller_->notifyBoxMessage(title, number, tamName);
}

void PhoneControllerLink::accountChanged()
{
    // The account changes field by field; only a new registrar concerns the router sync.
    const QString registrar = this->registrar();
    if (registrar == registrar_)
        return;
    // Stored before the signal, so a slot that triggers another account change compares against
    // the new value.
    registrar_ = registrar;
    emit registrarChanged();
}

} // namespace rz
