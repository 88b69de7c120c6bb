#pragma once

#include "media/sound/AnnouncementPlan.h"
#include "media/sound/TelephoneAudio.h"
#include "platform/desktop/GuardedFile.h"
#include "store/settings/AnnouncementSettings.h"
#include "store/blocking/BlockedNumber.h"
#include "store/settings/BusinessHours.h"
#include "store/settings/CallFilterSettings.h"
#include "store/history/CallRecord.h"
#include "store/contacts/Contact.h"
#include "store/greetings/Greeting.h"
#include "store/settings/QuickActionSettings.h"
#include "store/records/TimePoint.h"
#include "store/settings/VacationSettings.h"
#include "store/messages/VoiceMessage.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>

namespace rz {

class AppleContacts;
class DockBadge;
class Preferences;
class VCardFolderWatcher;
template <typename T>
class RecordList;

// The user's telephone data: own contacts, call history, greetings, voice messages, block
// list, the router's phone-book cache, the announcement, schedule, filter and quick-action
// settings and a handful of switches. One instance on the main thread for the life of the
// process; every assignment is written at once (files atomically into the data folder,
// settings into the preference store), and nothing is written at the end.
//
// C++ reads the plain lists and records; QML binds to the properties below: collections as
// list models with roles for the derived fields, settings records as maps in their JSON form
// (written back field by field with setSettingField), switches as plain properties.
//
// The system contacts (a vCard folder, see AppleContacts) are mirrored read-only while
// showAppleContacts is on, loaded in the background and applied here; own contacts saved in
// the editor are written back while saveToAppleContacts is on.
class PhoneStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QAbstractListModel* contacts READ contactsModel NOTIFY contactsChanged)
    Q_PROPERTY(QAbstractListModel* allContacts READ allContactsModel NOTIFY allContactsChanged)
    Q_PROPERTY(QAbstractListModel* favoriteContacts READ favoriteContactsModel NOTIFY contactsChanged)
    Q_PROPERTY(QAbstractListModel* vipContacts READ vipContactsModel NOTIFY contactsChanged)
    Q_PROPERTY(QAbstractListModel* calls READ callsModel NOTIFY callsChanged)
    Q_PROPERTY(QAbstractListModel* openCallbacks READ openCallbacksModel NOTIFY callsChanged)
    Q_PROPERTY(QAbstractListModel* greetings READ greetingsModel NOTIFY greetingsChanged)
    Q_PROPERTY(QAbstractListModel* voiceMessages READ voiceMessagesModel NOTIFY voiceMessagesChanged)
    Q_PROPERTY(QAbstractListModel* blockedNumbers READ blockedNumbersModel NOTIFY blockedNumbersChanged)
    Q_PROPERTY(QAbstractListModel* boxContacts READ boxContactsModel NOTIFY boxContactsChanged)
    Q_PROPERTY(int unseenMissedCount READ unseenMissedCount NOTIFY unseenMissedCountChanged)
    Q_PROPERTY(int openCallbackCount READ openCallbackCount NOTIFY openCallbackCountChanged)
    Q_PROPERTY(int newMessageCount READ newMessageCount NOTIFY newMessageCountChanged)
    Q_PROPERTY(int badgeCount READ badgeCount NOTIFY badgeCountChanged)
    Q_PROPERTY(QVariantMap announcementSettings READ announcementSettingsMap NOTIFY announcementSettingsChanged)
    Q_PROPERTY(QVariantMap businessHours READ businessHoursMap NOTIFY businessHoursChanged)
    Q_PROPERTY(QVariantMap vacation READ vacationMap NOTIFY vacationChanged)
    Q_PROPERTY(QVariantMap callFilter READ callFilterMap NOTIFY callFilterChanged)
    Q_PROPERTY(QVariantMap quickActions READ quickActionsMap NOTIFY quickActionsChanged)
    Q_PROPERTY(QDateTime historySeenAt READ historySeenAtDateTime WRITE setHistorySeenAtDateTime NOTIFY historySeenAtChanged)
    Q_PROPERTY(bool showDockBadge READ showDockBadge WRITE setShowDockBadge NOTIFY showDockBadgeChanged)
    Q_PROPERTY(bool autoCallbackForMissed READ autoCallbackForMissed WRITE setAutoCallbackForMissed NOTIFY autoCallbackForMissedChanged)
    Q_PROPERTY(bool separateCallWindow READ separateCallWindow WRITE setSeparateCallWindow NOTIFY separateCallWindowChanged)
    Q_PROPERTY(bool transcribeMessages READ transcribeMessages WRITE setTranscribeMessages NOTIFY transcribeMessagesChanged)
    Q_PROPERTY(int boxNewMessageCount READ boxNewMessageCount WRITE setBoxNewMessageCount NOTIFY boxNewMessageCountChanged)
    Q_PROPERTY(QString forwardEmail READ forwardEmail WRITE setForwardEmail NOTIFY forwardEmailChanged)
    Q_PROPERTY(bool showAppleContacts READ showAppleContacts WRITE setShowAppleContacts NOTIFY showAppleContactsChanged)
    Q_PROPERTY(bool saveToAppleContacts READ saveToAppleContacts WRITE setSaveToAppleContacts NOTIFY saveToAppleContactsChanged)
    Q_PROPERTY(int greetingImportsRunning READ greetingImportsRunning NOTIFY greetingImportsRunningChanged)
    Q_PROPERTY(QString appleContactsStatus READ appleContactsStatus NOTIFY appleContactsStatusChanged)
    Q_PROPERTY(bool appleContactsLoading READ appleContactsLoading NOTIFY appleContactsLoadingChanged)
    Q_PROPERTY(QString appleSyncMessage READ appleSyncMessageText NOTIFY appleSyncMessageChanged)
    Q_PROPERTY(QString contactsError READ contactsErrorText NOTIFY contactsErrorChanged)
    Q_PROPERTY(QString contactsFolder READ contactsFolder WRITE setContactsFolder NOTIFY contactsFolderChanged)

