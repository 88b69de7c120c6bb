// Voice messages and greetings: the records together with their audio files, and the
// greetings as telephone audio in a memory cache.
#include "store/PhoneStore.h"

#include "media/base/SIPError.h"
#include "media/sound/TelephoneAudio.h"
#include "platform/desktop/AtomicFile.h"
#include "platform/desktop/Console.h"
#include "store/files/BareFileName.h"
#include "store/files/InBackground.h"
#include "store/files/JsonFields.h"
#include "store/records/RawEnum.h"
#include "store/records/RecordIds.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace rz {

namespace {

// Builds the path from the bytes Qt itself uses for file names, so that the audio code opens the
// same file as the QFile calls here.
std::filesystem::path localPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Converts the file on a worker thread and hands the samples, or the reason there are none,
// to `done` on the main thread, unless the store is gone by then.
void convertInBackground(PhoneStore* store, const QString& path,
                         std::function<void(PhoneStore&, std::optional<PhoneStore::Samples>, const QString& error)> done)
{
    // Carries the outcome back from the worker: samples on success, otherwise no samples and the
    // reason in error.
    struct Converted {
        std::optional<PhoneStore::Samples> samples;
        QString error;
    };
    inBackground<Converted>(
        store,
        [file = localPath(path)] {
            // Runs on the worker and uses only its own copy of the path, never the store. The
            // SIPError is caught here and travels back as text, so that the main thread can report
            // it.
            Converted converted;
            try {
                converted.samples = TelephoneAudio::telephoneSamples(file);
            } catch (const SIPError& e) {
                converted.error = QString::fromStdString(e.message());
            }
            return converted;
        },
        [done = std::move(done)](PhoneStore* alive, Converted converted) {
            // Called after a failure too, so `done` has to test the samples before using them.
            done(*alive, std::move(converted.samples), converted.error);
        });
}

} // namespace

QString PhoneStore::messagesFolder() const
{
    return directory_ + QStringLiteral("/Nachrichten");
}

QString PhoneStore::greetingsFolder() const
{
    return directory_ + QStringLiteral("/Ansagen");
}

// The name is checked before it is joined to the folder. Callers that delete or play a file go
// through this method, so a refused name gives them no path to work on.
std::optional<QUrl> PhoneStore::url(const VoiceMessage& message) const
{
    if (!isBareFileName(message.fileName))
        return std::nullopt;
    return QUrl::fromLocalFile(messagesFolder() + u'/' + message.fileName);
}

std::optional<QUrl> PhoneStore::url(const Greeting& greeting) const
{
    if (!isBareFileName(greeting.fileName))
        return std::nullopt;
    return QUrl::fromLocalFile(greetingsFolder() + u'/' + greeting.fileName);
}

// --- Voice messages

std::optional<VoiceMessage> PhoneStore::addVoiceMessage(const QString& number, const std::optional<QString>& name,
                                                        std::span<const std::int16_t> samples, bool whileBusy)
{
    // A fresh UUID in the name gives the recording its own file, even when two calls from the same
    // number arrive together.
    const QString fileName = QStringLiteral("nachricht-") + JsonFields::uuidText(QUuid::createUuid()) + QStringLiteral(".wav");
    // The store's folder comes first because the messages folder lies inside it. The first failure
    // skips the remaining steps, and its text is the one printed.
    std::optional<QString> failure = AtomicFile::makeFolder(directory_, true);
    if (!failure)
        failure = AtomicFile::makeFolder(messagesFolder(), true);
    if (!failure) {
        try {
            TelephoneAudio::writeWAV(samples, localPath(messagesFolder() + u'/' + fileName));
        } catch (const SIPError& e) {
            failure = QString::fromStdString(e.message());
        }
    }
    // Leaves before a record exists, so a recording that could not be written never appears in the
    // list.
    if (failure) {
        Console::printLine(QStringLiteral("Nachricht konnte nicht gespeichert werden: ") + *failure);
        return std::nullopt;
    }

    VoiceMessage message;
    message.number = number;
    // The name in the contacts wins over the one passed in, which serves only for numbers without
    // a contact.
    if (std::optional<Contact> known = contact(number))
        message.name = known->displayName();
    else
        message.name = name;
    message.date = now();
    // Length in seconds. The conversion to double keeps the fraction: 12,000 samples at 8 kHz give
    // 1.5.
    message.duration = double(samples.size()) / TelephoneAudio::sampleRate;
    message.fileName = fileName;
    message.isNew = true;
    message.whileBusy = whileBusy;

    // The change is made on a copy and handed to the setter as a whole. Prepending keeps the
    // newest message first.
    QList<VoiceMessage> messages = voiceMessages_;
    messages.prepend(message);
    setVoiceMessages(messages);
    return message;
}

