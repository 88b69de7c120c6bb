#pragma once

#include "calls/GuardedTimers.h"
#include "calls/RegistrationState.h"
#include "sip/RegistrationStatus.h"
#include "sip/SIPClient.h"
#include "store/account/CallMode.h"
#include "store/account/SIPAccount.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace rz {

class MicrophoneAccess;
class NetworkPathMonitor;
class Preferences;
class WakeMonitor;

// The line at the router, kept by the controller (Phone.line): registering and unregistering,
// the registration the SIP client reports, whether the keychain holds the password, and the
// automatic re-registration after failures, wake-ups and network changes with its back-off.
// The line never interrupts a call; what it needs of the phone around it (the mode, the
// account, whether a call runs, the SIP client, where errors go) it asks its Owner.
//   Phone.line.registration   Phone.line.registrationMessage   Phone.line.autoReconnect
class PhoneLine : public QObject {
    Q_OBJECT
    Q_PROPERTY(rz::RegistrationStateEnum::Value registration READ registrationState NOTIFY registrationChanged)
    // The SIP client's German text when the registration failed; "" otherwise.
    Q_PROPERTY(QString registrationMessage READ registrationMessage NOTIFY registrationChanged)
    // Whether the keychain is known to hold the account's password: it was loaded from there,
    // or the last save when connecting succeeded (a save can fail).
    Q_PROPERTY(bool passwordStored READ passwordStored NOTIFY passwordStoredChanged)
    // Register again by itself after failures, wake-ups and network changes; stored at once.
    Q_PROPERTY(bool autoReconnect READ autoReconnect WRITE setAutoReconnect NOTIFY autoReconnectChanged)

public:
    // What the line asks of the phone that owns it.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual CallMode mode() const = 0;
        virtual const SIPAccount& account() const = 0;
        // The store saved the account's password in the keychain.
        virtual bool accountPasswordInKeychain() const = 0;
        virtual bool callInProgress() const = 0;
        virtual void hangUp() = 0;
        virtual SIPClient& sip() = 0;
        // A German text the user must see.
        virtual void reportError(const QString& text) = 0;
        // A registration is about to start: the SIP client gets the standing plans and audio.
        virtual void lineStarting() = 0;
    };

    // Saves the SIP password in the keychain; answers whether the keychain really holds it now.
    using PasswordSaver = std::function<bool(const QString&)>;

    struct Environment {
        Preferences* preferences = nullptr;
        bool showcase = false; // the presentation line seems ready and never reaches a router
        std::shared_ptr<SerialQueue> mainQueue;
        PasswordSaver savePassword;
        MicrophoneAccess* microphone = nullptr;
        WakeMonitor* wakeMonitor = nullptr;
        NetworkPathMonitor* networkMonitor = nullptr;
        std::uint16_t registrarPort = 0;  // 0: the account's port
    };

    PhoneLine(Owner& owner, Environment environment, QObject* parent = nullptr);

    // The start-up step, once per process: watches wake-ups and the network, and registers
    // when the account is complete and set to connect by itself.
    void autoConnectIfNeeded();
    // Registers with the current account; failures go to the owner's error and registration.
    void connect();
    // Ends any call and unregisters; the line then stays off until connect().
    void disconnect();
    // What the SIP client reports; a failure that no retry can mend is not retried.
    void registrationReported(const RegistrationStatus& status);

    // A store came: the password it holds came from the keychain (none: not known there).
    void setKeychainPassword(const std::optional<QString>& password) { storedPassword_ = password; }
    // The account or where its password is kept changed.
    void updatePasswordStored();

    const RegistrationStatus& registration() const { return registration_; }
    RegistrationStateEnum::Value registrationState() const { return RegistrationStateEnum::of(registration_.state()); }
    QString registrationMessage() const { return QString::fromStdString(registration_.message()); }
    bool passwordStored() const { return passwordStored_; }
    bool autoReconnect() const { return autoReconnect_; }
    void setAutoReconnect(bool on);
    // The back-off of the next automatic reconnection, and whether one is planned (for the
    // diagnostics and tests).
    double reconnectDelay() const { return reconnectDelay_; }
    bool reconnectPending() const { return reconnectTimer_ != nullptr; }

    static constexpr double initialReconnectDelay = 30;
    static constexpr double maxReconnectDelay = 300;

signals:
    void registrationChanged();
    void passwordStoredChanged();
    void autoReconnectChanged();

private:
    friend class PhoneControllerTestPeer;

    void setRegistration(const RegistrationStatus& status);
    void startWatching();
    void networkChanged(bool satisfied, const QString& signature);
    void scheduleReconnect(double seconds);
    SIPConfig sipConfig() const;

    Owner& owner_;
    Environment env_;
    GuardedTimers timers_;
    RegistrationStatus registration_;
    // The password the keychain is known to hold.
    std::optional<QString> storedPassword_;
    bool passwordStored_ = false;
    bool autoReconnect_ = true;
    bool didAutoConnect_ = false;
    bool watching_ = false;
    std::optional<QString> lastNetworkSignature_;
    std::shared_ptr<Timer> reconnectTimer_;
    double reconnectDelay_ = initialReconnectDelay;
};

} // namespace rz
