// The line: the start-up step, registering and unregistering, watching wake-ups and the
// network, the automatic re-registration with its back-off, and the two read-outs of the
// log and diagnostics panels.

#include "calls/PhoneController.h"

#include "media/audio/AudioIO.h"
#include "platform/desktop/MicrophoneAccess.h"
#include "platform/desktop/NetworkPathMonitor.h"
#include "platform/desktop/Preferences.h"
#include "store/PhoneStore.h"
#include "platform/desktop/WakeMonitor.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace rz {

namespace {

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

} // namespace

void PhoneController::autoConnectIfNeeded()
{
    if (didAutoConnect_)
        return;
    didAutoConnect_ = true;
    startConnectionWatching();
    if (mode_ == CallMode::sip && account().autoConnect && account().isComplete())
        connect();
}

SIPConfig PhoneController::sipConfig() const
{
    SIPConfig config;
    config.username = trimmedBlanks(account().username).toStdString();
    config.password = account().password.toStdString();
    config.displayName = account().displayName.toStdString();
    config.domain = trimmedBlanks(account().registrar).toStdString();
    config.port = std::uint16_t(account().port);
    config.authName = trimmedBlanks(account().authName).toStdString();
    return config;
}

void PhoneController::connect()
{
    if (env_.showcase) {
        // The presentation line seems ready and never touches the network.
        setRegistration(RegistrationStatus::registered());
        return;
    }
    if (!account().isComplete()) {
        setLastError(incompleteAccountText());
        return;
    }
    if (!SIPAccount::isValidPort(account().port)) {
        setLastError(invalidPortText());
        return;
    }
    const SIPConfig config = sipConfig();
    if (env_.savePassword(account().password))
        storedPassword_ = account().password;
    else
        storedPassword_.reset();
    updatePasswordStored();
    setRegistration(RegistrationStatus::registering());
    refreshBusyPlan();
    if (const auto& audio = sip().audio())
        audio->setSettings(audioSettings_);

    // The registration goes ahead without microphone access; the user only learns that the
    // other side will not hear them.
    switch (env_.microphone->status()) {
    case MicrophoneAccess::Status::authorized:
        registerNow(config);
        break;
    case MicrophoneAccess::Status::notDetermined: {
        QPointer<PhoneController> self(this);
        env_.microphone->request([self, config](bool granted) {
            if (!self)
                return;
            if (!granted)
                self->setLastError(microphoneText());
            self->registerNow(config);
        });
        break;
    }
    case MicrophoneAccess::Status::denied:
    case MicrophoneAccess::Status::restricted:
        setLastError(microphoneText());
        registerNow(config);
        break;
    }
}

void PhoneController::registerNow(const SIPConfig& config)
{
    sip().registerAccount(config);
}

void PhoneController::disconnect()
{
    cancel(reconnectTimer_);
    if (!current().isIdle())
        hangUp();
    if (env_.showcase)
        return;
    sip().unregister();
}

void PhoneController::startConnectionWatching()
{
    // The presentation line never reaches a router, so nothing is worth watching (nor a
    // netlink socket worth holding).
    if (watchingConnection_ || env_.showcase)
        return;
    watchingConnection_ = true;
    QPointer<PhoneController> self(this);
    env_.wakeMonitor->start([self] {
        if (self)
            self->scheduleReconnect(wakeDelay);
    });
    env_.networkMonitor->start([self](const NetworkPathMonitor::Path& path) {
        if (self)
            self->networkChanged(path.satisfied, path.signature);
    });
}

void PhoneController::networkChanged(bool satisfied, const QString& signature)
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

void PhoneController::scheduleReconnect(double seconds)
{
    // A line the user switched off is never brought back by itself.
    if (!autoReconnect_ || mode_ != CallMode::sip || !account().isComplete()
        || registration_.state() == RegistrationStatus::State::off)
        return;
    cancel(reconnectTimer_);
    const auto delay = std::chrono::milliseconds(std::llround(seconds * 1000));
    reconnectTimer_ = after(delay, [this] {
        reconnectTimer_.reset();
        if (!current().isIdle())
            scheduleReconnect(busyRetryDelay);
        else if (registration_.state() != RegistrationStatus::State::off)
            connect();
    });
}

QString PhoneController::sipLogText() const
{
    if (!sip_)
        return QString();
    QStringList blocks;
    for (const SIPLogEntry& entry : sip_->logEntries()) {
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(entry.date.time_since_epoch());
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(since.count(), QTimeZone::systemTimeZone());
        blocks.append(QStringLiteral("[%1] %2: %3\n%4")
                          .arg(when.toString(QStringLiteral("HH:mm:ss.zzz")),
                               entry.outgoing ? QStringLiteral("→ Computer sendet") : QStringLiteral("← empfangen"),
                               QString::fromStdString(entry.summary), QString::fromStdString(entry.text)));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

std::optional<CallDiagnostics> PhoneController::diagnostics() const
{
    if (mode_ != CallMode::sip || current().isIdle() || !sip_)
        return std::nullopt;
    return sip_->diagnostics();
}

} // namespace rz
