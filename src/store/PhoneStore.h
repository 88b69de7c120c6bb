#pragma once

#include "store/StoreContext.h"
#include "store/blocking/BlockList.h"
#include "store/contacts/ContactBook.h"
#include "store/greetings/GreetingLibrary.h"
#include "store/history/CallHistory.h"
#include "store/messages/VoiceMailbox.h"
#include "store/records/TimePoint.h"
#include "store/settings/StoreSettings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace rz {

class DataFiles;
class DockBadge;
class Preferences;

// The user's telephone data: own contacts, call history, greetings, voice messages, block
// list, the router's phone-book cache, the announcement, schedule, filter, quick-action and
// account settings and a handful of switches. One instance on the main thread for the life
// of the process; every change is stored at once (files atomically into the data folder,
// settings into the preference store), and nothing is left to write at the end.
//
// Behind it stands one object per domain, which holds that domain's data, its list models
// and its operations, and which QML reaches as a constant property: `contacts`, `history`,
// `messages`, `greetings`, `blocking` and `settings` (Store.settings.businessHours.enabled).
// C++ callers use the operations below, which hand over to those objects. The domains reach
// the store's services only through the StoreContext it gives them, and each other only as
// handed to their constructors.
class PhoneStore : public QObject, public StoreContext {
    Q_OBJECT
    Q_PROPERTY(rz::ContactBook* contacts READ contactBook CONSTANT)
    Q_PROPERTY(rz::CallHistory* history READ history CONSTANT)
    Q_PROPERTY(rz::VoiceMailbox* messages READ mailbox CONSTANT)
    Q_PROPERTY(rz::GreetingLibrary* greetings READ greetingLibrary CONSTANT)
    Q_PROPERTY(rz::BlockList* blocking READ blockList CONSTANT)
    Q_PROPERTY(rz::StoreSettings* settings READ settings CONSTANT)
    Q_PROPERTY(int badgeCount READ badgeCount NOTIFY badgeCountChanged)
    Q_PROPERTY(int boxNewMessageCount READ boxNewMessageCount WRITE setBoxNewMessageCount NOTIFY boxNewMessageCountChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    // The SIP password's place: the keychain in production. A save answers whether the vault
    // holds the password now and, when it refused it, the German reason.
    using PasswordVault = StoreSettings::Passwords;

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
        // Kept in memory only when empty.
        PasswordVault passwords;
    };

    // The production store: data folder directory(), preferences Showcase::defaults(), the
    // presentation mode from Showcase::isOn(), the system clock, the launcher badge and the
    // keychain.
    explicit PhoneStore(QObject* parent = nullptr);
    PhoneStore(Environment environment, QObject* parent = nullptr);
    ~PhoneStore() override;

    // $XDG_DATA_HOME/ReziziRiza, or ReziziRiza-Vorfuehrung in presentation mode; reading it
    // creates nothing, every write creates it (mode 0700).
    static QString directory();
    static QString directory(bool showcase);
    const QString& dataFolder() const override { return directory_; }
    const QString& temporaryFolder() const override { return temporaryFolder_; }
    TimePoint now() const override { return now_(); }
    Preferences& preferences() const override { return *preferences_; }
    DataFiles& dataFiles() const override { return *dataFiles_; }
    // Waits until every change made so far is on disk (files are written on a thread of their
    // own; this runs by itself at quit and when the store goes away).
    void flush();

    // Trims blanks, keeps the ASCII digits, puts "00" in front of a number written with "+",
    // then turns a leading "0049" into "0". Numbers match when these forms are equal.
    static QString normalized(const QString& number);

    // --- The domains.
    ContactBook* contactBook() const { return contacts_; }
    CallHistory* history() const { return history_; }
    VoiceMailbox* mailbox() const { return mailbox_; }
    GreetingLibrary* greetingLibrary() const { return greetings_; }
    BlockList* blockList() const { return blocking_; }
    StoreSettings* settings() const { return settings_; }

    // --- What the main window's alert shows once: a refused setting, a damaged file that
    // was set aside. Messages that arrive before the last one was shown are added below it.
    const QString& error() const { return error_; }
    void reportError(const QString& message) override;
    Q_INVOKABLE void clearError();

    // A number that is no real number (blank, an anonymous-caller word, no digit): views
    // offer no call back, copy or look-up for it.
    Q_INVOKABLE bool isAnonymous(const QString& number) const { return CallFilterSettings::isAnonymous(number); }

    // --- The badge: unseen missed calls, new voice messages and new router messages.
    int badgeCount() const { return badgeCount_; }
    int boxNewMessageCount() const { return boxNewMessageCount_; }
    // Set only by the router sync; not kept.
    void setBoxNewMessageCount(int count);
    void updateBadge() override;

