#pragma once

#include "router/RouterPhone.h"

#include <QPointer>
#include <QString>

namespace rz {

class PhoneController;

// The phone controller as the router sync sees it. The sync is built on the store alone and
// reaches the controller only through RouterPhone; the application shell, which makes both
// shared objects and wires them together, joins them with this adapter. It follows the
// controller's account (the registrar stands in for the router's address) and hands the
// router's new messages to the controller's notifications.
class PhoneControllerLink : public RouterPhone {
    Q_OBJECT
public:
    explicit PhoneControllerLink(PhoneController& controller, QObject* parent = nullptr);

    QString registrar() const override;
    void notifyBoxMessage(const QString& title, const QString& number, const QString& tamName) override;

private:
    void accountChanged();

    QPointer<PhoneController> controller_;
    QString registrar_;
};

} // namespace rz
