#pragma once

#include "media/sound/TelephoneAudio.h"
#include "store/messages/MessageFilterModel.h"
#include "store/messages/VoiceMessage.h"
#include "store/models/RecordList.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <span>

namespace rz {

class ContactBook;
class StoreContext;

// The answering machine's messages: the records ("messages.json", newest first) and their
// audio, one telephone WAV file each in the data folder's "Nachrichten"; the count of new
// ones for the badge, and the two switches of the messages.
//
// QML reaches it as Store.messages: the list model `messages`, the messages page's
// searchable `filtered`, the count, the switches and the operations by id.
class VoiceMailbox : public QObject {
    Q_OBJECT
    Q_PROPERTY(rz::RecordListModel* messages READ messagesModel CONSTANT)
    Q_PROPERTY(rz::MessageFilterModel* filtered READ filtered CONSTANT)
    Q_PROPERTY(int newMessageCount READ newMessageCount NOTIFY newMessageCountChanged)
    Q_PROPERTY(bool transcribeMessages READ transcribeMessages WRITE setTranscribeMessages NOTIFY transcribeMessagesChanged)
    Q_PROPERTY(QString forwardEmail READ forwardEmail WRITE setForwardEmail NOTIFY forwardEmailChanged)
public:
    // A new message takes the name its number has among the contacts.
    VoiceMailbox(StoreContext& context, const ContactBook& contacts, QObject* parent);

    void load();

    const QList<VoiceMessage>& messages() const { return messages_->rows(); }
    void setMessages(const QList<VoiceMessage>& list);
    int newMessageCount() const { return newMessageCount_; }
    bool transcribeMessages() const { return transcribeMessages_; }
    void setTranscribeMessages(bool on);
    const QString& forwardEmail() const { return forwardEmail_; }
    // Taken as typed.
    void setForwardEmail(const QString& address);

    // The record's file; nothing when its stored file name is not a bare name inside the
    // folder (a name with "/" or "..", from a damaged or planted file), so that no operation
    // ever reaches outside it.
    std::optional<QUrl> url(const VoiceMessage& message) const;
    // A recorded message (8 kHz samples) as a new file and record at the front of the list,
    // named after a stored contact when there is one. Nothing when the file cannot be
    // written (the reason is printed).
    std::optional<VoiceMessage> addVoiceMessage(const QString& number, const std::optional<QString>& name,
                                                std::span<const std::int16_t> samples, bool whileBusy);
    void markHeard(const VoiceMessage& message);
    // The list without the message is stored first, then its file goes: a crash in between
    // leaves a stray file, never a listed message without its audio.
    void deleteVoiceMessage(const VoiceMessage& message);
    Q_INVOKABLE void deleteAllVoiceMessages();
    void setTranscribing(const QUuid& messageId, bool on);
    void setTranscript(const QUuid& messageId, const std::optional<QString>& text);

    // --- For QML: the same operations with ids as text.
    Q_INVOKABLE void markHeard(const QString& messageId);
    Q_INVOKABLE void deleteVoiceMessage(const QString& messageId);
    // Empty when the record is unknown or its file name is refused.
    Q_INVOKABLE QUrl messageUrl(const QString& messageId) const;

    RecordListModel* messagesModel() const { return messages_; }
    MessageFilterModel* filtered() const { return filtered_; }
    QString folder() const;

signals:
    void messagesChanged();
    void newMessageCountChanged();
    void transcribeMessagesChanged();
    void forwardEmailChanged();

private:
    void stored(bool changed);
    void updateCount();

    StoreContext& context_;
    const ContactBook& contacts_;
    RecordList<VoiceMessage>* messages_;
    MessageFilterModel* filtered_;
    int newMessageCount_ = 0;
    bool transcribeMessages_ = true;
    QString forwardEmail_;
};

} // namespace rz