public:
    // Everything the store takes from outside, so tests can give it a temporary folder, their
    // own preference file, a clock and a fake badge.
    struct Environment {
        QString directory;                   // the data folder
        Preferences* preferences = nullptr;  // required
        bool showcase = false;               // seed the presentation data at start
        std::function<TimePoint()> now;      // the system clock when empty
        std::shared_ptr<DockBadge> badge;    // no badge when null
        // Where temporary audio files go; empty: the program's private temporary folder.
        QString temporaryFolder;
        // The system contacts for a folder; a vCard folder when empty.
        std::function<std::shared_ptr<AppleContacts>(const QString& folder)> appleContacts;
        // Where the presentation mode's sample recordings are; Showcase::sampleAudioFolder()
        // when empty.
        QString showcaseAudioFolder;
    };

    // The production store: data folder directory(), preferences Showcase::defaults(), the
    // presentation mode from Showcase::isOn(), the system clock and the launcher badge.
    explicit PhoneStore(QObject* parent = nullptr);
    PhoneStore(Environment environment, QObject* parent = nullptr);
    ~PhoneStore() override;

    // $XDG_DATA_HOME/ReziziRiza, or ReziziRiza-Vorfuehrung in presentation mode; reading it
    // creates nothing, every write creates it (mode 0700).
    static QString directory();
    static QString directory(bool showcase);
    const QString& dataFolder() const { return directory_; }
    TimePoint now() const { return now_(); }

    // Trims blanks, keeps the ASCII digits, puts "00" in front of a number written with "+",
    // then turns a leading "0049" into "0". Numbers match when these forms are equal.
    static QString normalized(const QString& number);

    // --- Published fields; each setter writes at once (see the class comment).
    const QList<Contact>& contacts() const { return contacts_; }
    void setContacts(const QList<Contact>& contacts);
    const QList<CallRecord>& calls() const { return calls_; }
    void setCalls(const QList<CallRecord>& calls);
    // The call controller's way to add the row of a finished call: at the front (newest
    // first).
    void insertCall(const CallRecord& record);
    const AnnouncementSettings& announcementSettings() const { return announcementSettings_; }
    void setAnnouncementSettings(const AnnouncementSettings& settings);
    const QList<Greeting>& greetings() const { return greetings_; }
    void setGreetings(const QList<Greeting>& greetings);
    const QList<VoiceMessage>& voiceMessages() const { return voiceMessages_; }
    void setVoiceMessages(const QList<VoiceMessage>& messages);
    TimePoint historySeenAt() const { return historySeenAt_; }
    void setHistorySeenAt(TimePoint moment);
    bool showDockBadge() const { return showDockBadge_; }
    void setShowDockBadge(bool on);
    const BusinessHours& businessHours() const { return businessHours_; }
    void setBusinessHours(const BusinessHours& hours);
    const VacationSettings& vacation() const { return vacation_; }
    void setVacation(const VacationSettings& vacation);
    const CallFilterSettings& callFilter() const { return callFilter_; }
    void setCallFilter(const CallFilterSettings& filter);
    const QuickActionSettings& quickActions() const { return quickActions_; }
    void setQuickActions(const QuickActionSettings& settings);
    const QList<BlockedNumber>& blockedNumbers() const { return blockedNumbers_; }
    void setBlockedNumbers(const QList<BlockedNumber>& numbers);
    bool autoCallbackForMissed() const { return autoCallbackForMissed_; }
    void setAutoCallbackForMissed(bool on);
    bool separateCallWindow() const { return separateCallWindow_; }
    void setSeparateCallWindow(bool on);
    bool transcribeMessages() const { return transcribeMessages_; }
    void setTranscribeMessages(bool on);
    // Written only by the router sync.
    const QList<Contact>& boxContacts() const { return boxContacts_; }
    void setBoxContacts(const QList<Contact>& contacts);
    int boxNewMessageCount() const { return boxNewMessageCount_; }
    void setBoxNewMessageCount(int count);
    const QString& forwardEmail() const { return forwardEmail_; }
    void setForwardEmail(const QString& address);
    // The mirror of the system contacts, filled by the contacts bridge; not kept.
    const QList<Contact>& appleContacts() const { return appleContacts_; }
    void setAppleContacts(const QList<Contact>& contacts);
    bool showAppleContacts() const { return showAppleContacts_; }
    // Switching off also empties the mirror; the bridge reloads it when switched on.
    void setShowAppleContacts(bool on);
    bool saveToAppleContacts() const { return saveToAppleContacts_; }
    // Switching on asks for access when it was never asked.
    void setSaveToAppleContacts(bool on);

    // --- The system contacts (PhoneStoreAppleContacts.cpp).
    // The access state as a German word: "noch nicht gefragt", "gesperrt", "VERWEIGERT",
    // "erlaubt", "eingeschränkt".
    const QString& appleContactsStatus() const { return appleContactsStatus_; }
    bool appleContactsLoading() const { return appleContactsLoading_; }
    // Pictures of the mirrored cards by card identifier.
    const QHash<QString, QByteArray>& appleThumbnails() const { return appleThumbnails_; }
    // The sentence about the last write-back, and the error text for the views to show.
    const std::optional<QString>& appleSyncMessage() const { return appleSyncMessage_; }
    const std::optional<QString>& contactsError() const { return contactsError_; }
    QString appleSyncMessageText() const { return appleSyncMessage_.value_or(QString()); }
    QString contactsErrorText() const { return contactsError_.value_or(QString()); }
    Q_INVOKABLE void clearContactsError();
    // Number of mirror loads started; only the newest one's result is applied.
    int loadGeneration() const { return loadGeneration_; }
    // The vCard folder: the preference "contactsFolder", else $XDG_DATA_HOME/contacts.
    const QString& contactsFolder() const { return contactsFolder_; }
    void setContactsFolder(const QString& folder);
    // Refreshes the status word and, while shown and allowed, reloads the mirror in the
    // background; asks for access when it was never asked.
    Q_INVOKABLE void reloadAppleContacts();
    // Refreshes the status word; asks for access when it was never asked.
    Q_INVOKABLE void requestContactsAccessIfNeeded();
    // The picture for a contact: of its card, else of the first mirrored row with its number.
    std::optional<QByteArray> photo(const Contact& contact) const;
    // The same as a data URL for an Image, or "" (also the "photo" role of contact models).
    QString photoSource(const Contact& contact) const;
    // Writes an own contact to the system contacts in the background and publishes the
    // outcome in appleSyncMessage (and contactsError on failure). previousPhone is the number
    // the contact had when the editor opened (none for a new contact).
    void syncToApple(const Contact& contact, const std::optional<QString>& previousPhone);

    // --- Contacts.
    // The first contact whose number matches, own contacts first, then the system contacts
    // (when shown), then the router's phone book; nothing for fewer than three digits.
    std::optional<Contact> contact(const QString& number) const;
    // Own contacts, then the system and router rows whose number no earlier row has.
    QList<Contact> allContacts() const;
    // The own contact for a row: the one with the same number, unchanged, or a new copy.
    Contact importToApp(const Contact& row, bool favorite);
    void toggleFavorite(const Contact& row);
    void setVIP(const Contact& row, bool on);
    void deleteContact(const Contact& row);
    void upsert(const Contact& contact);
    // Own VIPs sorted by display name (localized, case-insensitive, stable).
    QList<Contact> vipContacts() const;

    // --- History, callbacks, block list.
    int unseenMissedCount() const;
    QList<CallRecord> openCallbacks() const;
    int openCallbackCount() const { return int(openCallbacks().size()); }
    void setCallbackDone(const CallRecord& row, bool done);
    void updateCall(const QUuid& id, const std::optional<QString>& memo, bool callbackNeeded);
    void completeCallbacks(const QString& number);
    QList<CallRecord> previousCalls(const QString& number, int limit) const;
    bool isBlocked(const QString& number) const;
    void addBlocked(const QString& number, const QString& label);
    void unblock(const QString& number);
    void removeBlocked(const BlockedNumber& entry);
    // The rows as CSV text for a spreadsheet, in the order given.
    QString csv(const QList<CallRecord>& rows) const;
    int newMessageCount() const;
    int badgeCount() const { return badgeCount_; }

    // --- Voice messages and greetings. Their audio lives in the data folder: one telephone
    // WAV file per message in "Nachrichten", one file per greeting in "Ansagen" in the format
    // it came in. Records are matched by id.
    using Samples = TelephoneAudio::Samples;
    // The record's file; nothing when its stored file name is not a bare name inside the
    // folder (a name with "/" or "..", from a damaged or planted file), so that no operation
    // ever reaches outside it.
    std::optional<QUrl> url(const VoiceMessage& message) const;
    std::optional<QUrl> url(const Greeting& greeting) const;
    // A recorded message (8 kHz samples) as a new file and record at the front of the list,
    // named after a stored contact when there is one. Nothing when the file cannot be
    // written (the reason is printed).
    std::optional<VoiceMessage> addVoiceMessage(const QString& number, const std::optional<QString>& name,
                                                std::span<const std::int16_t> samples, bool whileBusy);
    void markHeard(const VoiceMessage& message);
    void deleteVoiceMessage(const VoiceMessage& message);
    Q_INVOKABLE void deleteAllVoiceMessages();
    void setTranscribing(const QUuid& messageId, bool on);
    void setTranscript(const QUuid& messageId, const std::optional<QString>& text);
    std::optional<Greeting> greeting(const std::optional<QUuid>& id) const;
    // The greeting as telephone audio, from the memory cache or converted now (slow the
    // first time; greetings that settings refer to are converted in the background ahead of
    // use). Nothing when the file is missing, cannot be converted or holds no samples.
    std::optional<Samples> telephoneSamples(const Greeting& greeting);
    // Converts the file (throws SIPError with a German message, creating nothing), copies or
    // moves it into "Ansagen" and appends the record. Slow: views use importGreeting.
    Greeting addGreeting(const QString& path, const QString& name, Greeting::Source kind, const std::optional<QString>& text,
                         bool move);
    // addGreeting with the conversion on a worker thread; the rest follows on the main thread
    // and ends in greetingAdded or greetingFailed with the returned request number.
    int addGreetingInBackground(const QString& path, const QString& name, Greeting::Source kind,
                                const std::optional<QString>& text, bool move);
    int greetingImportsRunning() const { return greetingImportsRunning_; }
    // Greetings that settings refer to are still being converted ahead of use.
    bool preparingGreetings() const { return greetingsPreparing_ || !greetingsConverting_.isEmpty(); }
    void renameGreeting(const Greeting& greeting, const QString& name);
    // Also switches off the rules that played it; hold music falls back to the melody.
    void deleteGreeting(const Greeting& greeting);

    // --- Hold music and announcement plans (snapshots of the settings of the moment).
    std::optional<AnnouncementPlan> plan(const AnnouncementRule& rule);
    // The held caller's loop: the hold greeting followed by its pause, or the built-in
    // melody; nothing when hold music is off.
    std::optional<Samples> holdMusicSamples();
    // The built-in melody as a WAV file in the program's private temporary folder, written
    // once; nothing when it cannot be written.
    std::optional<QUrl> builtInHoldMelodyURL() const;

    // --- For QML: the same operations with ids as strings.
    Q_INVOKABLE QVariantMap lookup(const QString& number) const;
    Q_INVOKABLE void toggleFavorite(const QString& contactId);
    Q_INVOKABLE void setVIP(const QString& contactId, bool on);
    Q_INVOKABLE void deleteContact(const QString& contactId);
    Q_INVOKABLE QString importToApp(const QString& contactId, bool favorite);
    // Saves the contact editor's fields; "id" names the contact to replace (a new contact
    // when absent or unknown), then writes it to the system contacts while
    // saveToAppleContacts is on. Returns the contact's id.
    Q_INVOKABLE QString saveContact(const QVariantMap& fields);
    Q_INVOKABLE void setCallbackDone(const QString& callId, bool done);
    Q_INVOKABLE void updateCall(const QString& callId, const QString& memo, bool callbackNeeded);
    Q_INVOKABLE bool isBlockedNumber(const QString& number) const { return isBlocked(number); }
    // A number that is no real number (blank, an anonymous-caller word, no digit): views
    // offer no call back, copy or look-up for it.
    Q_INVOKABLE bool isAnonymous(const QString& number) const { return CallFilterSettings::isAnonymous(number); }
    Q_INVOKABLE void addBlockedNumber(const QString& number, const QString& label) { addBlocked(number, label); }
    Q_INVOKABLE void unblockNumber(const QString& number) { unblock(number); }
    Q_INVOKABLE void removeBlocked(const QString& entryId);
    Q_INVOKABLE QString csvForCalls(const QStringList& callIds) const;
    Q_INVOKABLE void markHeard(const QString& messageId);
    Q_INVOKABLE void deleteVoiceMessage(const QString& messageId);
    // A local file URL or path; kind is "recorded", "imported" or "speech"; an empty text
    // means none. Returns the request number of greetingAdded or greetingFailed.
    Q_INVOKABLE int importGreeting(const QString& file, const QString& name, const QString& kind, const QString& text,
                                   bool move);
    Q_INVOKABLE void renameGreeting(const QString& greetingId, const QString& name);
    Q_INVOKABLE void deleteGreeting(const QString& greetingId);
    // Empty when the record is unknown or its file name is refused.
    Q_INVOKABLE QUrl messageUrl(const QString& messageId) const;
    Q_INVOKABLE QUrl greetingUrl(const QString& greetingId) const;
    Q_INVOKABLE QUrl holdMelodyUrl() const { return builtInHoldMelodyURL().value_or(QUrl()); }
    Q_INVOKABLE void markHistorySeen() { setHistorySeenAt(now()); }
    // Writes one field of a settings record ("announcementSettings", "businessHours",
    // "vacation", "callFilter", "quickActions") at a dotted path such as "busy.enabled" or
    // "days.2.from"; null removes an optional key. Refused (false) when the value has
    // another type than the field, or the record would not read back.
    Q_INVOKABLE bool setSettingField(const QString& setting, const QString& path, const QVariant& value);

    QAbstractListModel* contactsModel() const;
    QAbstractListModel* allContactsModel() const;
    QAbstractListModel* favoriteContactsModel() const;
    QAbstractListModel* vipContactsModel() const;
    QAbstractListModel* callsModel() const;
    QAbstractListModel* openCallbacksModel() const;
    QAbstractListModel* greetingsModel() const;
    QAbstractListModel* voiceMessagesModel() const;
    QAbstractListModel* blockedNumbersModel() const;
    QAbstractListModel* boxContactsModel() const;
    QVariantMap announcementSettingsMap() const;
    QVariantMap businessHoursMap() const;
    QVariantMap vacationMap() const;
    QVariantMap callFilterMap() const;
    QVariantMap quickActionsMap() const;
    QDateTime historySeenAtDateTime() const { return historySeenAt_.toDateTime(); }
    void setHistorySeenAtDateTime(const QDateTime& moment) { setHistorySeenAt(TimePoint::fromDateTime(moment)); }