    // --- Contacts (ContactBook).
    const QList<Contact>& contacts() const { return contacts_->own(); }
    void setContacts(const QList<Contact>& list) { contacts_->setOwn(list); }
    const QList<Contact>& boxContacts() const { return contacts_->box(); }
    void setBoxContacts(const QList<Contact>& list) { contacts_->setBox(list); }
    const QList<Contact>& appleContacts() const { return contacts_->apple(); }
    void setAppleContacts(const QList<Contact>& list) { contacts_->setApple(list); }
    bool showAppleContacts() const { return contacts_->showAppleContacts(); }
    void setShowAppleContacts(bool on) { contacts_->setShowAppleContacts(on); }
    bool saveToAppleContacts() const { return contacts_->saveToAppleContacts(); }
    void setSaveToAppleContacts(bool on) { contacts_->setSaveToAppleContacts(on); }
    const QString& appleContactsStatus() const { return contacts_->appleContactsStatus(); }
    bool appleContactsLoading() const { return contacts_->appleContactsLoading(); }
    const QHash<QString, QByteArray>& appleThumbnails() const { return contacts_->appleThumbnails(); }
    const std::optional<QString>& appleSyncMessage() const { return contacts_->appleSyncMessage(); }
    const std::optional<QString>& contactsError() const { return contacts_->contactsError(); }
    int loadGeneration() const { return contacts_->loadGeneration(); }
    const QString& contactsFolder() const { return contacts_->contactsFolder(); }
    void setContactsFolder(const QString& folder) { contacts_->setContactsFolder(folder); }
    void reloadAppleContacts() { contacts_->reloadAppleContacts(); }
    void requestContactsAccessIfNeeded() { contacts_->requestContactsAccessIfNeeded(); }
    std::optional<QByteArray> photo(const Contact& contact) const { return contacts_->photo(contact); }
    void syncToApple(const Contact& contact, const std::optional<QString>& previousPhone)
    {
        contacts_->syncToApple(contact, previousPhone);
    }
    std::optional<Contact> contact(const QString& number) const { return contacts_->contact(number); }
    const QList<Contact>& allContacts() const { return contacts_->all(); }
    Contact importToApp(const Contact& row, bool favorite) { return contacts_->importToApp(row, favorite); }
    void toggleFavorite(const Contact& row) { contacts_->toggleFavorite(row); }
    void setVIP(const Contact& row, bool on) { contacts_->setVIP(row, on); }
    void deleteContact(const Contact& row) { contacts_->deleteContact(row); }
    void upsert(const Contact& contact) { contacts_->upsert(contact); }
    QList<Contact> vipContacts() const { return contacts_->vipContacts(); }

    // --- History and callbacks (CallHistory).
    const QList<CallRecord>& calls() const { return history_->calls(); }
    void setCalls(const QList<CallRecord>& list) { history_->setCalls(list); }
    // The call controller's way to add the row of a finished call: at the front.
    void insertCall(const CallRecord& record) { history_->insertCall(record); }
    TimePoint historySeenAt() const { return history_->historySeenAt(); }
    void setHistorySeenAt(TimePoint moment) { history_->setHistorySeenAt(moment); }
    bool autoCallbackForMissed() const { return history_->autoCallbackForMissed(); }
    void setAutoCallbackForMissed(bool on) { history_->setAutoCallbackForMissed(on); }
    int unseenMissedCount() const { return history_->unseenMissedCount(); }
    QList<CallRecord> openCallbacks() const { return history_->openCallbacks(); }
    int openCallbackCount() const { return history_->openCallbackCount(); }
    void setCallbackDone(const CallRecord& row, bool done) { history_->setCallbackDone(row, done); }
    void updateCall(const QUuid& id, const std::optional<QString>& memo, bool callbackNeeded)
    {
        history_->updateCall(id, memo, callbackNeeded);
    }
    void completeCallbacks(const QString& number) { history_->completeCallbacks(number); }
    QList<CallRecord> previousCalls(const QString& number, int limit) const { return history_->previousCalls(number, limit); }
    QString csv(const QList<CallRecord>& rows) const { return history_->csv(rows); }

    // --- Block list (BlockList).
    const QList<BlockedNumber>& blockedNumbers() const { return blocking_->numbers(); }
    void setBlockedNumbers(const QList<BlockedNumber>& list) { blocking_->setNumbers(list); }
    bool isBlocked(const QString& number) const { return blocking_->isBlocked(number); }
    void addBlocked(const QString& number, const QString& label) { blocking_->addBlocked(number, label); }
    void unblock(const QString& number) { blocking_->unblock(number); }
    void removeBlocked(const BlockedNumber& entry) { blocking_->removeBlocked(entry); }

