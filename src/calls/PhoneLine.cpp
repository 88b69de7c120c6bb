// The line: the start-up step, registering and unregistering, watching wake-ups and the
// network, and the automatic re-registration with its back-off.

#include "calls/PhoneLine.h"

#include "platform/desktop/MicrophoneAccess.h"
#include "platform/desktop/NetworkPathMonitor.h"
#include "platform/desktop/Preferences.h"
#include "platform/desktop/WakeMonitor.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace rz {

namespace {

const QString autoReconnectKey = QStringLiteral("autoReconnect");

constexpr double wakeDelay = 4;
constexpr double networkDelay = 3;
// A re-registration never interrupts a call: it waits in steps of this until the line is free.
constexpr double busyRetryDelay = 15;

QString incompleteAccountText()
{
    return QStringLiteral("Bitte Benutzername, Passwort und Registrar eintragen.");
}

QString invalidPortText()
{
    return QStringLiteral("Der Port ist ungültig (normal: 5060).");
}

QString microphoneText()
{
    return QStringLiteral("Ohne Mikrofon-Zugriff hört dich die Gegenseite nicht. Erlauben unter Einstellungen → "
                          "Datenschutz → Mikrofon.");
}

// Blanks and tabs at both ends, as a form's field may carry them; nothing else.
QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// The SIP client's rejection texts that no retry can mend: a wrong password, or a 403.
bool rejectsCredentials(const std::string& message)
{
    return message.find("Passwort") != std::string::npos || message.find("403") != std::string::npos;
}

} // namespace

PhoneLine::PhoneLine(Owner& owner, Environment environment, QObject* parent)
    : QObject(parent)
    , owner_(owner)
    , env_(std::move(environment))
    , timers_(env_.mainQueue, this)
{
    autoReconnect_ = env_.preferences->boolValue(autoReconnectKey).value_or(true);
    // The presentation line seems ready without ever touching a router.
    if (env_.showcase)
        setRegistration(RegistrationStatus::registered());
}

void PhoneLine::autoConnectIfNeeded()
{
    if (didAutoConnect_)
        return;
    didAutoConnect_ = true;
    startWatching();
    if (owner_.mode() == CallMode::sip && owner_.account().autoConnect && owner_.account().isComplete())
        connect();
}

SIPConfig PhoneLine::sipConfig() const
{
    const SIPAccount& account = owner_.account();
    SIPConfig config;
    config.username = trimmedBlanks(account.username).toStdString();
    config.password = account.password.toStdString();
    config.displayName = account.displayName.toStdString();
    config.domain = trimmedBlanks(account.registrar).toStdString();
    config.port = env_.registrarPort != 0 ? env_.registrarPort : std::uint16_t(account.port);
    config.authName = trimmedBlanks(account.authName).toStdString();
    return config;
}

void PhoneLine::connect()
{
    if (env_.showcase) {
        setRegistration(RegistrationStatus::registered());
        return;
    }
    const SIPAccount& account = owner_.account();
    if (!account.isComplete()) {
        owner_.reportError(incompleteAccountText());
        return;
    }
    if (!SIPAccount::isValidPort(account.port)) {
        owner_.reportError(invalidPortText());
        return;
    }
    const SIPConfig config = sipConfig();
    if (env_.savePassword(account.password))
        storedPassword_ = account.password;
    else
        storedPassword_.reset();
    updatePasswordStored();
    setRegistration(RegistrationStatus::registering());
    owner_.lineStarting();

    // The registration goes ahead without microphone access; the user only learns that the
    // other side will not hear them.
    switch (env_.microphone->status()) {
    case MicrophoneAccess::Status::authorized:
        owner_.sip().registerAccount(config);
        break;
    case MicrophoneAccess::Status::notDetermined: {
        QPointer<PhoneLine> self(this);
        env_.microphone->request([self, config](bool granted) {
            if (!self)
                return;
            if (!granted)
                self->owner_.reportError(microphoneText());
            self->owner_.sip().registerAccount(config);
        });
        break;
    }
    case MicrophoneAccess::Status::denied:
    case MicrophoneAccess::Status::restricted:
        owner_.reportError(microphoneText());
        owner_.sip().registerAccount(config);
        break;
    }
}

void PhoneLine::disconnect()
{
    GuardedTimers::cancel(reconnectTimer_);
    if (owner_.callInProgress())
        owner_.hangUp();
    if (env_.showcase)
        return;
    owner_.sip().unregister();
}

void PhoneLine::registrationReported(const RegistrationStatus& status)
{
    setRegistration(status);
    switch (status.state()) {
    case RegistrationStatus::State::off:
    case RegistrationStatus::State::registering:
        break;
    case RegistrationStatus::State::registered:
        reconnectDelay_ = initialReconnectDelay;
        break;
    case RegistrationStatus::State::failed:
        if (rejectsCredentials(status.message()))
            break;
        scheduleReconnect(reconnectDelay_);
        // Doubles even when no attempt could be planned (reconnection off, another mode).
        reconnectDelay_ = std::min(reconnectDelay_ * 2, maxReconnectDelay);
        break;
    }
}

void PhoneLine::updatePasswordStored()
{
    // The store saves a password the form commits; connecting saves it again.
    const QString& password = owner_.account().password;
    const bool storeSaved = !env_.showcase && owner_.accountPasswordInKeychain();
    const bool stored = !password.isEmpty() && (storedPassword_ == password || storeSaved);
    if (stored == passwordStored_)
        return;
    passwordStored_ = stored;
    emit passwordStoredChanged();
}

void PhoneLine::setAutoReconnect(bool on)
{
    env_.preferences->setBool(autoReconnectKey, on);
    if (on == autoReconnect_)
        return;
    autoReconnect_ = on;
    emit autoReconnectChanged();
}

void PhoneLine::setRegistration(const RegistrationStatus& status)
{
    if (status == registration_)
        return;
    registration_ = status;
    emit registrationChanged();
}

void PhoneLine::startWatching()
{
    // The presentation line never reaches a router, so nothing is worth watching (nor a
    // netlink socket worth holding).
    if (watching_ || env_.showcase)
        return;
    watching_ = true;
    QPointer<PhoneLine> self(this);
    env_.wakeMonitor->start([self] {
        if (self)
            self->scheduleReconnect(wakeDelay);
    });
    env_.networkMonitor->start([self](const NetworkPathMonitor::Path& path) {
        if (self)
            self->networkChanged(path.satisfied, path.signature);
    });
}

void PhoneLine::networkChanged(bool satisfied, const QString& signature)
{
    // The first report only tells where we start from.
    if (!lastNetworkSignature_) {
        lastNetworkSignature_ = signature;
        return;
    }
    if (satisfied && signature != *lastNetworkSignature_)
        scheduleReconnect(networkDelay);
    lastNetworkSignature_ = signature;
}

void PhoneLine::scheduleReconnect(double seconds)
{
    // A line the user switched off is never brought back by itself.
    if (!autoReconnect_ || owner_.mode() != CallMode::sip || !owner_.account().isComplete()
        || registration_.state() == RegistrationStatus::State::off)
        return;
    GuardedTimers::cancel(reconnectTimer_);
    const auto delay = std::chrono::milliseconds(std::llround(seconds * 1000));
    reconnectTimer_ = timers_.after(delay, [this] {
        reconnectTimer_.reset();
        if (owner_.callInProgress())
            scheduleReconnect(busyRetryDelay);
        else if (registration_.state() != RegistrationStatus::State::off)
            connect();
    });
}

} // namespace rz