signals:
    void contactsChanged();
    void allContactsChanged();
    void callsChanged();
    void greetingsChanged();
    void voiceMessagesChanged();
    void blockedNumbersChanged();
    void boxContactsChanged();
    void appleContactsChanged();
    void unseenMissedCountChanged();
    void openCallbackCountChanged();
    void newMessageCountChanged();
    void badgeCountChanged();
    void announcementSettingsChanged();
    void businessHoursChanged();
    void vacationChanged();
    void callFilterChanged();
    void quickActionsChanged();
    void historySeenAtChanged();
    void showDockBadgeChanged();
    void autoCallbackForMissedChanged();
    void separateCallWindowChanged();
    void transcribeMessagesChanged();
    void boxNewMessageCountChanged();
    void forwardEmailChanged();
    void showAppleContactsChanged();
    void saveToAppleContactsChanged();
    void appleContactsStatusChanged();
    void appleContactsLoadingChanged();
    void appleThumbnailsChanged();
    void appleSyncMessageChanged();
    void contactsErrorChanged();
    void contactsFolderChanged();
    // After any published value changed; the call controller rebuilds its plans on it.
    void storeChanged();
    void greetingImportsRunningChanged();
    // The end of addGreetingInBackground, on the main thread.
    void greetingAdded(int request, const QString& greetingId);
    void greetingFailed(int request, const QString& message);

