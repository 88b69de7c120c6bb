// The messages on the router's answering machines: the list, notices of new ones, the
// recordings with their cache, marking heard and deleting.
#include "platform/desktop/AtomicFile.h"
#include "router/BoxList.h"
#include "router/FritzBoxParsing.h"
#include "router/FritzBoxSync.h"
#include "router/OneAfterAnother.h"
#include "router/RouterPhone.h"
#include "store/PhoneStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rz {

namespace {

using Service = FritzBoxClient::Service;

// Every character but the unreserved ones percent-encoded, so that a value holding "&",
// "=", "#" or "+" stays one value of one parameter.
QString queryValue(const QString& value)
{
    // The encoder leaves plain ASCII, so Latin-1 loses nothing here. "a&b" turns into "a%26b", and
    // a "/" turns into "%2F".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Reads four bytes from the highest address down, so the last one ends up most significant: 40 1F
// 00 00 gives 0x1F40, or 8000. The casts to quint8 keep a byte from 0x80 up from being
// sign-extended into the others. No bounds are checked here; the caller must make sure that at + 4
// lies within the data.
quint32 littleEndian32(QByteArrayView bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// The two-byte counterpart with the same precondition: 44 AC gives 0xAC44, or 44100.
quint16 littleEndian16(QByteArrayView bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

const QString noFileText = QStringLiteral("Für diese Nachricht liefert die FRITZ!Box keine Datei.");
const QString notAudioText = QStringLiteral(
    "Die Nachricht konnte nicht als Audiodatei geladen werden. Der FRITZ!Box-Benutzer braucht das Recht "
    "„Sprachnachrichten, Faxnachrichten, FRITZ!App Fon und Anrufliste“.");

} // namespace

// --- Names and checks.

QString FritzBoxSync::messageKey(const BoxMessage& message)
{
    return QString::number(message.tam) + u'-' + QString::number(message.index) + u'@'
           + QString::number(message.date.sinceUnixEpoch(), 'f', 3);
}

QString FritzBoxSync::cacheFileName(const BoxMessage& message)
{
    // Numbers only: nothing the router says becomes part of a path.
    const double seconds = std::trunc(message.date.sinceUnixEpoch());
    // Gives for example "tam0-3-1700000000.wav". A date before 1970 puts a second hyphen before
    // the seconds, which the pattern in pruneCache() allows for. Change the two together, or
    // cached files are no longer recognised and stay behind.
    return QStringLiteral("tam%1-%2-%3.wav").arg(message.tam).arg(message.index).arg(qint64(seconds));
}

QString FritzBoxSync::cacheFolder() const
{
    return env_.dataFolder + u'/' + cacheFolderName();
}

QString FritzBoxSync::cacheFile(const BoxMessage& message) const
{
    return cacheFolder() + u'/' + cacheFileName(message);
}

bool FritzBoxSync::isWAV(QByteArrayView bytes)
{
    // The usual WAV header takes 44 bytes, so 45 is the least that holds any sound.
    // isPlayableWAV() also relies on this length when it slices bytes 8 to 11 without a check of
    // its own.
    return bytes.size() >= 45 && bytes.startsWith("RIFF");
}

// Decides whether a download counts as a recording, since a fetch can succeed and still deliver
// something else. It walks the chunks up to the first "fmt " and lets that one decide; a file
// without one is refused.
bool FritzBoxSync::isPlayableWAV(QByteArrayView bytes)
{
    if (!isWAV(bytes) || bytes.sliced(8, 4) != "WAVE")
        return false;
    // The chunks after the RIFF header, each an id, a little-endian size and the data padded
    // to an even length; the format chunk must lie whole inside the file.
    qsizetype at = 12;
    // Eight bytes must remain for a chunk's id and size, which also covers the read of the size
    // below. A size that points past the end of the data just ends the loop.
    while (at + 8 <= bytes.size()) {
        const quint32 size = littleEndian32(bytes, at + 4);
        // The order of the tests matters: a size of at least 16 that also fits into the remaining
        // bytes is what makes the slice of 16 valid.
        if (bytes.sliced(at, 4) == "fmt ")
            return size >= 16 && qsizetype(size) <= bytes.size() - at - 8 && isTelephoneFormat(bytes.sliced(at + 8, 16));
        // An odd chunk is followed by one padding byte that its size doesn't count: a chunk of 5
        // bytes at 12 puts the next one at 12 + 8 + 5 + 1 = 26. Without it the walk would read ids
        // one byte off.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return false;
}

// Expects the first 16 bytes of a format chunk: encoding at 0, channels at 2, sample rate at 4,
// bits per sample at 14. The bytes 8 to 13 hold values derived from these and are not looked at.
bool FritzBoxSync::isTelephoneFormat(QByteArrayView format)
{
    // What a recording of a call can be: a header outside it (65,535 channels, 0 Hz) is no
    // recording, and playing it would fail silently.
    const quint16 encoding = littleEndian16(format, 0);
    const quint16 channels = littleEndian16(format, 2);
    const quint32 rate = littleEndian32(format, 4);
    const quint16 bits = littleEndian16(format, 14);
    constexpr quint16 pcm = 1, floatingPoint = 3, aLaw = 6, muLaw = 7, extensible = 0xFFFE;
    const bool knownEncoding = encoding == pcm || encoding == floatingPoint || encoding == aLaw || encoding == muLaw
                               || encoding == extensible;
    // Mono or stereo, 8 to 48 kHz, and 8, 16, 24 or 32 bits. An 8000 Hz mono A-law recording with
    // 8 bits passes; 12 bits fail the last test.
    return knownEncoding && channels >= 1 && channels <= 2 && rate >= 8000 && rate <= 48000 && bits >= 8 && bits <= 32
           && bits % 8 == 0;
}

// --- The list.

void FritzBoxSync::loadMessages(FritzBoxClient* client, std::function<void(QList<BoxMessage>)> done,
                                OnFailure failed)
{
    using Machine = FritzBoxParsing::TamEntry;
    auto fail = [failed](const SIPError& error) { failed(QString::fromStdString(error.message())); };
    // The answers come later, when this object may be gone; the guarded pointer is then null, and
    // the machine adds nothing instead of writing into a dead tamSIDs_.
    QPointer<FritzBoxSync> self(this);
    // Each machine's list in turn; its address carries the session id that its recordings
    // are downloaded with later.
    auto loadMachine = [self, client](const Machine& machine, std::function<void(QList<BoxMessage>)> added,
                                      FritzBoxClient::OnFailure machineFailed) {
        client->call(
            Service::tam, QStringLiteral("GetMessageList"), {{QStringLiteral("NewIndex"), QString::number(machine.index)}},
            [self, client, machine, added, machineFailed](const FritzBoxClient::Values& values) {
                const QString url = values.value(QStringLiteral("NewURL"));
                if (url.isEmpty() || !self)
                    return added({});
                // Kept per machine for downloadWAV(), which looks it up by the message's machine.
                // An address without a session id leaves the one from an earlier load in place.
                if (const std::optional<QString> sid = FritzBoxParsing::sid(url))
                    self->tamSIDs_.insert(machine.index, *sid);
                client->fetch(
                    url,
                    [machine, added](const QByteArray& bytes) {
                        added(FritzBoxParsing::messages(bytes, machine.index, machine.name));
                    },
                    machineFailed);
            },
            machineFailed);
    };
    // Runs once the machines' lists are joined. They arrive grouped by machine, so the sort is
    // what mixes them by date.
    auto gathered = [done = std::move(done)](QList<BoxMessage> messages) {
        // Newest first; equal dates keep the order they were gathered in.
        std::stable_sort(messages.begin(), messages.end(),
                         [](const BoxMessage& a, const BoxMessage& b) { return a.date > b.date; });
        done(std::move(messages));
    };
    client->call(
        Service::tam, QStringLiteral("GetList"), {},
        [loadMachine, gathered, fail](const FritzBoxClient::Values& values) {
            QList<Machine> machines = FritzBoxParsing::tamList(values.value(QStringLiteral("NewTAMList")));
            // If no machine could be read from the answer, the one with index 0 is asked under a
            // general name, so its messages still show up.
            if (machines.isEmpty())
                machines.append({0, QStringLiteral("Anrufbeantworter"), true});
            OneAfterAnother<Machine, BoxMessage>::run(machines, loadMachine, gathered, fail);
        },
        fail);
}

// Compares the new messages of this load with those of the load before and gives a notice for the
// difference. With A known and A and B new now, only B is announced, and the known set becomes A
// and B.
void FritzBoxSync::announceNewMessages(const QList<BoxMessage>& messages)
{
    QList<const BoxMessage*> fresh;
    QSet<QString> keys;
    for (const BoxMessage& m : messages) {
        if (m.isNew) {
            fresh.append(&m);
            keys.insert(messageKey(m));
        }
    }
    // The first load after the start only learns what is new already.
    if (knownMessageIDs_ && phone_) {
        // The pointers in this list lead into the caller's messages, which stay unchanged for the
        // length of this call; they must not be kept beyond it.
        for (const BoxMessage* m : fresh) {
            if (knownMessageIDs_->contains(messageKey(*m)))
                continue;
            // A contact stored for the number takes precedence over the message's own title.
            QString title = m->title();
            if (store_) {
                if (const std::optional<Contact> contact = store_->contact(m->number))
                    title = contact->displayName();
            }
            phone_->notifyBoxMessage(title, m->number, m->tamName);
        }
    }
    // Replaced, not merged, so a message that has been heard drops out, and the set doesn't grow
    // without end. This also happens without a phone to notify: what arrived in that time is not
    // announced afterwards.
    knownMessageIDs_ = keys;
}

// Takes the list as complete: a cached recording that is not in it is removed, and an empty list
// clears them all. Call it only after a successful load, never with what is left of a failed one.
void FritzBoxSync::pruneCache(const QList<BoxMessage>& messages) const
{
    // Recordings are personal: the cached ones of messages the router no longer lists go.
    // Only files of our own naming are touched.
    const QDir folder(cacheFolder());
    if (!folder.exists())
        return;
    QSet<QString> listed;
    for (const BoxMessage& m : messages)
        listed.insert(cacheFileName(m));
    static const QRegularExpression ours(QStringLiteral("^tam\\d+-\\d+--?\\d+\\.wav$"));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Both conditions are needed: the anchored pattern spares foreign files, the set spares
        // recordings that are still listed.
        if (ours.match(name).hasMatch() && !listed.contains(name))
            QFile::remove(folder.filePath(name));
    }
}

// --- Recordings.

void FritzBoxSync::audioFile(const BoxMessage& message, std::function<void(const QString& path)> done,
                             std::function<void(const QString& failure)> failed)
{
    const QString id = message.id();
    const QString path = cacheFile(message);
    // A cached recording is reported before this function returns, without a client or a loading
    // state. Callers must therefore be ready for the callback and the signal to come from inside
    // their own call.
    if (QFileInfo(path).isFile()) {
        if (done)
            done(path);
        emit audioFileReady(id, QUrl::fromLocalFile(path));
        return;
    }
    setLoading(id, true);
    FritzBoxClient* client = makeClient();
    // Success and failure both end here. The client is ended and the loading state cleared before
    // anyone is told, so a handler already sees the message as no longer loading. The callbacks
    // may be empty; the signal is sent in either case.
    auto report = [this, client, id, done = std::move(done), failed = std::move(failed)](
                      const std::optional<QString>& file, const QString& failure) {
        endClient(client);
        setLoading(id, false);
        if (file) {
            if (done)
                done(*file);
            emit audioFileReady(id, QUrl::fromLocalFile(*file));
        } else {
            if (failed)
                failed(failure);
            emit audioFileFailed(id, failure);
        }
    };
    downloadWAV(
        client, message,
        [this, message, report](const QByteArray& bytes) {
            // A download that can't be stored counts as failed, because what is handed out is a
            // path and not the bytes.
            if (const std::optional<QString> problem = storeInCache(message, bytes))
                return report(std::nullopt, *problem);
            report(cacheFile(message), QString());
        },
        [report](const QString& failure) { report(std::nullopt, failure); });
}

// For callers that know only the id: without callbacks, the outcome reaches them through the
// signals alone, also when the message has left the list.
void FritzBoxSync::audioFile(const QString& messageId)
{
    if (const std::optional<BoxMessage> message = messageWithId(messageId))
        return audioFile(*message, {}, {});
    emit audioFileFailed(messageId, QStringLiteral("Diese Nachricht ist nicht mehr in der Liste der FRITZ!Box."));
}

// Returns the text of the problem, or nothing on success. The data folder comes first because the
// cache folder lies inside it.
std::optional<QString> FritzBoxSync::storeInCache(const BoxMessage& message, const QByteArray& bytes) const
{
    if (const std::optional<QString> problem = AtomicFile::makeFolder(env_.dataFolder, true))
        return problem;
    if (const std::optional<QString> problem = AtomicFile::makeFolder(cacheFolder(), true))
        return problem;
    // Readable by the user alone from the first byte on, then moved into place whole.
    QSaveFile file(cacheFile(message));
    // The permissions are narrowed before the first byte is written; the other way round, the
    // recording could be readable to others for a moment. A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(bytes) != bytes.size()) {
        // Read before the cancelling, which could otherwise change the reason that is shown.
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("Die Nachricht konnte nicht gespeichert werden (%1).").arg(reason);
    }
    // Only the commit gives the file its final name. Until then audioFile() finds nothing under
    // that path and can't take half a recording for a cached one.
    if (!file.commit())
        return QStringLiteral("Die Nachricht konnte nicht gespeichert werden (%1).").arg(file.errorString());
    return std::nullopt;
}

// Tries the cheap way first, with the session id that loadMessages() kept, and falls back to a
// newly requested one. Without a path or a kept id it goes to the fallback at once. At most one of
// done and failed is called by each attempt, and failed only by the second.
void FritzBoxSync::downloadWAV(FritzBoxClient* client, const BoxMessage& message, std::function<void(QByteArray)> done,
                               OnFailure failed)
{
    const auto sid = tamSIDs_.constFind(message.tam);
    if (message.path.isEmpty() || sid == tamSIDs_.constEnd())
        return downloadWithFreshSession(client, message, std::move(done), std::move(failed));

    // The session id of the last message list, straight on the router's path. What fails
    // here is not shown: the fresh session follows.
    const QString url = client->absoluteURL(message.path) + (message.path.contains(u'?') ? u'&' : u'?')
                        + QStringLiteral("sid=") + queryValue(*sid);
    // Shared by both ways the first attempt can miss: the fetch fails, or it succeeds with bytes
    // that are no playable recording, as can happen when the session has expired.
    auto next = [this, client, message, done, failed] { downloadWithFreshSession(client, message, done, failed); };
    client->fetch(
        url,
        [next, done](const QByteArray& bytes) {
            if (isPlayableWAV(bytes))
                return done(bytes);
            next();
        },
        [next](const SIPError&) { next(); }, FritzBoxClient::recordingLimit);
}

void FritzBoxSync::downloadWithFreshSession(FritzBoxClient* client, const BoxMessage& message,
                                            std::function<void(QByteArray)> done, OnFailure failed)
{
    // Without a file name in the message's path there is nothing to ask for, so no session is
    // requested. The failure is queued on the client, and is dropped if the client is destroyed
    // first.
    const std::optional<QString> file = FritzBoxParsing::recordingFile(message.path);
    if (!file) {
        // Never from inside the caller.
        QMetaObject::invokeMethod(client, [failed] { failed(noFileText); }, Qt::QueuedConnection);
        return;
    }
    // Copied now, so that the callbacks below need the client but not this object.
    const quint16 webPort = env_.clientOptions.webPort;
    client->call(
        Service::deviceConfig, QStringLiteral("X_AVM-DE_CreateUrlSID"), {},
        [client, file, webPort, done, failed](const FritzBoxClient::Values& values) {
            // The answer may come as "sid=ab12" or as "ab12". The prefix is cut because the
            // address below adds its own; otherwise it would be encoded into the value.
            QString sid = values.value(QStringLiteral("NewX_AVM-DE_UrlSID"));
            if (sid.startsWith(QStringLiteral("sid=")))
                sid.remove(0, 4);
            // The web interface, on its own port; the file name and the session id travel as
            // single query values.
            const QString address = QStringLiteral("http://") + client->host()
                                    + (webPort == 80 ? QString() : u':' + QString::number(webPort))
                                    + QStringLiteral("/cgi-bin/luacgi_notimeout");
            // The address is checked without its query first, so a host that makes no valid
            // address is reported before anything is fetched. Port 80 is left out of it, while
            // 8080 would appear as ":8080".
            if (sid.isEmpty() || !QUrl(address, QUrl::StrictMode).isValid())
                return failed(QStringLiteral("Die FRITZ!Box hat keinen Zugang zum Herunterladen erlaubt."));
            const QString url = address + QStringLiteral("?sid=") + queryValue(sid) + QStringLiteral("&script=")
                                + queryValue(QStringLiteral("/lua/photo.lua")) + QStringLiteral("&myabfile=")
                                + queryValue(*file);
            if (!QUrl(url, QUrl::StrictMode).isValid())
                return failed(QStringLiteral("Ungültige Download-Adresse."));
            client->fetch(
                url,
                [done, failed](const QByteArray& bytes) {
                    // The last attempt: what is not playable here is reported with the hint about
                    // the user's rights, as nothing else follows.
                    if (isPlayableWAV(bytes))
                        return done(bytes);
                    failed(notAudioText);
                },
                [failed](const SIPError& error) { failed(QString::fromStdString(error.message())); }, FritzBoxClient::recordingLimit);
        },
        [failed](const SIPError& error) { failed(QString::fromStdString(error.message())); });
}

// --- Heard and deleted.

void FritzBoxSync::markHeard(const BoxMessage& message, std::function<void()> done)
{
    const QString id = message.id();
    // Runs after success and failure alike, so the callback and the signal say that the attempt is
    // over, not that it worked. A failure shows in the last error.
    auto finish = [this, id, done = std::move(done)] {
        if (done)
            done();
        emit markHeardFinished(id);
    };
    // A message already heard needs no request, so the callback and the signal come before this
    // function returns.
    if (!message.isNew)
        return finish();
    FritzBoxClient* client = makeClient();
    client->call(
        Service::tam, QStringLiteral("MarkMessage"),
        {{QStringLiteral("NewIndex"), QString::number(message.tam)},
         {QStringLiteral("NewMessageIndex"), QString::number(message.index)},
         {QStringLiteral("NewMarkedAsRead"), QStringLiteral("1")}},
        [this, client, id, finish](const FritzBoxClient::Values&) {
            // By id in the list of now: a sync may have replaced it meanwhile.
            QList<BoxMessage> list = messages();
            // The copy captured at the start may be outdated. Changing the current list keeps what
            // a sync has brought in since, and a message that has left it is simply not found.
            const auto found = std::find_if(list.begin(), list.end(), [&](const BoxMessage& m) { return m.id() == id; });
            if (found != list.end()) {
                found->isNew = false;
                setMessages(list);
            }
            publishNewMessageCount();
            endClient(client);
            finish();
        },
        [this, client, finish](const SIPError& error) {
            setLastError(QStringLiteral("Als gehört markieren: ") + QString::fromStdString(error.message()));
            endClient(client);
            finish();
        });
}

void FritzBoxSync::markHeard(const QString& messageId)
{
    if (const std::optional<BoxMessage> message = messageWithId(messageId))
        return markHeard(*message);
    // An unknown id is answered as finished too, so whoever waits for the signal is not left
    // waiting.
    emit markHeardFinished(messageId);
}

void FritzBoxSync::deleteMessage(const BoxMessage& message, std::function<void()> done)
{
    const QString id = message.id();
    // As in markHeard(), called on either outcome; the error text alone tells them apart.
    auto finish = [this, id, done = std::move(done)] {
        if (done)
            done();
        emit deleteFinished(id);
    };
    FritzBoxClient* client = makeClient();
    // The cached file is removed only once the router has confirmed the deletion. If the request
    // fails, the recording stays playable and the message stays listed.
    client->call(
        Service::tam, QStringLiteral("DeleteMessage"),
        {{QStringLiteral("NewIndex"), QString::number(message.tam)},
         {QStringLiteral("NewMessageIndex"), QString::number(message.index)}},
        [this, client, message, finish](const FritzBoxClient::Values&) {
            // A message never played has no file: nothing to remove.
            QFile::remove(cacheFile(message));
            // The message leaves the list through this sync (or the one already running).
            sync([client, finish] {
                // This client is kept until sync() calls back, which happens at once if a sync is
                // already running. The message is reported as deleted only after that.
                endClient(client);
                finish();
            });
        },
        [this, client, finish](const SIPError& error) {
            setLastError(QStringLiteral("Löschen: ") + QString::fromStdString(error.message()));
            endClient(client);
            finish();
        });
}

void FritzBoxSync::deleteMessage(const QString& messageId)
{
    if (const std::optional<BoxMessage> message = messageWithId(messageId))
        return deleteMessage(*message);
    // Reported as finished although nothing was sent: a message that is no longer listed needs no
    // deletion.
    emit deleteFinished(messageId);
}

} // namespace rz
