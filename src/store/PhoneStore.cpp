#include "store/PhoneStore.h"

#include "platform/desktop/DockBadge.h"
#include "platform/desktop/LauncherEntryBadge.h"
#include "platform/desktop/Preferences.h"
#include "store/files/JsonFields.h"
#include "store/files/JsonWriter.h"
#include "store/models/PhoneStoreModels.h"
#include "store/showcase/Showcase.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cmath>

namespace rz {

namespace {

const QString contactsFile = QStringLiteral("contacts.json");
const QString callsFile = QStringLiteral("calls.json");
const QString greetingsFile = QStringLiteral("greetings.json");
const QString messagesFile = QStringLiteral("messages.json");
const QString blockedFile = QStringLiteral("blocked.json");
const QString boxContactsFile = QStringLiteral("fritzbox-telefonbuch.json");

// Three made-up first-start contacts: a person and a practice in one area, and a mobile.
QList<Contact> sampleContacts()
{
    auto make = [](const QString& first, const QString& last, const QString& phone, bool favorite) {
        Contact c;
        c.firstName = first;
        c.lastName = last;
        c.phone = phone;
        c.favorite = favorite;
        return c;
    };
    return {
        make(QStringLiteral("Erika"), QStringLiteral("Mustermann"), QStringLiteral("030 12345678"), true),
        make(QStringLiteral("Hausarztpraxis"), QStringLiteral("Am Park"), QStringLiteral("030 87654321"), true),
        make(QStringLiteral("Max"), QStringLiteral("Beispiel"), QStringLiteral("0151 23456789"), false),
    };
}

} // namespace

QString PhoneStore::directory(bool showcase)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + (showcase ? QStringLiteral("/ReziziRiza-Vorfuehrung") : QStringLiteral("/ReziziRiza"));
}

QString PhoneStore::directory()
{
    return directory(Showcase::isOn());
}

PhoneStore::PhoneStore(QObject* parent)
    : PhoneStore(Environment{directory(), &Showcase::defaults(), Showcase::isOn(), {}, std::make_shared<LauncherEntryBadge>(), {}, {}, {}},
                 parent)
{
}

PhoneStore::PhoneStore(Environment environment, QObject* parent)
    : QObject(parent)
    , directory_(std::move(environment.directory))
    , temporaryFolder_(std::move(environment.temporaryFolder))
    , preferences_(environment.preferences)
    , now_(std::move(environment.now))
    , badge_(std::move(environment.badge))
    , makeAppleContacts_(std::move(environment.appleContacts))
    , showcaseAudioFolder_(std::move(environment.showcaseAudioFolder))
{
    Q_ASSERT(preferences_);
    if (!now_)
        now_ = [] { return TimePoint::systemNow(); };
    models_ = std::make_unique<Models>(this);
    load();
    if (environment.showcase)
        seedShowcase();
    attachAppleContacts();
    updateCounts();
    updateBadge();
    connect(this, &PhoneStore::storeChanged, this, &PhoneStore::prepareGreetingsSoon);
    prepareGreetingsSoon();
}

PhoneStore::~PhoneStore() = default;

qint64 PhoneStore::unixSecondsNow() const
{
    return static_cast<qint64>(std::trunc(now().sinceUnixEpoch()));
}

// --- Files

GuardedFile& PhoneStore::dataFile(const QString& fileName)
{
    QString path = directory_ + u'/' + fileName;
    GuardedFile::Wording wording{
        QStringLiteral(": %1 bleibt unverändert, bis eine Sicherung gelingt.").arg(path),
        QStringLiteral("Die unlesbare Datei konnte nicht gesichert werden und wird deshalb nicht überschrieben."), true};
    return dataFiles_.try_emplace(fileName, path, [this] { return unixSecondsNow(); }, std::move(wording)).first->second;
}

void PhoneStore::save(const QString& fileName, const QByteArray& bytes)
{
    dataFile(fileName).write(bytes, directory_, true);
}

