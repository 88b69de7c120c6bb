// Voice messages: the records together with their audio files.
#include "store/messages/VoiceMailbox.h"

#include "media/base/SIPError.h"
#include "platform/desktop/AtomicFile.h"
#include "platform/desktop/Console.h"
#include "platform/desktop/Preferences.h"
#include "store/StoreContext.h"
#include "store/contacts/ContactBook.h"
#include "store/files/BareFileName.h"
#include "store/files/DataFiles.h"
#include "store/files/JsonFields.h"
#include "store/files/LocalPath.h"
#include "store/records/FormatDuration.h"

#include <QFile>

namespace rz {

namespace {

const QString messagesFile = QStringLiteral("messages.json");

// The columns QML sees. Optional fields are flattened to plain values, with hasName and
// hasTranscript to tell a missing value from an empty one. The file URL is worked out on reading,
// through the reference to the mailbox, so the mailbox has to outlive the list that holds these
// roles.
QList<std::pair<QByteArray, RecordList<VoiceMessage>::Role>> messageRoles(const VoiceMailbox& mailbox)
{
    return {
        {"id", [](const VoiceMessage& m) { return JsonFields::uuidText(m.id); }},
        {"fileUrl", [&mailbox](const VoiceMessage& m) { return mailbox.url(m).value_or(QUrl()); }},
        {"number", [](const VoiceMessage& m) { return m.number; }},
        {"name", [](const VoiceMessage& m) { return m.name.value_or(QString()); }},
        {"hasName", [](const VoiceMessage& m) { return m.name.has_value(); }},
        {"title", [](const VoiceMessage& m) { return m.title(); }},
        {"date", [](const VoiceMessage& m) { return m.date.toDateTime(); }},
        {"duration", [](const VoiceMessage& m) { return m.duration; }},
        {"durationText", [](const VoiceMessage& m) { return formatDuration(m.duration); }},
        {"fileName", [](const VoiceMessage& m) { return m.fileName; }},
        {"isNew", [](const VoiceMessage& m) { return m.isNew; }},
        {"whileBusy", [](const VoiceMessage& m) { return m.whileBusy; }},
        {"transcript", [](const VoiceMessage& m) { return m.transcript.value_or(QString()); }},
        {"hasTranscript", [](const VoiceMessage& m) { return m.transcript.has_value(); }},
        {"transcribing", [](const VoiceMessage& m) { return m.transcribing.value_or(false); }},
    };
}

} // namespace

// The order of the members matters: the filter is built on messages_, and the roles reach url(),
// which needs context_. The list and the filter are children of the mailbox, which deletes them.
VoiceMailbox::VoiceMailbox(StoreContext& context, const ContactBook& contacts, QObject* parent)
    : QObject(parent)
    , context_(context)
    , contacts_(contacts)
    , messages_(new RecordList<VoiceMessage>(messageRoles(*this), this))
    , filtered_(new MessageFilterModel(messages_, this))
{
}

void VoiceMailbox::load()
{
    Preferences& prefs = context_.preferences();
    // No transcription runs yet at start: a flag left by one whose answer was lost when the
    // program quit would otherwise show the message as being transcribed for ever.
    context_.dataFiles().load<VoiceMessage>(messagesFile, *messages_, {}, [](QList<VoiceMessage>& loaded) {
        for (VoiceMessage& message : loaded)
            message.transcribing = std::nullopt;
    });
    // Without a stored preference messages are transcribed and the forwarding address is empty.
    transcribeMessages_ = prefs.boolValue(QStringLiteral("transcribeMessages")).value_or(true);
    forwardEmail_ = prefs.stringValue(QStringLiteral("forwardEmail")).value_or(QString());
    // Called directly and not through stored(), so loading asks for no save and no badge update
    // here; only a changed count is announced.
    updateCount();
}

QString VoiceMailbox::folder() const
{
    return context_.dataFolder() + QStringLiteral("/Nachrichten");
}

// After every assignment of the list, also an unchanged one: the file, then the counts.
void VoiceMailbox::stored(bool changed)
{
    context_.dataFiles().save(messagesFile, *messages_);
    // Slots of messagesChanged still read the previous newMessageCount(); it is counted again just
    // after.
    if (changed)
        emit messagesChanged();
    updateCount();
    // Comes after the count so that the badge can show the new number.
    context_.updateBadge();
}

void VoiceMailbox::updateCount()
{
    // Counted afresh from the list instead of being adjusted by the callers, so it cannot drift
    // from the records. The signal goes out only when the number differs: marking one of three new
    // messages as heard takes it from 3 to 2.
    int count = int(std::count_if(messages().begin(), messages().end(), [](const VoiceMessage& m) { return m.isNew; }));
    if (count == newMessageCount_)
        return;
    newMessageCount_ = count;
    emit newMessageCountChanged();
}

void VoiceMailbox::setMessages(const QList<VoiceMessage>& list)
{
    // Compared before assigning, because messages() refers to the list's own rows and would
    // afterwards already show the new ones.
    bool changed = messages() != list;
    messages_->assign(list);
    stored(changed);
}

void VoiceMailbox::setTranscribeMessages(bool on)
{
    // The preference is written even when the value stays the same; only the signal depends on a
    // change.
    bool changed = transcribeMessages_ != on;
    transcribeMessages_ = on;
    context_.preferences().setBool(QStringLiteral("transcribeMessages"), on);
    if (changed)
        emit transcribeMessagesChanged();
}

void VoiceMailbox::setForwardEmail(const QString& address)
{
    bool changed = forwardEmail_ != address;
    forwardEmail_ = address;
    context_.preferences().setString(QStringLiteral("forwardEmail"), address);
    if (changed)
        emit forwardEmailChanged();
}

std::optional<QUrl> VoiceMailbox::url(const VoiceMessage& message) const
{
    if (!isBareFileName(message.fileName))
        return std::nullopt;
    return QUrl::fromLocalFile(folder() + u'/' + message.fileName);
}

std::optional<VoiceMessage> VoiceMailbox::addVoiceMessage(const QString& number, const std::optional<QString>& name,
                                                          std::span<const std::int16_t> samples, bool whileBusy)
{
    // The audio is written before the record is made, and a failure at any step returns without
    // one, so a failed recording is never listed.
    const QString fileName = QStringLiteral("nachricht-") + JsonFields::uuidText(QUuid::createUuid()) + QStringLiteral(".wav");
    std::optional<QString> failure = AtomicFile::makeFolder(context_.dataFolder(), true);
    if (!failure)
        failure = AtomicFile::makeFolder(folder(), true);
    if (!failure) {
        try {
            TelephoneAudio::writeWAV(samples, localPath(folder() + u'/' + fileName));
        } catch (const SIPError& e) {
            failure = QString::fromStdString(e.message());
        }
    }
    if (failure) {
        Console::printLine(QStringLiteral("Nachricht konnte nicht gespeichert werden: ") + *failure);
        return std::nullopt;
    }

    VoiceMessage message;
    message.number = number;
    // A name from the contacts takes precedence; the one passed in is the fallback.
    if (std::optional<QString> known = contacts_.nameFor(number))
        message.name = known;
    else
        message.name = name;
    message.date = context_.now();
    // Seconds, with the fraction kept: 20,000 samples at 8 kHz give 2.5.
    message.duration = double(samples.size()) / TelephoneAudio::sampleRate;
    message.fileName = fileName;
    message.isNew = true;
    message.whileBusy = whileBusy;

    // Position 0 keeps the newest first. An insertion is a change in any case, hence the fixed
    // true.
    messages_->insert(0, message);
    stored(true);
    return message;
}

// Only the id of the argument is used. Unknown and already heard messages return before anything
// is saved or announced.
void VoiceMailbox::markHeard(const VoiceMessage& message)
{
    qsizetype at = messages_->indexOf(message.id);
    if (at < 0 || !messages().at(at).isNew)
        return;
    // The rows can only be read through messages(), so a copy is changed and put back in its
    // place.
    VoiceMessage heard = messages().at(at);
    heard.isNew = false;
    messages_->replace(at, heard);
    stored(true);
}

void VoiceMailbox::deleteVoiceMessage(const VoiceMessage& message)
{
    // The file of the listed record, whose stored name may differ from the one passed in.
    qsizetype at = messages_->indexOf(message.id);
    // Worked out before the removal, since the record and its position are gone afterwards.
    std::optional<QUrl> file = url(at >= 0 ? messages().at(at) : message);
    // An id that is not listed removes nothing: the list is still saved, but messagesChanged is
    // not sent.
    stored(messages_->removeAll(message.id) > 0);
    // Tied to the messages file, so it has to follow the save that stored() has just asked for.
    if (file)
        context_.dataFiles().removeAfterWrite(messagesFile, file->toLocalFile());
}

void VoiceMailbox::deleteAllVoiceMessages()
{
    // The paths are collected first because emptying the list discards the only record of the file
    // names. The files go last, for the same reason as with a single message.
    QList<QUrl> files;
    for (const VoiceMessage& message : messages()) {
        if (std::optional<QUrl> file = url(message))
            files.append(*file);
    }
    setMessages({});
    for (const QUrl& file : files)
        context_.dataFiles().removeAfterWrite(messagesFile, file.toLocalFile());
}

void VoiceMailbox::setTranscribing(const QUuid& messageId, bool on)
{
    qsizetype at = messages_->indexOf(messageId);
    if (at < 0)
        return;
    VoiceMessage message = messages().at(at);
    // Off is stored as absent, not as false. The answer of replace() decides whether
    // messagesChanged is sent.
    message.transcribing = on ? std::optional<bool>(true) : std::nullopt;
    stored(messages_->replace(at, message));
}

void VoiceMailbox::setTranscript(const QUuid& messageId, const std::optional<QString>& text)
{
    qsizetype at = messages_->indexOf(messageId);
    if (at < 0)
        return;
    // Missing or blank text leaves the message without a transcript and clears an earlier one;
    // other text loses the white space around it.
    QString trimmed = text.value_or(QString()).trimmed();
    VoiceMessage message = messages().at(at);
    message.transcript = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    stored(messages_->replace(at, message));
    message.transcribing = std::nullopt;
    stored(messages_->replace(at, message));
}

// --- For QML

void VoiceMailbox::markHeard(const QString& messageId)
{
    // Unparsable text does nothing. For the lookup in the other overload a record with only its id
    // is enough.
    if (std::optional<QUuid> id = JsonFields::parseUuid(messageId)) {
        VoiceMessage message;
        message.id = *id;
        markHeard(message);
    }
}

void VoiceMailbox::deleteVoiceMessage(const QString& messageId)
{
    if (std::optional<QUuid> id = JsonFields::parseUuid(messageId)) {
        VoiceMessage message;
        message.id = *id;
        deleteVoiceMessage(message);
    }
}

QUrl VoiceMailbox::messageUrl(const QString& messageId) const
{
    std::optional<QUuid> id = JsonFields::parseUuid(messageId);
    // An unparsable id is treated like an unknown one, through position -1.
    qsizetype at = id ? messages_->indexOf(*id) : -1;
    return at >= 0 ? url(messages().at(at)).value_or(QUrl()) : QUrl();
}

} // namespace rz