    // --- Voice messages (VoiceMailbox). Their audio lives in the data folder: one telephone
    // WAV file per message in "Nachrichten". Records are matched by id.
    using Samples = TelephoneAudio::Samples;
    const QList<VoiceMessage>& voiceMessages() const { return mailbox_->messages(); }
    void setVoiceMessages(const QList<VoiceMessage>& list) { mailbox_->setMessages(list); }
    bool transcribeMessages() const { return mailbox_->transcribeMessages(); }
    void setTranscribeMessages(bool on) { mailbox_->setTranscribeMessages(on); }
    const QString& forwardEmail() const { return mailbox_->forwardEmail(); }
    void setForwardEmail(const QString& address) { mailbox_->setForwardEmail(address); }
    int newMessageCount() const { return mailbox_->newMessageCount(); }
    std::optional<QUrl> url(const VoiceMessage& message) const { return mailbox_->url(message); }
    std::optional<VoiceMessage> addVoiceMessage(const QString& number, const std::optional<QString>& name,
                                                std::span<const std::int16_t> samples, bool whileBusy)
    {
        return mailbox_->addVoiceMessage(number, name, samples, whileBusy);
    }
    void markHeard(const VoiceMessage& message) { mailbox_->markHeard(message); }
    void deleteVoiceMessage(const VoiceMessage& message) { mailbox_->deleteVoiceMessage(message); }
    void deleteAllVoiceMessages() { mailbox_->deleteAllVoiceMessages(); }
    void setTranscribing(const QUuid& messageId, bool on) { mailbox_->setTranscribing(messageId, on); }
    void setTranscript(const QUuid& messageId, const std::optional<QString>& text) { mailbox_->setTranscript(messageId, text); }

    // --- Greetings, hold music and announcement plans (GreetingLibrary). One file per
    // greeting in "Ansagen", in the format it came in.
    const QList<Greeting>& greetings() const { return greetings_->greetings(); }
    void setGreetings(const QList<Greeting>& list) { greetings_->setGreetings(list); }
    std::optional<QUrl> url(const Greeting& greeting) const { return greetings_->url(greeting); }
    std::optional<Greeting> greeting(const std::optional<QUuid>& id) const { return greetings_->greeting(id); }
    std::optional<Samples> telephoneSamples(const Greeting& greeting) { return greetings_->telephoneSamples(greeting); }
    Greeting addGreeting(const QString& path, const QString& name, Greeting::Source kind, const std::optional<QString>& text,
                         bool move)
    {
        return greetings_->addGreeting(path, name, kind, text, move);
    }
    int addGreetingInBackground(const QString& path, const QString& name, Greeting::Source kind,
                                const std::optional<QString>& text, bool move)
    {
        return greetings_->addGreetingInBackground(path, name, kind, text, move);
    }
    int greetingImportsRunning() const { return greetings_->greetingImportsRunning(); }
    bool preparingGreetings() const { return greetings_->preparingGreetings(); }
    void renameGreeting(const Greeting& greeting, const QString& name) { greetings_->renameGreeting(greeting, name); }
    void deleteGreeting(const Greeting& greeting) { greetings_->deleteGreeting(greeting); }
    std::optional<AnnouncementPlan> plan(const AnnouncementRule& rule) { return greetings_->plan(rule); }
    std::optional<Samples> holdMusicSamples() { return greetings_->holdMusicSamples(); }
    std::optional<QUrl> builtInHoldMelodyURL() const { return greetings_->builtInHoldMelodyURL(); }

    // --- Settings (StoreSettings): each kept as one JSON object in the preferences.
    const AnnouncementSettings& announcementSettings() const { return settings_->announcementSettings(); }
    void setAnnouncementSettings(const AnnouncementSettings& value) { settings_->setAnnouncementSettings(value); }
    const BusinessHours& businessHours() const { return settings_->businessHours(); }
    void setBusinessHours(const BusinessHours& value) { settings_->setBusinessHours(value); }
    const VacationSettings& vacation() const { return settings_->vacation(); }
    void setVacation(const VacationSettings& value) { settings_->setVacation(value); }
    const CallFilterSettings& callFilter() const { return settings_->callFilter(); }
    void setCallFilter(const CallFilterSettings& value) { settings_->setCallFilter(value); }
    const QuickActionSettings& quickActions() const { return settings_->quickActions(); }
    void setQuickActions(const QuickActionSettings& value) { settings_->setQuickActions(value); }
    const SIPAccount& account() const { return settings_->account(); }
    void setAccount(const SIPAccount& value) { settings_->setAccount(value); }
    bool showDockBadge() const { return settings_->showDockBadge(); }
    void setShowDockBadge(bool on) { settings_->setShowDockBadge(on); }
    bool separateCallWindow() const { return settings_->separateCallWindow(); }
    void setSeparateCallWindow(bool on) { settings_->setSeparateCallWindow(on); }

signals:
    // After any published value changed; the call controller rebuilds its plans on it.
    void storeChanged();
    void badgeCountChanged();
    void boxNewMessageCountChanged();
    void errorChanged();

private:
    void seedShowcase();
    void connectDomains();
    void tieGreetingsAndSettings();
    qint64 unixSecondsNow() const;

    QString directory_;
    QString temporaryFolder_;
    Preferences* preferences_ = nullptr;
    std::function<TimePoint()> now_;
    std::shared_ptr<DockBadge> badge_;
    QString showcaseAudioFolder_;
    std::unique_ptr<DataFiles> dataFiles_;

    QString error_;
    int boxNewMessageCount_ = 0;
    int badgeCount_ = 0;

    StoreSettings* settings_ = nullptr;
    ContactBook* contacts_ = nullptr;
    BlockList* blocking_ = nullptr;
    CallHistory* history_ = nullptr;
    VoiceMailbox* mailbox_ = nullptr;
    GreetingLibrary* greetings_ = nullptr;
};

} // namespace rz
