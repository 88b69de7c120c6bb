#pragma once

#include "router/RouterPhone.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace rz {

class PhoneStore;

// Holds the place of the phone controller in the application shell until the controller
// itself is built: the members the shell and its placeholder pages use, under the
// controller's names, so the QML that binds to them stays as it is. It places no calls.
class PhoneControllerStandIn : public RouterPhone {
    Q_OBJECT
    Q_PROPERTY(QString requestedSection READ requestedSection WRITE setRequestedSection NOTIFY requestedSectionChanged)
    Q_PROPERTY(QString requestedDialNumber READ requestedDialNumber WRITE setRequestedDialNumber NOTIFY requestedDialNumberChanged)

public:
    explicit PhoneControllerStandIn(QObject* parent = nullptr);

    void setStore(PhoneStore* store) { store_ = store; }
    PhoneStore* store() const { return store_; }
    void setOpenMainWindow(std::function<void()> open) { openMainWindow_ = std::move(open); }
    void autoConnectIfNeeded() {}
    void startWatchingAudioDevices() {}
    // The stored account has a user name, a registrar and a password (always so in the
    // presentation mode).
    bool accountIsComplete() const;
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
    PhoneStore* store_ = nullptr;
    std::function<void()> openMainWindow_;
    QString requestedSection_;
    QString requestedDialNumber_;
};

} // namespace rz
