#pragma once

#include "router/BoxCall.h"
#include "router/BoxListModel.h"
#include "router/BoxMessage.h"
#include "router/FritzBoxClient.h"
#include "store/contacts/Contact.h"
#include "store/records/TimePoint.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace rz {

class PhoneStore;
class Preferences;
class RouterPhone;
class SerialQueue;
class Timer;
template <typename T>
class BoxList;

// The router's data about its own telephony, fetched over TR-064: its phone books (handed to
// the store), its call list and the messages on its answering machines. One instance on the
// main thread for the life of the process. It keeps the access settings (preferences
// "fritzEnabled", "fritzHost", "fritzUser", "fritzPhonebook", "fritzCallList",
// "fritzMessages", "fritzInterval"; the password in the keyring), syncs on a repeating timer
// once a store is attached, one cycle at a time, each operation with a client of its own,
// and publishes one German error text for the failed steps of the last cycle.
//
// The messages side downloads a recording on demand into the cache folder
// "FRITZ-Nachrichten" of the data folder (private to the user, files named by numbers only,
// only real WAV files), marks messages heard and deletes them on the router, and announces
// messages that became new since the last look through the phone controller.
//
// QML binds to the properties; the calls and messages are list models with the derived
// fields as roles. Operations that wait for the router report through signals keyed by the
// message id; C++ callers may pass callbacks instead.
//
// Safety: the SIP registrar stands in for the router's address only when it is local (see
// RouterAddress), so the login never goes to a provider; addresses the router names are
// fetched only from the router itself (see FritzBoxClient); session ids and file names are
// percent-encoded as single query values; a recording is at most 50 MB.
class FritzBoxSync : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool usePhonebook READ usePhonebook WRITE setUsePhonebook NOTIFY usePhonebookChanged)
    Q_PROPERTY(bool useCallList READ useCallList WRITE setUseCallList NOTIFY useCallListChanged)
    Q_PROPERTY(bool useMessages READ useMessages WRITE setUseMessages NOTIFY useMessagesChanged)
    Q_PROPERTY(int intervalMinutes READ intervalMinutes WRITE setIntervalMinutes NOTIFY intervalMinutesChanged)
    Q_PROPERTY(QString effectiveHost READ effectiveHost NOTIFY effectiveHostChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY isSyncingChanged)
    Q_PROPERTY(bool hasLastSync READ hasLastSync NOTIFY lastSyncChanged)
    Q_PROPERTY(QDateTime lastSync READ lastSyncDateTime NOTIFY lastSyncChanged)
    Q_PROPERTY(bool hasLastError READ hasLastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    // Roles: id, direction ("incoming", "outgoing", "missed"), rejected, number, name, title,
    // date, duration (seconds), durationText, device, ownNumber.
    Q_PROPERTY(rz::BoxListModel* calls READ callsModel CONSTANT)
    // Roles: id ("0-3"), tam, tamName, index, number, name, title, date, durationText, isNew,
    // loading (its recording is being downloaded).
    Q_PROPERTY(rz::BoxListModel* messages READ messagesModel CONSTANT)
    Q_PROPERTY(QStringList loadingMessageIDs READ loadingMessageIDList NOTIFY loadingMessageIDsChanged)
    Q_PROPERTY(int phonebookCount READ phonebookCount NOTIFY phonebookCountChanged)

public:
    // Everything taken from outside, so tests can give their own preference file, keyring,
    // data folder, timer clock, router ports and clock.
    struct Environment {
        Preferences* preferences = nullptr;  // required
        bool showcase = false;
        QString dataFolder;  // the recordings' cache lies in its "FRITZ-Nachrichten"
        std::function<QString()> loadPassword;              // the keyring when empty
        std::function<void(const QString&)> savePassword;   // the keyring when empty
        std::shared_ptr<SerialQueue> timerQueue;            // the main thread when null
        FritzBoxClient::Options clientOptions;
        std::function<TimePoint()> now;  // the system clock when empty
    };

    // The production object: Showcase::defaults(), the presentation flag, the store's data
    // folder, the keyring and the main thread's timers (the environment standard() gives).
    explicit FritzBoxSync(QObject* parent = nullptr);
    static Environment standard();
    FritzBoxSync(Environment environment, QObject* parent = nullptr);
    ~FritzBoxSync() override;

    // The client's host in presentation mode: under .invalid, which no lookup resolves.
    static QString showcaseHost() { return QStringLiteral("vorfuehrung.invalid"); }
    static QString cacheFolderName() { return QStringLiteral("FRITZ-Nachrichten"); }
    // The longest timer period; longer intervals are kept as set but tick yearly.
    static constexpr int longestPeriodMinutes = 365 * 24 * 60;

    // --- Settings. Every write stores the value (also an unchanged one) and runs its
    // consequence: enabled and intervalMinutes restart the timer, switching a source off
    // empties its data.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    const QString& host() const { return host_; }
    // Kept as typed, used trimmed. An address RouterAddress::problem refuses, or a user name
    // usernameProblem refuses, is not taken: the field's signal brings the stored one back.
    void setHost(const QString& host);
    const QString& username() const { return username_; }
    void setUsername(const QString& username);
    // Line breaks or control characters, or more than 256 characters, in German; or nothing.
    static std::optional<QString> usernameProblem(const QString& username);
    const QString& password() const { return password_; }
    void setPassword(const QString& password);
    bool usePhonebook() const { return usePhonebook_; }
    void setUsePhonebook(bool on);
    bool useCallList() const { return useCallList_; }
    void setUseCallList(bool on);
    bool useMessages() const { return useMessages_; }
    void setUseMessages(bool on);
    int intervalMinutes() const { return intervalMinutes_; }
    void setIntervalMinutes(int minutes);

    // --- Published state.
    bool isSyncing() const { return isSyncing_; }
    const std::optional<TimePoint>& lastSync() const { return lastSync_; }
    bool hasLastSync() const { return lastSync_.has_value(); }
    QDateTime lastSyncDateTime() const;
    const std::optional<QString>& lastError() const { return lastError_; }
    bool hasLastError() const { return lastError_.has_value(); }
    QString lastErrorText() const { return lastError_.value_or(QString()); }
    const QList<BoxCall>& calls() const;
    const QList<BoxMessage>& messages() const;
    BoxListModel* callsModel() const;
    BoxListModel* messagesModel() const;
    const QSet<QString>& loadingMessageIDs() const { return loadingMessageIDs_; }
    QStringList loadingMessageIDList() const;
    int phonebookCount() const { return phonebookCount_; }

    // The router's address: the address setting trimmed; else the phone's registrar when it
    // is local; else "fritz.box".
    QString effectiveHost() const;

    // Links the sync to the store (phone books, the count of new messages, names for
    // notices) and the phone (registrar, notices), both held weakly. The first attach with a
    // store starts the timer and a sync.
    void attach(PhoneStore* store, RouterPhone* phone);

    // Starts one sync cycle from the event loop, unless in presentation mode, switched off,
    // without password or while a cycle runs.
    Q_INVOKABLE void refresh();

    // Tries the login: "Verbindung klappt – n Telefonbuch/Telefonbücher gefunden." or the
    // German failure. Touches no setting and no published state.
    void testConnection(std::function<void(const QString& result)> done);
    // The same, answered through connectionTested.
    Q_INVOKABLE void testConnection();
    // The same with a login of the caller's instead of the settings' (the router's address,
    // the user name, used trimmed, and the password): tries values before anything keeps them.
    void testLogin(const QString& host, const QString& username, const QString& password,
                   std::function<void(const QString& result)> done);

    // --- Answering-machine messages.
    // The recording as a local WAV file: the cached one at once, else downloaded (the
    // message's id is in loadingMessageIDs meanwhile) and cached. Also reported through
    // audioFileReady or audioFileFailed.
    void audioFile(const BoxMessage& message, std::function<void(const QString& path)> done,
                   std::function<void(const QString& failure)> failed);
    Q_INVOKABLE void audioFile(const QString& messageId);
    // Marks a new message heard on the router; a failure lands in lastError. Ends with
    // markHeardFinished.
    void markHeard(const BoxMessage& message, std::function<void()> done = {});
    Q_INVOKABLE void markHeard(const QString& messageId);
    // Deletes the message on the router, its cached recording, then syncs once. A failure
    // lands in lastError. Ends with deleteFinished.
    void deleteMessage(const BoxMessage& message, std::function<void()> done = {});
    Q_INVOKABLE void deleteMessage(const QString& messageId);

    // Where a message's recording is cached (whether it exists or not):
    // <data folder>/FRITZ-Nachrichten/tam<t>-<index>-<unix seconds>.wav.
    QString cacheFile(const BoxMessage& message) const;
    QString cacheFolder() const;
    static QString cacheFileName(const BoxMessage& message);
    // "tam-index@unix seconds with fraction": a message index that the router uses again
    // for a later message gives a new key.
    static QString messageKey(const BoxMessage& message);
    // More than a bare 44-byte header, beginning with "RIFF".
    static bool isWAV(QByteArrayView bytes);
    // isWAV, and a RIFF/WAVE file with a format chunk that a telephone recording can have
    // (isTelephoneFormat): only such bytes are cached and played.
    static bool isPlayableWAV(QByteArrayView bytes);
    // The 16 bytes of a format chunk: PCM, float, A-law, µ-law or extensible; one or two
    // channels; 8 to 48 kHz; 8 to 32 whole-byte bits per sample.
    static bool isTelephoneFormat(QByteArrayView format);

signals:
    void enabledChanged();
    void hostChanged();
    void usernameChanged();
    void passwordChanged();
    void usePhonebookChanged();
    void useCallListChanged();
    void useMessagesChanged();
    void intervalMinutesChanged();
    void effectiveHostChanged();
    void isSyncingChanged();
    void lastSyncChanged();
    void lastErrorChanged();
    void loadingMessageIDsChanged();
    void phonebookCountChanged();
    // A sync cycle has ended (lastSync and lastError are set).
    void synced();
    void connectionTested(const QString& result);
    void audioFileReady(const QString& messageId, const QUrl& file);
    void audioFileFailed(const QString& messageId, const QString& failure);
    void markHeardFinished(const QString& messageId);
    void deleteFinished(const QString& messageId);

private:
    // Tests put lists and states into the sync without a router.
    friend class FritzBoxSyncTestPeer;

    struct Cycle;
    using OnFailure = std::function<void(const QString& failure)>;

    void applyShowcase();
    void restart();
    FritzBoxClient* makeClient();
    static void endClient(FritzBoxClient* client);
    TimePoint now() const;
    std::optional<BoxMessage> messageWithId(const QString& messageId) const;

    void setIsSyncing(bool on);
    void setLastError(const std::optional<QString>& text);
    void setLastSync(TimePoint moment);
    void setCalls(const QList<BoxCall>& calls);
    void setMessages(const QList<BoxMessage>& messages);
    void setPhonebookCount(int count);
    void setLoading(const QString& messageId, bool loading);
    void publishNewMessageCount();

    // One sync cycle (FritzBoxSyncCycle.cpp); `done` follows its end, or comes at once when
    // a cycle already runs.
    void sync(std::function<void()> done = {});
    void syncPhonebooks(const std::shared_ptr<Cycle>& cycle);
    void syncCallList(const std::shared_ptr<Cycle>& cycle);
    void syncMessages(const std::shared_ptr<Cycle>& cycle);
    void finishCycle(const std::shared_ptr<Cycle>& cycle);
    void loadPhonebooks(FritzBoxClient* client, std::function<void(QList<Contact>)> done, OnFailure failed);

    // The messages side (FritzBoxSyncMessages.cpp).
    void loadMessages(FritzBoxClient* client, std::function<void(QList<BoxMessage>)> done, OnFailure failed);
    void announceNewMessages(const QList<BoxMessage>& messages);
    void pruneCache(const QList<BoxMessage>& messages) const;
    void downloadWAV(FritzBoxClient* client, const BoxMessage& message, std::function<void(QByteArray)> done,
                     OnFailure failed);
    void downloadWithFreshSession(FritzBoxClient* client, const BoxMessage& message,
                                  std::function<void(QByteArray)> done, OnFailure failed);
    std::optional<QString> storeInCache(const BoxMessage& message, const QByteArray& bytes) const;

    Environment env_;
    bool enabled_ = false;
    QString host_;
    QString username_;
    QString password_;
    bool usePhonebook_ = true;
    bool useCallList_ = true;
    bool useMessages_ = true;
    int intervalMinutes_ = 2;

    bool isSyncing_ = false;
    std::optional<TimePoint> lastSync_;
    std::optional<QString> lastError_;
    BoxList<BoxCall>* calls_ = nullptr;
    BoxList<BoxMessage>* messages_ = nullptr;
    QSet<QString> loadingMessageIDs_;
    int phonebookCount_ = 0;

    QPointer<PhoneStore> store_;
    QPointer<RouterPhone> phone_;
    QMetaObject::Connection registrarWatch_;
    std::shared_ptr<Timer> timer_;  // only while the timed sync runs
    std::optional<QSet<QString>> knownMessageIDs_;
    QHash<int, QString> tamSIDs_;
};

} // namespace rz
