#pragma once

// The messages page on the test instances of the shared objects: voice messages with real
// files in the store's folder, audio files played by FakeAudioFiles, and a mail program and
// file manager that record what they are handed.
#include "media/sound/TelephoneAudio.h"
#include "platform/desktop/FileReveal.h"
#include "platform/desktop/MailComposer.h"
#include "sounds/FakeAudioFilePlayback.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/messages/VoiceMailbox.h"
#include "support/ui/SharedObjectsSetup.h"
#include "ui/messages/MessagesPage.h"

namespace rz::test {

class MessagesSetup : public SharedObjectsSetup {
    Q_OBJECT
public:
    MessagesSetup()
    {
        SimpleAudioPlayer::setDefaultBackend(files_.backend());
        MessagesPage::setDesktop([this]() -> MailComposer& { return mail_; }, [this]() -> FileReveal& { return reveal_; });
    }
    ~MessagesSetup() override
    {
        SimpleAudioPlayer::setDefaultBackend({});
        MessagesPage::setDesktop({}, {});
    }

    // A voice message recorded here (a real file of one second), first in the list; its id.
    Q_INVOKABLE QString addVoiceMessage(const QString& number, const QString& name, const QString& transcript,
                                        bool isNew = true)
    {
        TelephoneAudio::Samples second = TelephoneAudio::tone(440, 1, 0.3);
        std::optional<VoiceMessage> added =
            store().addVoiceMessage(number, name.isEmpty() ? std::nullopt : std::optional<QString>(name), second, false);
        if (!added)
            return {};
        if (!transcript.isEmpty())
            store().mailbox()->setTranscript(added->id, transcript);
        if (!isNew)
            store().mailbox()->markHeard(*added);
        if (std::optional<QUrl> url = store().mailbox()->url(*added))
            files_.add(url->toLocalFile(), 8);
        return JsonFields::uuidText(added->id);
    }
    // Every listed message's file plays on the fake audio files, 8 s long; the ids in order.
    Q_INVOKABLE QStringList playableMessages()
    {
        QStringList ids;
        for (const VoiceMessage& m : store().voiceMessages()) {
            if (std::optional<QUrl> url = store().mailbox()->url(m))
                files_.add(url->toLocalFile(), 8);
            ids.append(JsonFields::uuidText(m.id));
        }
        return ids;
    }
    Q_INVOKABLE void clearVoiceMessages() { store().setVoiceMessages({}); }
    Q_INVOKABLE void setTranscribing(const QString& messageId, bool on)
    {
        store().mailbox()->setTranscribing(*JsonFields::parseUuid(messageId), on);
    }
    Q_INVOKABLE bool isNew(const QString& messageId) const
    {
        for (const VoiceMessage& m : const_cast<MessagesSetup*>(this)->store().voiceMessages())
            if (JsonFields::uuidText(m.id) == messageId)
                return m.isNew;
        return false;
    }
    Q_INVOKABLE int voiceMessageCount() { return int(store().voiceMessages().size()); }
    Q_INVOKABLE void setForwardEmail(const QString& address) { store().mailbox()->setForwardEmail(address); }

    // What the fake audio files play; their position; the end of the playing file.
    Q_INVOKABLE QString playingFile() const { return files_.playing(); }
    Q_INVOKABLE int playerStarts() const { return int(files_.started().size()); }
    Q_INVOKABLE void setPlayingPosition(double seconds) { files_.setPosition(seconds); }
    Q_INVOKABLE void finishPlaying() { files_.finish(); }

    // What the mail program and the file manager were handed.
    Q_INVOKABLE QVariantList mails() const { return mail_.drafts; }
    Q_INVOKABLE QStringList revealed() const { return reveal_.shown; }
    Q_INVOKABLE void setMailResult(const QString& result)
    {
        mail_.result = result == QStringLiteral("withoutAttachment") ? MailComposer::Result::openedWithoutAttachment
                     : result == QStringLiteral("unavailable")       ? MailComposer::Result::unavailable
                                                                      : MailComposer::Result::opened;
    }

private:
    struct RecordingMail : MailComposer {
        Result compose(const MailDraft& draft) override
        {
            drafts.append(QVariantMap{{QStringLiteral("recipient"), draft.recipient},
                                      {QStringLiteral("subject"), draft.subject},
                                      {QStringLiteral("body"), draft.body},
                                      {QStringLiteral("attachment"), draft.attachment}});
            return result;
        }
        QVariantList drafts;
        Result result = Result::opened;
    };
    struct RecordingReveal : FileReveal {
        bool show(const QString& path) override
        {
            shown.append(path);
            return true;
        }
        QStringList shown;
    };

    FakeAudioFiles files_;
    RecordingMail mail_;
    RecordingReveal reveal_;
};

} // namespace rz::test