template <typename T>
std::optional<QList<T>> PhoneStore::loadSafely(const QString& fileName)
{
    GuardedFile& file = dataFile(fileName);
    std::optional<QByteArray> bytes = file.read();
    if (!bytes)
        return std::nullopt;
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error == QJsonParseError::NoError && document.isArray()) {
        if (std::optional<QList<T>> list = JsonFields::readArray<T>(document.array()))
            return list;
    }
    file.setAside();
    return std::nullopt;
}

void PhoneStore::load()
{
    Preferences& prefs = *preferences_;
    contacts_ = loadSafely<Contact>(contactsFile).value_or(sampleContacts());
    calls_ = loadSafely<CallRecord>(callsFile).value_or(QList<CallRecord>());
    std::optional<double> seen = prefs.doubleValue(QStringLiteral("historySeenAt"));
    historySeenAt_ = seen && *seen > 0 ? TimePoint::fromUnix(*seen) : now();
    showDockBadge_ = prefs.boolValue(QStringLiteral("showDockBadge")).value_or(true);
    if (auto stored = prefs.objectValue(QStringLiteral("announcementSettings")))
        announcementSettings_ = AnnouncementSettings::fromJson(*stored).value_or(AnnouncementSettings());
    greetings_ = loadSafely<Greeting>(greetingsFile).value_or(QList<Greeting>());
    voiceMessages_ = loadSafely<VoiceMessage>(messagesFile).value_or(QList<VoiceMessage>());
    blockedNumbers_ = loadSafely<BlockedNumber>(blockedFile).value_or(QList<BlockedNumber>());
    boxContacts_ = loadSafely<Contact>(boxContactsFile).value_or(QList<Contact>());
    if (auto stored = prefs.objectValue(QStringLiteral("businessHours")))
        businessHours_ = BusinessHours::fromJson(*stored).value_or(BusinessHours());
    vacation_ = VacationSettings::makeDefault(now());
    if (auto stored = prefs.objectValue(QStringLiteral("vacation")))
        vacation_ = VacationSettings::fromJson(*stored, now()).value_or(vacation_);
    if (auto stored = prefs.objectValue(QStringLiteral("callFilter")))
        callFilter_ = CallFilterSettings::fromJson(*stored).value_or(CallFilterSettings());
    if (auto stored = prefs.objectValue(QStringLiteral("quickActions")))
        quickActions_ = QuickActionSettings::fromJson(*stored).value_or(QuickActionSettings());
    autoCallbackForMissed_ = prefs.boolValue(QStringLiteral("autoCallbackForMissed")).value_or(true);
    separateCallWindow_ = prefs.boolValue(QStringLiteral("separateCallWindow")).value_or(true);
    transcribeMessages_ = prefs.boolValue(QStringLiteral("transcribeMessages")).value_or(true);
    forwardEmail_ = prefs.stringValue(QStringLiteral("forwardEmail")).value_or(QString());
    showAppleContacts_ = prefs.boolValue(QStringLiteral("showAppleContacts")).value_or(false);
    saveToAppleContacts_ = prefs.boolValue(QStringLiteral("saveToAppleContacts")).value_or(false);
    models_->setAll(*this);
}

