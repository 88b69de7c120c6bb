// Recorded messages: handing a voice message to the transcriber, its notification, and the
// notice of a new message on one of the router's answering machines.

#include "calls/PhoneController.h"

#include "platform/desktop/CallNotifier.h"
#include "sounds/Transcriber.h"
#include "store/PhoneStore.h"
#include "store/records/FormatDuration.h"

namespace rz {

namespace {

// Longer transcripts are cut in the notification; the messages page shows them whole.
constexpr int notifiedTranscriptLength = 180;

QString transcriptBody(const VoiceMessage& message, const std::optional<QString>& transcript)
{
    if (!transcript)
        return message.title() + QStringLiteral(" · ") + formatDuration(message.duration);
    QString shown = *transcript;
    if (shown.size() > notifiedTranscriptLength) {
        qsizetype cut = notifiedTranscriptLength;
        // Never half a character outside the basic plane.
        if (shown[cut - 1].isHighSurrogate())
            --cut;
        shown = shown.left(cut) + QStringLiteral(" …");
    }
    return message.title() + QStringLiteral(": „") + shown + QStringLiteral("“");
}

} // namespace

void PhoneController::transcribe(const VoiceMessage& message, bool notify)
{
    PhoneStore* store = store_.data();
    if (!store)
        return;
    QPointer<PhoneController> self(this);
    QPointer<PhoneStore> storeGuard(store);
    auto answered = [self, storeGuard, message, notify](std::optional<QString> transcript) {
        if (!self || !storeGuard)
            return;
        storeGuard->setTranscript(message.id, transcript);
        if (notify && self->notificationsEnabled_)
            self->env_.notifier->showMessage(QStringLiteral("Neue Nachricht"), message.number, transcriptBody(message, transcript));
    };
    std::optional<QUrl> file = store->url(message);
    if (!file) {
        // A stored file name that points outside the messages folder: nothing to read.
        answered(std::nullopt);
        return;
    }
    store->setTranscribing(message.id, true);
    env_.transcriber->transcribe(file->toLocalFile().toStdString(), std::move(answered));
}

void PhoneController::transcribeMessage(const QString& messageId)
{
    PhoneStore* store = store_.data();
    if (!store)
        return;
    const QUuid id(messageId);
    for (const VoiceMessage& message : store->voiceMessages()) {
        if (message.id == id) {
            transcribe(message, false);
            return;
        }
    }
}

void PhoneController::notifyBoxMessage(const QString& title, const QString& number, const QString& tamName)
{
    if (!notificationsEnabled_)
        return;
    env_.notifier->showMessage(QStringLiteral("Neue Nachricht (") + tamName + QStringLiteral(")"), number,
                               title + QStringLiteral(" hat auf den FRITZ!Box-Anrufbeantworter gesprochen."));
}

} // namespace rz
