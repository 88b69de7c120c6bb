// The audio side: short notices about the audio route, ringtone previews, and handing
// recorded messages to the transcriber.

#include "calls/PhoneController.h"

#include "platform/desktop/CallNotifier.h"
#include "sounds/RingtonePlayer.h"
#include "sounds/Transcriber.h"
#include "store/PhoneStore.h"
#include "store/records/FormatDuration.h"

namespace rz {

namespace {

constexpr std::chrono::milliseconds noticeTime{4000};
// Longer transcripts are cut in the notification; the messages page shows them whole.
constexpr int notifiedTranscriptLength = 180;

QString transcriptBody(const VoiceMessage& message, const std::optional<QString>& text)
{
    if (!text)
        return message.title() + QStringLiteral(" · ") + formatDuration(message.duration);
    QString shown = *text;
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

void PhoneController::showAudioNotice(const QString& text)
{
    setAudioNotice(text);
    cancel(noticeTimer_);
    noticeTimer_ = after(noticeTime, [this] {
        noticeTimer_.reset();
        setAudioNotice(std::nullopt);
    });
}

void PhoneController::stopPreview()
{
    if (!previewingTone_)
        return;
    env_.ringer->stop();
    cancel(previewTimer_);
    setPreviewingTone(std::nullopt);
}

void PhoneController::transcribe(const VoiceMessage& message, bool notify)
{
    PhoneStore* store = store_.data();
    if (!store)
        return;
    QPointer<PhoneController> self(this);
    QPointer<PhoneStore> storeGuard(store);
    auto answered = [self, storeGuard, message, notify](std::optional<QString> text) {
        if (!self || !storeGuard)
            return;
        storeGuard->setTranscript(message.id, text);
        if (notify && self->notificationsEnabled_)
            self->env_.notifier->showMessage(QStringLiteral("Neue Nachricht"), message.number, transcriptBody(message, text));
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

void PhoneController::enableHeadsetMuteGesture()
{
    // The headset's mute switch during a SIP call comes with the remaining audio side.
}

void PhoneController::disableHeadsetMuteGesture()
{
}

} // namespace rz