void PhoneStore::seedShowcase()
{
    TimePoint moment = now();
    setContacts(Showcase::contacts());
    setCalls(Showcase::calls(moment));
    setVoiceMessages(Showcase::voiceMessages(moment));
    Showcase::provideSampleAudio(voiceMessages_,
                                 showcaseAudioFolder_.isEmpty() ? Showcase::sampleAudioFolder() : showcaseAudioFolder_,
                                 messagesFolder());
    setHistorySeenAt(moment - 21600);

    auto speech = [&](const QString& name, const QString& file, double duration, const QString& text) {
        Greeting g;
        g.name = name;
        g.fileName = file;
        g.source = Greeting::Source::speech;
        g.created = moment;
        g.text = text;
        g.duration = duration;
        return g;
    };
    Greeting welcome = speech(QStringLiteral("Begrüßung Büro"), QStringLiteral("vorfuehrung-ansage-1.caf"), 6,
                              QStringLiteral("Guten Tag, Sie sind mit dem Büro Beispiel verbunden. Bitte hinterlassen Sie "
                                             "nach dem Signalton Ihren Namen und Ihre Nummer, wir rufen Sie zurück."));
    Greeting closed = speech(QStringLiteral("Außerhalb der Geschäftszeiten"), QStringLiteral("vorfuehrung-ansage-2.caf"), 5,
                             QStringLiteral("Sie rufen außerhalb unserer Geschäftszeiten an. Wir sind montags bis freitags "
                                            "von acht bis siebzehn Uhr für Sie da."));
    Greeting busy = speech(QStringLiteral("Besetzt"), QStringLiteral("vorfuehrung-ansage-3.caf"), 5,
                           QStringLiteral("Wir sind gerade im Gespräch. Bitte versuchen Sie es in einer halben Stunde "
                                          "noch einmal."));
    setGreetings({welcome, closed, busy});

    AnnouncementSettings announcements = announcementSettings_;
    announcements.noAnswer.greetingID = welcome.id;
    announcements.noAnswer.enabled = true;
    announcements.noAnswerSeconds = 25;
    announcements.busy.greetingID = welcome.id;
    announcements.busy.enabled = true;
    announcements.holdMusicEnabled = true;
    setAnnouncementSettings(announcements);

    BusinessHours hours = businessHours_;
    hours.closedRule.greetingID = closed.id;
    hours.enabled = true;
    setBusinessHours(hours);

    auto button = [](const QString& alias, QuickActionKind kind, std::optional<QUuid> greeting, const QString& number) {
        QuickAction a;
        a.alias = alias;
        a.kind = kind;
        a.greetingID = greeting;
        a.forwardNumber = number;
        return a;
    };
    QuickActionSection customers;
    customers.name = QStringLiteral("Kunden");
    customers.actions = {
        button(QStringLiteral("Rückruf anbieten"), QuickActionKind::record, welcome.id, {}),
        button(QStringLiteral("Später bitte"), QuickActionKind::hangUp, busy.id, {}),
        button(QStringLiteral("Begrüßen und annehmen"), QuickActionKind::ringThrough, welcome.id, {}),
        button(QStringLiteral("An die Zentrale"), QuickActionKind::forward, std::nullopt, Showcase::routerOwnNumber()),
    };
    QuickActionSection personal;
    personal.name = QStringLiteral("Privat");
    personal.actions = {
        button(QStringLiteral("Nachricht aufnehmen"), QuickActionKind::record, welcome.id, {}),
        button(QStringLiteral("Jetzt nicht"), QuickActionKind::reject, std::nullopt, {}),
    };
    QuickActionSettings quick;
    quick.enabled = true;
    quick.startVisible = true;
    quick.side = QuickPanelSide::right;
    quick.showOnWaiting = true;
    quick.showInCall = true;
    quick.maxPerSection = 20;
    quick.sections = {customers, personal};
    setQuickActions(quick);
}

// --- Setters

void PhoneStore::setContacts(const QList<Contact>& contacts)
{
    bool changed = contacts_ != contacts;
    contacts_ = contacts;
    save(contactsFile, JsonWriter::array(contacts_));
    if (!changed)
        return;
    models_->contacts->setRows(contacts_);
    models_->favorites->setRows(Models::favoritesOf(contacts_));
    models_->vips->setRows(vipContacts());
    emit contactsChanged();
    contactSourcesChanged();
}

void PhoneStore::setCalls(const QList<CallRecord>& calls)
{
    bool changed = calls_ != calls;
    calls_ = calls;
    save(callsFile, JsonWriter::array(calls_));
    if (changed) {
        refreshCallModels();
        emit callsChanged();
        emit storeChanged();
    }
    updateCounts();
    updateBadge();
}

void PhoneStore::insertCall(const CallRecord& record)
{
    QList<CallRecord> calls = calls_;
    calls.prepend(record);
    setCalls(calls);
}