// Looks the record up by id alone, so an outdated copy will do, or one with nothing but its id
// set, as the overload for QML passes. An unknown or already heard message returns early and
// causes no store.
void PhoneStore::markHeard(const VoiceMessage& message)
{
    qsizetype at = indexOfId(voiceMessages_, message.id);
    if (at < 0 || !voiceMessages_.at(at).isNew)
        return;
    QList<VoiceMessage> messages = voiceMessages_;
    messages[at].isNew = false;
    setVoiceMessages(messages);
}

void PhoneStore::deleteVoiceMessage(const VoiceMessage& message)
{
    // The file of the listed record, whose stored name may differ from the one passed in.
    qsizetype at = indexOfId(voiceMessages_, message.id);
    if (std::optional<QUrl> file = url(at >= 0 ? voiceMessages_.at(at) : message))
        QFile::remove(file->toLocalFile());
    setVoiceMessages(withoutId(voiceMessages_, message.id));
}

// The file names are known only from the records, so the files are removed while the list still
// exists. A record whose name is refused leaves the list like the others, but no file is touched
// for it.
void PhoneStore::deleteAllVoiceMessages()
{
    for (const VoiceMessage& message : voiceMessages_) {
        if (std::optional<QUrl> file = url(message))
            QFile::remove(file->toLocalFile());
    }
    setVoiceMessages({});
}

// The flag is either true or absent; switching it off clears the optional instead of storing
// false. A message deleted in the meantime is no longer found, and the call does nothing.
void PhoneStore::setTranscribing(const QUuid& messageId, bool on)
{
    qsizetype at = indexOfId(voiceMessages_, messageId);
    if (at < 0)
        return;
    QList<VoiceMessage> messages = voiceMessages_;
    messages[at].transcribing = on ? std::optional<bool>(true) : std::nullopt;
    setVoiceMessages(messages);
}

void PhoneStore::setTranscript(const QUuid& messageId, const std::optional<QString>& text)
{
    qsizetype at = indexOfId(voiceMessages_, messageId);
    if (at < 0)
        return;
    // No text and text of nothing but white space both end as "no transcript", which also clears
    // an earlier one. For example, "  Hallo \n" is stored as "Hallo".
    QString trimmed = text.value_or(QString()).trimmed();
    QList<VoiceMessage> messages = voiceMessages_;
    messages[at].transcript = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    setVoiceMessages(messages);
    messages[at].transcribing = std::nullopt;
    setVoiceMessages(messages);
}

// --- Greetings

std::optional<Greeting> PhoneStore::greeting(const std::optional<QUuid>& id) const
{
    // Takes an optional id so that callers can pass a rule's setting or the result of parsing a
    // text directly: unset, unparsable and unknown ids all give nothing.
    if (!id)
        return std::nullopt;
    qsizetype at = indexOfId(greetings_, *id);
    if (at < 0)
        return std::nullopt;
    return greetings_.at(at);
}

