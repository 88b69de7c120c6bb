/*
 * Follows the desktop's dark preference over D-Bus and reduces it to one flag. The constructor
 * subscribes to the portal's change signal and then sends one asynchronous read; the reply and
 * later signals both end in apply(), which unwraps the value and emits only when the flag flips.
 * Replies and signals arrive through the event loop, so until it runs the flag keeps its initial
 * false.
 */
#include "app/look/ColorSchemeWatcher.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace rz {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read() wraps the value in one more variant than SettingChanged does; both are unwrapped
// until the number shows.
QVariant unwrapped(QVariant value)
{
    // A value wrapped twice takes two rounds and one wrapped once takes one; the next round then
    // meets the plain number and leaves the loop. The bound keeps an oddly nested value from being
    // followed further.
    for (int depth = 0; depth < 4; ++depth) {
        if (value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = value.value<QDBusVariant>().variant();
        } else if (value.userType() == qMetaTypeId<QDBusArgument>()
                   && value.value<QDBusArgument>().currentType() == QDBusArgument::VariantType) {
            value = qdbus_cast<QDBusVariant>(value.value<QDBusArgument>()).variant();
        } else {
            break;
        }
    }
    return value;
}

} // namespace

ColorSchemeWatcher::ColorSchemeWatcher(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus))
{
    // Without a bus no reply can come, so the first reading counts as answered at once. No signal
    // is emitted here, so a caller has to check answered() after construction before waiting for
    // answeredChanged().
    if (!bus_.isConnected()) {
        answered_ = true;
        return;
    }
    // Subscribed before the read is sent, so a change made while the reply is on its way is not
    // missed.
    bus_.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceNamespace << colorSchemeKey;
    // A portal that is not running must not be started for this: the answer would come too
    // late to matter and the desktop would start one anyway when it has one.
    read.setAutoStartService(false);
    // After 2000 ms without a reply the call finishes with an error, which skips apply() but still
    // marks the reading as answered.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            apply(reply.arguments().constFirst());
        // Set after apply(), so a listener of answeredChanged() finds prefersDark() already up to
        // date.
        answered_ = true;
        emit answeredChanged();
    });
}

void ColorSchemeWatcher::settingChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    // The portal reports changes of other settings through the same signal; those are dropped
    // here.
    if (arguments.size() == 3 && arguments[0].toString() == appearanceNamespace && arguments[1].toString() == colorSchemeKey)
        apply(arguments[2]);
}

void ColorSchemeWatcher::apply(const QVariant& value)
{
    const QVariant inner = unwrapped(value);
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    const bool dark = ok && scheme == 1;
    if (dark == prefersDark_)
        return;
    prefersDark_ = dark;
    emit prefersDarkChanged();
}

} // namespace rz