void PhoneStore::setAnnouncementSettings(const AnnouncementSettings& settings)
{
    setRecordPreference(QStringLiteral("announcementSettings"), settings, announcementSettings_, &PhoneStore::announcementSettingsChanged);
}

void PhoneStore::setGreetings(const QList<Greeting>& greetings)
{
    bool changed = greetings_ != greetings;
    greetings_ = greetings;
    save(greetingsFile, JsonWriter::array(greetings_));
    if (changed) {
        models_->greetings->setRows(greetings_);
        emit greetingsChanged();
        emit storeChanged();
    }
}

void PhoneStore::setVoiceMessages(const QList<VoiceMessage>& messages)
{
    bool changed = voiceMessages_ != messages;
    voiceMessages_ = messages;
    save(messagesFile, JsonWriter::array(voiceMessages_));
    if (changed) {
        models_->messages->setRows(voiceMessages_);
        emit voiceMessagesChanged();
        emit storeChanged();
    }
    updateCounts();
    updateBadge();
}

void PhoneStore::setHistorySeenAt(TimePoint moment)
{
    bool changed = historySeenAt_ != moment;
    historySeenAt_ = moment;
    preferences_->setDouble(QStringLiteral("historySeenAt"), moment.sinceUnixEpoch());
    if (changed) {
        emit historySeenAtChanged();
        emit storeChanged();
    }
    updateCounts();
    updateBadge();
}

void PhoneStore::setShowDockBadge(bool on)
{
    setBoolPreference(QStringLiteral("showDockBadge"), on, showDockBadge_, &PhoneStore::showDockBadgeChanged);
    updateBadge();
}

void PhoneStore::setBusinessHours(const BusinessHours& hours)
{
    setRecordPreference(QStringLiteral("businessHours"), hours, businessHours_, &PhoneStore::businessHoursChanged);
}

void PhoneStore::setVacation(const VacationSettings& vacation)
{
    setRecordPreference(QStringLiteral("vacation"), vacation, vacation_, &PhoneStore::vacationChanged);
}

void PhoneStore::setCallFilter(const CallFilterSettings& filter)
{
    bool changed = callFilter_ != filter;
    callFilter_ = filter;
    preferences_->setObject(QStringLiteral("callFilter"), filter.toJson());
    if (changed) {
        refreshCallModels();
        emit callFilterChanged();
        emit storeChanged();
    }
}

void PhoneStore::setQuickActions(const QuickActionSettings& settings)
{
    setRecordPreference(QStringLiteral("quickActions"), settings, quickActions_, &PhoneStore::quickActionsChanged);
}

void PhoneStore::setBlockedNumbers(const QList<BlockedNumber>& numbers)
{
    bool changed = blockedNumbers_ != numbers;
    blockedNumbers_ = numbers;
    save(blockedFile, JsonWriter::array(blockedNumbers_));
    if (changed) {
        models_->blocked->setRows(blockedNumbers_);
        refreshContactModels();
        refreshCallModels();
        emit blockedNumbersChanged();
        emit storeChanged();
    }
}

void PhoneStore::setAutoCallbackForMissed(bool on)
{
    setBoolPreference(QStringLiteral("autoCallbackForMissed"), on, autoCallbackForMissed_,
                      &PhoneStore::autoCallbackForMissedChanged);
}

void PhoneStore::setSeparateCallWindow(bool on)
{
    setBoolPreference(QStringLiteral("separateCallWindow"), on, separateCallWindow_, &PhoneStore::separateCallWindowChanged);
}

void PhoneStore::setTranscribeMessages(bool on)
{
    setBoolPreference(QStringLiteral("transcribeMessages"), on, transcribeMessages_, &PhoneStore::transcribeMessagesChanged);
}

void PhoneStore::setBoxContacts(const QList<Contact>& contacts)
{
    bool changed = boxContacts_ != contacts;
    boxContacts_ = contacts;
    save(boxContactsFile, JsonWriter::array(boxContacts_));
    if (changed) {
        models_->box->setRows(boxContacts_);
        emit boxContactsChanged();
        contactSourcesChanged();
    }
}