// Answers from the cache when it can; otherwise it converts the file on the calling thread, which
// prepareGreetings() is there to avoid. A hit is found by id alone and does not look at the file
// again.
std::optional<PhoneStore::Samples> PhoneStore::telephoneSamples(const Greeting& greeting)
{
    auto cached = greetingCache_.constFind(greeting.id);
    if (cached != greetingCache_.constEnd())
        return *cached;
    std::optional<QUrl> file = url(greeting);
    if (!file)
        return std::nullopt;
    Samples samples;
    try {
        samples = TelephoneAudio::telephoneSamples(localPath(file->toLocalFile()));
    } catch (const SIPError&) {
        // Neither a failed conversion nor an empty one is put in the cache, so the next call tries
        // the file again.
        return std::nullopt;
    }
    if (samples.empty())
        return std::nullopt;
    greetingCache_.insert(greeting.id, samples);
    return samples;
}

// The form that waits for the conversion. It converts before anything is placed, so audio that
// cannot be read throws while the source file is still where it was and no record has been made.
Greeting PhoneStore::addGreeting(const QString& path, const QString& name, Greeting::Source kind,
                                 const std::optional<QString>& text, bool move)
{
    Samples samples = TelephoneAudio::telephoneSamples(localPath(path));
    return storeGreeting(path, name, kind, text, move, std::move(samples));
}

// The second half of both ways to add a greeting: places the file, caches the samples already
// converted and lists the record. It throws SIPError when a folder cannot be made or the file
// cannot be placed, and the list is then unchanged.
Greeting PhoneStore::storeGreeting(const QString& path, const QString& name, Greeting::Source kind,
                                   const std::optional<QString>& text, bool move, Samples samples)
{
    // Only the part after the last dot counts, in lower case: "Praxis.neu.MP3" gives "mp3". A file
    // without an extension is stored as ".audio".
    QString extension = QFileInfo(path).suffix().toLower();
    if (extension.isEmpty())
        extension = QStringLiteral("audio");
    const QString fileName = QStringLiteral("ansage-") + JsonFields::uuidText(QUuid::createUuid()) + u'.' + extension;
    std::optional<QString> failure = AtomicFile::makeFolder(directory_, true);
    if (!failure)
        failure = AtomicFile::makeFolder(greetingsFolder(), true);
    if (failure)
        throw SIPError(failure->toStdString());
    const QString target = greetingsFolder() + u'/' + fileName;
    // Neither QFile call overwrites an existing target, so placing relies on the fresh UUID in the
    // name. After a move the source path is gone; after a copy it stays.
    bool placed = move ? QFile::rename(path, target) : QFile::copy(path, target);
    if (!placed) {
        throw SIPError(QStringLiteral("„%1“ konnte nicht in den Ordner „Ansagen“ %2 werden.")
                           .arg(QFileInfo(path).fileName(), move ? QStringLiteral("verschoben") : QStringLiteral("kopiert"))
                           .toStdString());
    }

    Greeting greeting;
    // A blank name is replaced by a numbered one: with two greetings in the list, the new one
    // becomes "Ansage 3".
    greeting.name = name.trimmed();
    if (greeting.name.isEmpty())
        greeting.name = QStringLiteral("Ansage %1").arg(greetings_.size() + 1);
    greeting.fileName = fileName;
    greeting.source = kind;
    greeting.created = now();
    greeting.text = text;
    // Has to be worked out before the next line moves the samples away.
    greeting.duration = double(samples.size()) / TelephoneAudio::sampleRate;
    // Cached under the new id before the greeting is listed, so that whoever reacts to the new
    // list finds the samples ready and starts no second conversion.
    greetingCache_.insert(greeting.id, std::move(samples));

    QList<Greeting> greetings = greetings_;
    greetings.append(greeting);
    setGreetings(greetings);
    return greeting;
}

