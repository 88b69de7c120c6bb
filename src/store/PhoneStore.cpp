/*
 * Builds the store's domain objects, loads them and ties them together. The constructor creates
 * each domain, loads them all and only then connects their signals, so that a change in one
 * refreshes the others and ends in a single storeChanged. The store itself keeps what belongs to
 * no domain: the collected error text, the box's message count and the badge. In presentation mode
 * seedShowcase() replaces loaded data with samples through the ordinary setters.
 */
#include "store/PhoneStore.h"

#include "platform/desktop/DockBadge.h"
#include "platform/desktop/LauncherEntryBadge.h"
#include "platform/desktop/Preferences.h"
#include "store/account/Keychain.h"
#include "store/contacts/NumberMatcher.h"
#include "store/files/DataFiles.h"
#include "store/showcase/Showcase.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cmath>

namespace rz {

// Each mode has a folder of its own, so sample data does not overwrite the user's files.
QString PhoneStore::directory(bool showcase)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + (showcase ? QStringLiteral("/ReziziRiza-Vorfuehrung") : QStringLiteral("/ReziziRiza"));
}

QString PhoneStore::directory()
{
    return directory(Showcase::isOn());
}

QString PhoneStore::normalized(const QString& number)
{
    return NumberMatcher::normalized(number);
}