void PhoneStore::setBoxNewMessageCount(int count)
{
    if (count == boxNewMessageCount_)
        return;
    boxNewMessageCount_ = count;
    emit boxNewMessageCountChanged();
    emit storeChanged();
    updateBadge();
}

void PhoneStore::setForwardEmail(const QString& address)
{
    bool changed = forwardEmail_ != address;
    forwardEmail_ = address;
    preferences_->setString(QStringLiteral("forwardEmail"), address);
    if (changed) {
        emit forwardEmailChanged();
        emit storeChanged();
    }
}

void PhoneStore::setAppleContacts(const QList<Contact>& contacts)
{
    if (appleContacts_ == contacts)
        return;
    appleContacts_ = contacts;
    emit appleContactsChanged();
    if (showAppleContacts_)
        contactSourcesChanged();
}

void PhoneStore::setShowAppleContacts(bool on)
{
    bool changed = showAppleContacts_ != on;
    setBoolPreference(QStringLiteral("showAppleContacts"), on, showAppleContacts_, &PhoneStore::showAppleContactsChanged);
    if (!on && !appleContacts_.isEmpty()) {
        appleContacts_.clear();
        emit appleContactsChanged();
    }
    if (changed)
        contactSourcesChanged();
    if (on)
        reloadAppleContacts();
}

void PhoneStore::setSaveToAppleContacts(bool on)
{
    setBoolPreference(QStringLiteral("saveToAppleContacts"), on, saveToAppleContacts_,
                      &PhoneStore::saveToAppleContactsChanged);
    if (on)
        requestContactsAccessIfNeeded();
}

void PhoneStore::setBoolPreference(const QString& key, bool value, bool& field, void (PhoneStore::*notify)())
{
    bool changed = field != value;
    field = value;
    preferences_->setBool(key, value);
    if (changed) {
        emit(this->*notify)();
        emit storeChanged();
    }
}

template <typename Record>
void PhoneStore::setRecordPreference(const QString& key, const Record& value, Record& field, void (PhoneStore::*notify)())
{
    bool changed = field != value;
    field = value;
    preferences_->setObject(key, value.toJson());
    if (changed) {
        emit(this->*notify)();
        emit storeChanged();
    }
}

// --- Derived state

int PhoneStore::newMessageCount() const
{
    return int(std::count_if(voiceMessages_.begin(), voiceMessages_.end(), [](const VoiceMessage& m) { return m.isNew; }));
}

void PhoneStore::updateCounts()
{
    auto update = [this](int& cached, int value, void (PhoneStore::*notify)()) {
        if (cached == value)
            return;
        cached = value;
        emit(this->*notify)();
    };
    update(unseenMissedCount_, unseenMissedCount(), &PhoneStore::unseenMissedCountChanged);
    update(openCallbackCount_, openCallbackCount(), &PhoneStore::openCallbackCountChanged);
    update(newMessageCount_, newMessageCount(), &PhoneStore::newMessageCountChanged);
}

void PhoneStore::updateBadge()
{
    if (!QCoreApplication::instance())
        return;
    int count = showDockBadge_ ? unseenMissedCount_ + newMessageCount_ + boxNewMessageCount_ : 0;
    if (badge_)
        badge_->setCount(count);
    if (count != badgeCount_) {
        badgeCount_ = count;
        emit badgeCountChanged();
    }
}

void PhoneStore::contactSourcesChanged()
{
    models_->all->setRows(allContacts());
    refreshContactModels();
    refreshCallModels();
    emit allContactsChanged();
    emit storeChanged();
}

void PhoneStore::refreshCallModels()
{
    models_->calls->setRows(calls_);
    models_->calls->refreshDerived();
    models_->openCallbacks->setRows(openCallbacks());
    models_->openCallbacks->refreshDerived();
}

void PhoneStore::refreshContactModels()
{
    models_->contacts->refreshDerived();
    models_->all->refreshDerived();
    models_->favorites->refreshDerived();
    models_->vips->refreshDerived();
}

} // namespace rz