private:
    struct Models;

    void load();
    void seedShowcase();
    GuardedFile& dataFile(const QString& fileName);
    void save(const QString& fileName, const QByteArray& bytes);
    template <typename T>
    std::optional<QList<T>> loadSafely(const QString& fileName);
    void setBoolPreference(const QString& key, bool value, bool& field, void (PhoneStore::*notify)());
    // A settings record kept as a JSON object under the key.
    template <typename Record>
    void setRecordPreference(const QString& key, const Record& value, Record& field, void (PhoneStore::*notify)());
    void updateBadge();
    void updateCounts();
    void contactSourcesChanged();
    void refreshCallModels();
    void refreshContactModels();
    std::optional<Contact> findRow(const QString& contactId) const;
    qint64 unixSecondsNow() const;
    QString messagesFolder() const;
    QString greetingsFolder() const;
    Greeting storeGreeting(const QString& path, const QString& name, Greeting::Source kind,
                           const std::optional<QString>& text, bool move, Samples samples);
    void prepareGreetingsSoon();
    void prepareGreetings();
    void attachAppleContacts();
    void refreshAppleContactsStatus();
    void setAppleContactsLoading(bool on);
    void setAppleSyncMessage(const std::optional<QString>& message);
    void setContactsError(const std::optional<QString>& error);
    void applySyncResult(const Contact& copy, const QString& outcome, const std::optional<QString>& identifier);

    QString directory_;
    QString temporaryFolder_;
    Preferences* preferences_ = nullptr;
    std::function<TimePoint()> now_;
    std::shared_ptr<DockBadge> badge_;
    // The data files by name. One that could not be read and could not be copied aside is
    // not replaced until a copy succeeds, so the only copy of the user's data is never lost.
    std::map<QString, GuardedFile> dataFiles_;

    QList<Contact> contacts_;
    QList<CallRecord> calls_;
    AnnouncementSettings announcementSettings_;
    QList<Greeting> greetings_;
    QList<VoiceMessage> voiceMessages_;
    TimePoint historySeenAt_;
    bool showDockBadge_ = true;
    BusinessHours businessHours_;
    VacationSettings vacation_;
    CallFilterSettings callFilter_;
    QuickActionSettings quickActions_;
    QList<BlockedNumber> blockedNumbers_;
    bool autoCallbackForMissed_ = true;
    bool separateCallWindow_ = true;
    bool transcribeMessages_ = true;
    QList<Contact> boxContacts_;
    int boxNewMessageCount_ = 0;
    QString forwardEmail_;
    QList<Contact> appleContacts_;
    bool showAppleContacts_ = false;
    bool saveToAppleContacts_ = false;
    QString appleContactsStatus_;
    bool appleContactsLoading_ = false;
    QHash<QString, QByteArray> appleThumbnails_;
    std::optional<QString> appleSyncMessage_;
    std::optional<QString> contactsError_;
    int loadGeneration_ = 0;
    QString contactsFolder_;
    std::function<std::shared_ptr<AppleContacts>(const QString&)> makeAppleContacts_;
    QString showcaseAudioFolder_;
    std::shared_ptr<const AppleContacts> appleBridge_;
    VCardFolderWatcher* contactsObserver_ = nullptr;

    int unseenMissedCount_ = 0;
    int openCallbackCount_ = 0;
    int newMessageCount_ = 0;
    int badgeCount_ = 0;

    // Converted greetings by id; filled on use and ahead of use, never written.
    QHash<QUuid, Samples> greetingCache_;
    QSet<QUuid> greetingsConverting_;
    bool greetingsPreparing_ = false;
    int nextGreetingRequest_ = 1;
    int greetingImportsRunning_ = 0;

    std::unique_ptr<Models> models_;
};

} // namespace rz