// The Environment is filled by position, so adding or moving a member there shifts the values
// here. The empty ones are left to their fallbacks, such as the system clock and the showcase's
// own audio folder.
PhoneStore::PhoneStore(QObject* parent)
    : PhoneStore(Environment{directory(),
                             &Showcase::defaults(),
                             Showcase::isOn(),
                             {},
                             std::make_shared<LauncherEntryBadge>(),
                             {},
                             {},
                             {},
                             {[] { return Keychain::loadPassword(); },
                              [](const QString& p) { return Keychain::save(Keychain::Item::sipPassword, p); }}},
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
    , showcaseAudioFolder_(std::move(environment.showcaseAudioFolder))
{
    // The preferences have no fallback, unlike the clock, and are dereferenced a few lines below.
    Q_ASSERT(preferences_);
    if (!now_)
        now_ = [] { return TimePoint::systemNow(); };
    // The file layer comes before the domains and reports through reportError(). Nobody can be
    // connected to errorChanged yet, but the text stays in error_ for later readers.
    dataFiles_ = std::make_unique<DataFiles>(directory_, [this] { return unixSecondsNow(); },
                                             [this](const QString& notice) { reportError(notice); });
    if (const std::optional<QString>& notice = preferences_->damagedNotice())
        reportError(*notice);
    // Leftovers are cleared before any domain exists that could write a new temporary file.
    dataFiles_->removeStaleTemporaries();
    // Quitting ends the process soon after: what is still being written is finished first.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &PhoneStore::flush);

    // Each domain after those it is handed.
    greetings_ = new GreetingLibrary(*this, this);
    settings_ = new StoreSettings(*this, *greetings_, std::move(environment.passwords), this);
    // This must precede load(), as the settings look up greetings from the start.
    tieGreetingsAndSettings();
    blocking_ = new BlockList(*this, *settings_, this);
    contacts_ = new ContactBook(*this, *blocking_, std::move(environment.appleContacts), this);
    history_ = new CallHistory(*this, *contacts_, *blocking_, this);
    mailbox_ = new VoiceMailbox(*this, *contacts_, this);

    // The history is the longest file: it is read while the rest loads.
    history_->preload();
    contacts_->load();
    history_->load();
    settings_->load();
    greetings_->load();
    mailbox_->load();
    blocking_->load();
    // The settings were loaded before the greetings, so they look at them again now that both are
    // there.
    settings_->greetingsChanged();
    // Connecting after the loads keeps signals sent while loading from setting off refreshes and
    // storeChanged. The samples are seeded afterwards, so their changes do spread.
    connectDomains();
    if (environment.showcase)
        seedShowcase();
    contacts_->attachAppleContacts();
    updateBadge();
    // The connection to storeChanged covers later changes only; what was just loaded needs this
    // first call.
    greetings_->prepareGreetingsSoon();
}

PhoneStore::~PhoneStore() = default;

void PhoneStore::flush()
{
    dataFiles_->flush();
}

// What one domain's change means for the others, and for the store as a whole.
void PhoneStore::connectDomains()
{
    // Qt calls slots in the order they were connected. The refreshes between domains are therefore
    // connected before the storeChanged relays below, so that a listener to storeChanged finds the
    // other domains already refreshed.
    connect(contacts_, &ContactBook::namesChanged, history_, &CallHistory::refreshDerived);
    auto blockedChanged = [this] {
        // The contacts are refreshed before the history, which is built on them.
        contacts_->refreshBlocked();
        history_->refreshDerived();
    };
    connect(blocking_, &BlockList::numbersChanged, this, blockedChanged);
    connect(settings_, &StoreSettings::callFilterChanged, this, blockedChanged);

    // One action may send several of these signals, and storeChanged then comes once for each.
    // Changes of the error text and of badgeCount are not relayed.
    auto changed = [this] { emit storeChanged(); };
    // The signals in one braced list must have the same type, so a signal of another class or with
    // other arguments needs its own connect().
    for (auto signal : {&ContactBook::contactsChanged, &ContactBook::namesChanged, &ContactBook::showAppleContactsChanged,
                        &ContactBook::saveToAppleContactsChanged, &ContactBook::boxContactsChanged})
        connect(contacts_, signal, this, changed);
    for (auto signal : {&CallHistory::callsChanged, &CallHistory::historySeenAtChanged, &CallHistory::autoCallbackForMissedChanged})
        connect(history_, signal, this, changed);
    for (auto signal : {&VoiceMailbox::messagesChanged, &VoiceMailbox::transcribeMessagesChanged, &VoiceMailbox::forwardEmailChanged})
        connect(mailbox_, signal, this, changed);
    connect(greetings_, &GreetingLibrary::greetingsChanged, this, changed);
    connect(blocking_, &BlockList::numbersChanged, this, changed);
    for (auto signal : {&StoreSettings::accountChanged, &StoreSettings::announcementSettingsChanged,
                        &StoreSettings::businessHoursChanged, &StoreSettings::vacationChanged, &StoreSettings::callFilterChanged,
                        &StoreSettings::quickActionsChanged, &StoreSettings::showDockBadgeChanged,
                        &StoreSettings::separateCallWindowChanged})
        connect(settings_, signal, this, changed);
    connect(this, &PhoneStore::boxNewMessageCountChanged, this, changed);
    // A rule, the hold music or a button may now point to a greeting not yet converted.
    connect(this, &PhoneStore::storeChanged, greetings_, &GreetingLibrary::prepareGreetingsSoon);
}

// The one tie between two domains that runs both ways: the settings objects look up the
// greetings they name from the start and show them anew when the greetings change; the
// greetings read the settings for plans and hold music, prepare the greetings the settings
// use and take a deleted greeting out of them.
void PhoneStore::tieGreetingsAndSettings()
{
    greetings_->useSettings(*settings_);
    connect(greetings_, &GreetingLibrary::greetingsChanged, settings_, &StoreSettings::greetingsChanged);
}

qint64 PhoneStore::unixSecondsNow() const
{
    // Fractions are cut off, not rounded: 1000.9 gives 1000.
    return static_cast<qint64>(std::trunc(now().sinceUnixEpoch()));
}

// --- Errors

void PhoneStore::reportError(const QString& message)
{
    // Each message is kept once, one per line: "A", "B" and "A" again give "A" and "B", and the
    // repeat sends no signal.
    if (message.isEmpty() || error_.split(u'\n').contains(message))
        return;
    error_ = error_.isEmpty() ? message : error_ + u'\n' + message;
    emit errorChanged();
}

void PhoneStore::clearError()
{
    if (error_.isEmpty())
        return;
    // Once cleared, the same message can be reported again.
    error_.clear();
    emit errorChanged();
}

// --- The badge

void PhoneStore::setBoxNewMessageCount(int count)
{
    if (count == boxNewMessageCount_)
        return;
    // The count is stored before the signal, so listeners read the new value. The badge follows
    // after it: whoever shows badgeCount must listen to badgeCountChanged, as storeChanged is sent
    // here before the badge is recounted.
    boxNewMessageCount_ = count;
    emit boxNewMessageCountChanged();
    updateBadge();
}

void PhoneStore::updateBadge()
{
    // Called by the domains while they load, before the last of them exists.
    if (!QCoreApplication::instance() || !settings_ || !history_ || !mailbox_)
        return;
    // Two unseen missed calls, one new message and three in the box give 6. With the badge
    // switched off the count is 0, and badgeCount follows.
    int count = settings_->showDockBadge()
        ? history_->unseenMissedCount() + mailbox_->newMessageCount() + boxNewMessageCount_
        : 0;
    // The desktop badge is set on every call, even with the same count; only the signal waits for
    // a change.
    if (badge_)
        badge_->setCount(count);
    if (count != badgeCount_) {
        badgeCount_ = count;
        emit badgeCountChanged();
    }
}

// --- The presentation mode

void PhoneStore::seedShowcase()
{
    // One moment serves all samples, so calls, messages and greetings agree in time.
    TimePoint moment = now();
    setContacts(Showcase::contacts());
    setCalls(Showcase::calls(moment));
    setVoiceMessages(Showcase::voiceMessages(moment));
    const QString sampleAudio = showcaseAudioFolder_.isEmpty() ? Showcase::sampleAudioFolder() : showcaseAudioFolder_;
    QStringList messageFiles;
    // The file names come from the messages just set, so each gets its audio in the mailbox
    // folder.
    for (const VoiceMessage& message : voiceMessages())
        messageFiles.append(message.fileName);
    Showcase::provideSampleAudio(messageFiles, sampleAudio, mailbox_->folder());
    setHistorySeenAt(moment - 21600);

    // Each Greeting draws a new random id, different at every start. The rules and buttons below
    // must therefore take the id from these objects and cannot use a fixed one.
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
                              QStringLiteral("Guten Tag, Sie sind mit dem Büro Beispiel verbunden. Bitte sprechen Sie nach "
                                             "dem Signalton."));
    Greeting closed = speech(QStringLiteral("Außerhalb der Geschäftszeiten"), QStringLiteral("vorfuehrung-ansage-2.caf"), 5,
                             QStringLiteral("Wir sind montags bis freitags von acht bis siebzehn Uhr für Sie da."));
    Greeting busy = speech(QStringLiteral("Besetzt"), QStringLiteral("vorfuehrung-ansage-3.caf"), 5,
                           QStringLiteral("Wir sind gerade im Gespräch. Bitte rufen Sie in einer halben Stunde wieder an."));
    // The greetings are set before the rules, hours and buttons that name them, so their ids can
    // already be found.
    setGreetings({welcome, closed, busy});
    Showcase::provideSampleAudio({welcome.fileName, closed.fileName, busy.fileName}, sampleAudio, greetings_->folder());

    // This changes a copy of the current settings: what is not assigned, such as the immediate
    // rule, keeps its loaded value. The business hours below are treated the same way.
    AnnouncementSettings announcements = announcementSettings();
    announcements.noAnswer.greetingID = welcome.id;
    announcements.noAnswer.enabled = true;
    announcements.noAnswerSeconds = 25;
    announcements.busy.greetingID = welcome.id;
    announcements.busy.enabled = true;
    announcements.holdMusicEnabled = true;
    setAnnouncementSettings(announcements);

    BusinessHours hours = businessHours();
    hours.closedRule.greetingID = closed.id;
    hours.enabled = true;
    setBusinessHours(hours);

    // The kind decides which argument matters: forward gets a number and no greeting, reject gets
    // neither, and the others get a greeting and an empty number.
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
    // Unlike the announcements and hours, this starts from a new object, so loaded sections are
    // replaced and unassigned fields take their defaults. Setting it once at the end publishes
    // both sections together.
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

} // namespace rz
