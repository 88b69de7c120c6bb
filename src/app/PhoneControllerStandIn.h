#pragma once

#include "router/RouterPhone.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace rz {

class PhoneController;

// Holds the place of the phone controller's later parts in the application shell until they
// are built: telephone links with the navigation requests they make, the presentation's two
// commands, the device watching, and what the router sync asks of the controller (the
// registrar of the real controller's account). Under the controller's names, so the callers
// stay as they are. It places no calls.
class PhoneControllerStandIn : public RouterPhone {
    Q_OBJECT
    Q_PROPERTY(QString requestedSection READ requestedSection WRITE setRequestedSection NOTIFY requestedSectionChanged)
    Q_PROPERTY(QString requestedDialNumber READ requestedDialNumber WRITE setRequestedDialNumber NOTIFY requestedDialNumberChanged)

public:
    explicit PhoneControllerStandIn(QObject* parent = nullptr);

    // The controller whose account names the registrar; none: the default registrar.
    void setController(const PhoneController* controller) { controller_ = controller; }
    void setOpenMainWindow(std::function<void()> open) { openMainWindow_ = std::move(open); }
    void startWatchingAudioDevices() {}
    // What the router sync asks of the controller.
    QString registrar() const override;
    void notifyBoxMessage(const QString&, const QString&, const QString&) override {}

    const QString& requestedSection() const { return requestedSection_; }
    void setRequestedSection(const QString& section);
    const QString& requestedDialNumber() const { return requestedDialNumber_; }
    void setRequestedDialNumber(const QString& number);

    // A tel:/callto: link: its number goes to the dial pad and the main window comes forward.
    Q_INVOKABLE void handleOpenURL(const QUrl& url);
    Q_INVOKABLE void simulateIncomingCall() {}
    Q_INVOKABLE void dial(const QString&) {}
    Q_INVOKABLE void showMainWindow();

signals:
    void requestedSectionChanged();
    void requestedDialNumberChanged();

private:
    const PhoneController* controller_ = nullptr;
    std::function<void()> openMainWindow_;
    QString requestedSection_;
    QString requestedDialNumber_;
};

} // namespace rz
