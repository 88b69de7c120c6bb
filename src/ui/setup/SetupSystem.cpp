/*
 * Answers a few questions about the machine for the wizard's pages by asking other parts of the
 * program at each call. It keeps no state of its own.
 */
#include "ui/setup/SetupSystem.h"

#include "app/AppIcon.h"
#include "calls/PhoneController.h"
#include "media/devices/AudioDevices.h"
#include "platform/desktop/DistributionName.h"
#include "ui/shared/SharedObjects.h"

#include <QBuffer>
#include <QImage>

namespace rz {

QString SetupSystem::distribution() const
{
    return DistributionName::current();
}

QString SetupSystem::version() const
{
    return DistributionName::version();
}

QString SetupSystem::microphoneName() const
{
    PhoneController* phone = SharedObjects::get().phone;
    // Without a phone controller there is no device list to ask, and the answer is the same empty
    // text as for a missing microphone.
    if (!phone)
        return {};
    const std::optional<AudioDeviceInfo> input = phone->audio()->devices().defaultInput();
    return input ? QString::fromStdString(input->name) : QString();
}

QString SetupSystem::appIcon(int pixels) const
{
    QByteArray png;
    QBuffer buffer(&png);
    // An image can only be saved to a device that is open for writing; the buffer then fills the
    // byte array directly, which is encoded below.
    buffer.open(QIODevice::WriteOnly);
    AppIcon::render(pixels).save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace rz