// Returns at once with a request number, which comes back in greetingAdded or greetingFailed, so
// that a caller with several imports under way can tell the answers apart.
int PhoneStore::addGreetingInBackground(const QString& path, const QString& name, Greeting::Source kind,
                                        const std::optional<QString>& text, bool move)
{
    const int request = nextGreetingRequest_++;
    ++greetingImportsRunning_;
    emit greetingImportsRunningChanged();
    // The arguments are captured by value because the caller's strings may be gone when the
    // conversion ends. The file is moved or copied only after a successful conversion, so a failed
    // one leaves the source in place.
    convertInBackground(this, path, [request, path, name, kind, text, move](PhoneStore& store, std::optional<Samples> samples, const QString& error) {
        // Lowered before the outcome is known and on both paths, so the count cannot stay up after
        // a failure. A slot of greetingAdded or greetingFailed no longer sees this import as
        // running.
        --store.greetingImportsRunning_;
        emit store.greetingImportsRunningChanged();
        if (!samples) {
            emit store.greetingFailed(request, error);
            return;
        }
        try {
            Greeting added = store.storeGreeting(path, name, kind, text, move, std::move(*samples));
            emit store.greetingAdded(request, JsonFields::uuidText(added.id));
        } catch (const SIPError& e) {
            // Converting went well, but placing the file did not; the caller hears of it through
            // the same signal as a failed conversion.
            emit store.greetingFailed(request, QString::fromStdString(e.message()));
        }
    });
    return request;
}

void PhoneStore::renameGreeting(const Greeting& greeting, const QString& name)
{
    // A blank name is ignored and the old one stays, so renaming cannot leave a greeting without a
    // visible name.
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    qsizetype at = indexOfId(greetings_, greeting.id);
    if (at < 0)
        return;
    QList<Greeting> greetings = greetings_;
    greetings[at].name = trimmed;
    setGreetings(greetings);
}

void PhoneStore::deleteGreeting(const Greeting& greeting)
{
    // As with messages, the listed record names the file to remove, and the one passed in is used
    // only when its id is not listed.
    qsizetype at = indexOfId(greetings_, greeting.id);
    if (std::optional<QUrl> file = url(at >= 0 ? greetings_.at(at) : greeting))
        QFile::remove(file->toLocalFile());
    // Without this telephoneSamples() would go on answering from memory for the deleted id. A
    // conversion still running for it is dropped when it ends, because its callback no longer
    // finds the greeting.
    greetingCache_.remove(greeting.id);
    setGreetings(withoutId(greetings_, greeting.id));

    AnnouncementSettings settings = announcementSettings_;
    // The pointers lead into the local copy, so the edits reach the store only through the setter
    // below. A rule that loses its greeting is also switched off; the hold greeting has no such
    // switch here and only loses its id.
    for (AnnouncementRule* rule : {&settings.immediate, &settings.noAnswer, &settings.busy}) {
        if (rule->greetingID == greeting.id) {
            rule->greetingID.reset();
            rule->enabled = false;
        }
    }
    if (settings.holdGreetingID == greeting.id)
        settings.holdGreetingID.reset();
    setAnnouncementSettings(settings);
}

// --- Converting ahead of use

void PhoneStore::prepareGreetingsSoon()
{
    // Requests made before the event loop comes round are merged: three changes of settings in a
    // row lead to one prepareGreetings().
    if (greetingsPreparing_)
        return;
    greetingsPreparing_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the work starts, so that a request made during prepareGreetings()
            // queues another pass instead of being lost.
            greetingsPreparing_ = false;
            prepareGreetings();
        },
        Qt::QueuedConnection);
}

// Greetings that a rule, the hold music or a quick action may play are converted on a worker
// thread, so that a plan asked for on the main thread finds them ready.
void PhoneStore::prepareGreetings()
{
    // May hold unset ids and the same id several times; the loop over it sorts both out.
    QList<std::optional<QUuid>> wanted = {
        announcementSettings_.immediate.greetingID, announcementSettings_.noAnswer.greetingID,
        announcementSettings_.busy.greetingID,      announcementSettings_.holdGreetingID,
        businessHours_.closedRule.greetingID,       vacation_.rule.greetingID,
        callFilter_.greetingID,
    };
    for (const QuickActionSection& section : quickActions_.sections) {
        for (const QuickAction& action : section.actions)
            wanted.append(action.greetingID);
    }
    for (const std::optional<QUuid>& id : wanted) {
        std::optional<Greeting> found = greeting(id);
        // The entry in greetingsConverting_ also covers repeats within this list: when two rules
        // share a greeting, the first starts the conversion and the second is skipped.
        if (!found || greetingCache_.contains(found->id) || greetingsConverting_.contains(found->id))
            continue;
        std::optional<QUrl> file = url(*found);
        if (!file)
            continue;
        greetingsConverting_.insert(found->id);
        convertInBackground(this, file->toLocalFile(),
                            [greeting = *found](PhoneStore& store, std::optional<Samples> samples, const QString&) {
                                // Removed first, whatever the outcome, so that a failed conversion
                                // can be tried again on a later pass.
                                store.greetingsConverting_.remove(greeting.id);
                                // Only for the greeting as it still is, and never over a newer result.
                                std::optional<Greeting> now = store.greeting(greeting.id);
                                if (!samples || samples->empty() || !now || now->fileName != greeting.fileName
                                    || store.greetingCache_.contains(greeting.id))
                                    return;
                                store.greetingCache_.insert(greeting.id, std::move(*samples));
                            });
    }
}

// --- For QML

void PhoneStore::markHeard(const QString& messageId)
{
    // Text that is not an id is ignored. A record holding just the id is enough, since the other
    // overload looks the message up by it.
    if (std::optional<QUuid> id = JsonFields::parseUuid(messageId)) {
        VoiceMessage message;
        message.id = *id;
        markHeard(message);
    }
}

void PhoneStore::deleteVoiceMessage(const QString& messageId)
{
    if (std::optional<QUuid> id = JsonFields::parseUuid(messageId)) {
        VoiceMessage message;
        message.id = *id;
        deleteVoiceMessage(message);
    }
}

int PhoneStore::importGreeting(const QString& file, const QString& name, const QString& kind, const QString& text, bool move)
{
    QUrl asUrl(file);
    QString path = asUrl.isLocalFile() ? asUrl.toLocalFile() : file;
    // An unknown kind counts as imported instead of failing the import. Empty text is passed on as
    // no text.
    Greeting::Source source = fromRawValue<Greeting::Source>(kind).value_or(Greeting::Source::imported);
    return addGreetingInBackground(path, name, source, text.isEmpty() ? std::nullopt : std::optional<QString>(text), move);
}

void PhoneStore::renameGreeting(const QString& greetingId, const QString& name)
{
    if (std::optional<Greeting> found = greeting(JsonFields::parseUuid(greetingId)))
        renameGreeting(*found, name);
}

void PhoneStore::deleteGreeting(const QString& greetingId)
{
    if (std::optional<Greeting> found = greeting(JsonFields::parseUuid(greetingId)))
        deleteGreeting(*found);
}

QUrl PhoneStore::messageUrl(const QString& messageId) const
{
    // Position -1 stands for an unparsable id as well as an unknown one, and both give an empty
    // URL, as does a refused file name.
    std::optional<QUuid> id = JsonFields::parseUuid(messageId);
    qsizetype at = id ? indexOfId(voiceMessages_, *id) : -1;
    return at >= 0 ? url(voiceMessages_.at(at)).value_or(QUrl()) : QUrl();
}

QUrl PhoneStore::greetingUrl(const QString& greetingId) const
{
    std::optional<Greeting> found = greeting(JsonFields::parseUuid(greetingId));
    return found ? url(*found).value_or(QUrl()) : QUrl();
}

} // namespace rz
