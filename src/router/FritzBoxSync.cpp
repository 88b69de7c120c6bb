// The router sync's settings, its timer, the link to store and phone, the connection test and
// the published state.
#include "router/FritzBoxSync.h"

#include "platform/desktop/MainThreadQueue.h"
#include "platform/desktop/Preferences.h"
#include "platform/engine/SerialQueue.h"
#include "router/BoxList.h"
#include "router/FritzBoxParsing.h"
#include "router/RouterAddress.h"
#include "router/RouterPhone.h"
#include "store/PhoneStore.h"
#include "store/account/Keychain.h"
#include "store/records/Blanks.h"
#include "store/records/FormatDuration.h"
#include "store/records/RawEnum.h"
#include "store/showcase/Showcase.h"

#include <algorithm>
#include <limits>

namespace rz {

namespace {

// The constructor reads each setting under the same key its setter writes, so a changed string
// leaves the value a user has already saved behind.
const QString enabledKey = QStringLiteral("fritzEnabled");
const QString hostKey = QStringLiteral("fritzHost");
const QString userKey = QStringLiteral("fritzUser");
const QString phonebookKey = QStringLiteral("fritzPhonebook");
const QString callListKey = QStringLiteral("fritzCallList");
const QString messagesKey = QStringLiteral("fritzMessages");
const QString intervalKey = QStringLiteral("fritzInterval");

// The first function gives a row's identity; the table pairs each role name that QML uses with a
// function deriving its value from the row. A role renamed here must be renamed in the QML that
// reads it.
BoxList<BoxCall>* makeCallList(QObject* parent)
{
    using Role = BoxList<BoxCall>::Role;
    return new BoxList<BoxCall>(
        [](const BoxCall& c) { return c.id; },
        {
            {"id", Role([](const BoxCall& c) { return QVariant(c.id); })},
            {"direction", Role([](const BoxCall& c) { return QVariant(rawValue(c.direction)); })},
            {"rejected", Role([](const BoxCall& c) { return QVariant(c.rejected); })},
            {"number", Role([](const BoxCall& c) { return QVariant(c.number); })},
            {"name", Role([](const BoxCall& c) { return QVariant(c.name); })},
            {"title", Role([](const BoxCall& c) { return QVariant(c.title()); })},
            {"date", Role([](const BoxCall& c) { return QVariant(c.date.toDateTime()); })},
            {"duration", Role([](const BoxCall& c) { return QVariant(c.duration); })},
            {"durationText", Role([](const BoxCall& c) { return QVariant(formatDuration(c.duration)); })},
            {"device", Role([](const BoxCall& c) { return QVariant(c.device); })},
            {"ownNumber", Role([](const BoxCall& c) { return QVariant(c.ownNumber); })},
        },
        parent);
}

// The loading role keeps a pointer to the set, not a copy, so it gives the set's state at the
// moment it is asked. The list cannot notice a change to the set by itself: whoever changes it
// must have the rows read again, as setLoading does.
BoxList<BoxMessage>* makeMessageList(const QSet<QString>* loading, QObject* parent)
{
    using Role = BoxList<BoxMessage>::Role;
    return new BoxList<BoxMessage>(
        [](const BoxMessage& m) { return m.id(); },
        {
            {"id", Role([](const BoxMessage& m) { return QVariant(m.id()); })},
            {"tam", Role([](const BoxMessage& m) { return QVariant(m.tam); })},
            {"tamName", Role([](const BoxMessage& m) { return QVariant(m.tamName); })},
            {"index", Role([](const BoxMessage& m) { return QVariant(m.index); })},
            {"number", Role([](const BoxMessage& m) { return QVariant(m.number); })},
            {"name", Role([](const BoxMessage& m) { return QVariant(m.name); })},
            {"title", Role([](const BoxMessage& m) { return QVariant(m.title()); })},
            {"date", Role([](const BoxMessage& m) { return QVariant(m.date.toDateTime()); })},
            {"durationText", Role([](const BoxMessage& m) { return QVariant(m.durationText); })},
            {"isNew", Role([](const BoxMessage& m) { return QVariant(m.isNew); })},
            {"loading", Role([loading](const BoxMessage& m) { return QVariant(loading->contains(m.id())); })},
        },
        parent);
}

// A source switch is on unless its key holds a Boolean false.
bool sourceSwitch(const Preferences& preferences, const QString& key)
{
    return preferences.boolValue(key).value_or(true);
}

// A missing, zero or negative value gives 2 minutes. The upper limit is applied in 64 bits before
// the cast: a stored 5000000000 becomes 2147483647, where a bare cast would wrap it to 705032704.
int storedInterval(const Preferences& preferences)
{
    const qint64 stored = preferences.integerValue(intervalKey).value_or(0);
    if (stored <= 0)
        return 2;
    return int(std::min<qint64>(stored, std::numeric_limits<int>::max()));
}

} // namespace

FritzBoxSync::FritzBoxSync(QObject* parent)
    : FritzBoxSync(standard(), parent)
{
}

FritzBoxSync::Environment FritzBoxSync::standard()
{
    // The password functions, the timer queue and the clock stay empty here; the constructor that
    // takes an environment fills them in.
    Environment environment;
    environment.preferences = &Showcase::defaults();
    environment.showcase = Showcase::isOn();
    environment.dataFolder = PhoneStore::directory();
    return environment;
}

FritzBoxSync::FritzBoxSync(Environment environment, QObject* parent)
    : QObject(parent)
    , env_(std::move(environment))
{
    // Preferences have no fallback, unlike the functions and the queue below, and are dereferenced
    // by this constructor and by the setters that store a value. Q_ASSERT checks this in debug
    // builds only.
    Q_ASSERT(env_.preferences);
    // The fallbacks must be in place before the settings are read: the password is loaded further
    // down, and applyShowcase asks for the time.
    if (!env_.loadPassword)
        env_.loadPassword = [] { return Keychain::loadFritzPassword(); };
    if (!env_.savePassword)
        env_.savePassword = [](const QString& password) { Keychain::saveFritzPassword(password); };
    if (!env_.timerQueue)
        env_.timerQueue = MainThreadQueue::instance();
    if (!env_.now)
        env_.now = [] { return TimePoint::systemNow(); };

    // Both lists must exist before applyShowcase, whose setCalls and setMessages dereference them.
    calls_ = makeCallList(this);
    messages_ = makeMessageList(&loadingMessageIDs_, this);

    // The stored values go straight into the fields, not through the setters, so loading emits no
    // signal, writes nothing back and starts no timer. The sync itself is off until switched on,
    // while its three sources are on unless switched off.
    const Preferences& preferences = *env_.preferences;
    enabled_ = preferences.boolValue(enabledKey).value_or(false);
    host_ = preferences.stringValue(hostKey).value_or(QString());
    username_ = preferences.stringValue(userKey).value_or(QString());
    // The keyring is never read in presentation mode.
    password_ = env_.showcase ? QString() : env_.loadPassword();
    usePhonebook_ = sourceSwitch(preferences, phonebookKey);
    useCallList_ = sourceSwitch(preferences, callListKey);
    useMessages_ = sourceSwitch(preferences, messagesKey);
    intervalMinutes_ = storedInterval(preferences);

    if (env_.showcase)
        applyShowcase();
}

FritzBoxSync::~FritzBoxSync()
{
    // The queue is shared and can outlive this object, so the repeating timer has to be cancelled
    // explicitly.
    if (timer_)
        timer_->cancel();
}

void FritzBoxSync::applyShowcase()
{
    // Through the setters, so that the values land in the presentation suite; no store is
    // attached yet, so no timer starts.
    setEnabled(true);
    setUsePhonebook(true);
    setUseCallList(true);
    setUseMessages(true);
    // One moment serves the calls, the messages and the last sync, so the sample data agree with
    // each other. The count of new messages has to wait for attach, as there is no store to take
    // it yet.
    const TimePoint moment = now();
    setCalls(Showcase::boxCalls(moment));
    setMessages(Showcase::boxMessages(moment));
    setLastSync(moment);
}

// --- Settings.

void FritzBoxSync::setEnabled(bool on)
{
    const bool changed = enabled_ != on;
    enabled_ = on;
    env_.preferences->setBool(enabledKey, on);
    if (changed)
        emit enabledChanged();
    // Comes after the field is set, because restart reads it: switched off, it only cancels the
    // timer; switched on with a store attached, it also syncs at once.
    restart();
}

void FritzBoxSync::setHost(const QString& host)
{
    if (RouterAddress::problem(host)) {
        emit hostChanged();
        return;
    }
    const bool changed = host_ != host;
    host_ = host;
    env_.preferences->setString(hostKey, host);
    // The effective host is announced with each change of the typed text, even if it stays the
    // same: adding a trailing blank to "fritz.box" changes host but not effectiveHost. Listeners
    // simply read it again.
    if (changed) {
        emit hostChanged();
        emit effectiveHostChanged();
    }
}

std::optional<QString> FritzBoxSync::usernameProblem(const QString& username)
{
    // Checks the name as typed, before any trimming, so a pasted trailing line break is refused
    // too.
    if (std::any_of(username.begin(), username.end(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("„Benutzername“ darf keine Zeilenumbrüche oder Steuerzeichen enthalten.");
    // Counts UTF-16 units: 256 pass, 257 do not, and a character outside the basic plane, such as
    // an emoji, counts as two.
    if (username.size() > 256)
        return QStringLiteral("„Benutzername“ ist zu lang (höchstens 256 Zeichen).");
    return std::nullopt;
}

void FritzBoxSync::setUsername(const QString& username)
{
    if (usernameProblem(username)) {
        emit usernameChanged();
        return;
    }
    const bool changed = username_ != username;
    username_ = username;
    env_.preferences->setString(userKey, username);
    if (changed)
        emit usernameChanged();
}

void FritzBoxSync::setPassword(const QString& password)
{
    // No restart is needed: the timer keeps ticking without a password and refresh returns early,
    // so the first tick after one is entered can sync.
    const bool changed = password_ != password;
    password_ = password;
    // The keyring removes the item for an empty password; the presentation mode never
    // writes it.
    if (!env_.showcase)
        env_.savePassword(password);
    if (changed)
        emit passwordChanged();
}

void FritzBoxSync::setUsePhonebook(bool on)
{
    const bool changed = usePhonebook_ != on;
    usePhonebook_ = on;
    env_.preferences->setBool(phonebookKey, on);
    if (changed)
        emit usePhonebookChanged();
    // The count stays: it says what the last fetch found.
    if (!on && store_)
        store_->setBoxContacts({});
}

void FritzBoxSync::setUseCallList(bool on)
{
    // Switching the list on only sets the flag; calls come with a later cycle. Switching it off
    // empties the list at once.
    const bool changed = useCallList_ != on;
    useCallList_ = on;
    env_.preferences->setBool(callListKey, on);
    if (changed)
        emit useCallListChanged();
    if (!on)
        setCalls({});
}

void FritzBoxSync::setUseMessages(bool on)
{
    const bool changed = useMessages_ != on;
    useMessages_ = on;
    env_.preferences->setBool(messagesKey, on);
    if (changed)
        emit useMessagesChanged();
    // The store keeps its own count of new messages, so emptying the list does not reset it; it
    // has to be set to 0 separately.
    if (!on) {
        setMessages({});
        if (store_)
            store_->setBoxNewMessageCount(0);
    }
}

void FritzBoxSync::setIntervalMinutes(int minutes)
{
    const bool changed = intervalMinutes_ != minutes;
    intervalMinutes_ = minutes;
    // Stored as set: 0 or less reads back as 2 at the next start.
    env_.preferences->setInteger(intervalKey, minutes);
    if (changed)
        emit intervalMinutesChanged();
    restart();
}

// --- Address, store and phone, timer.

QString FritzBoxSync::effectiveHost() const
{
    // An address of blanks only counts as none and falls through to the registrar, then to the
    // default.
    const QString typed = Blanks::trim(host_);
    if (!typed.isEmpty())
        return typed;
    if (phone_) {
        if (const std::optional<QString> registrar = RouterAddress::localHostOfRegistrar(phone_->registrar()))
            return *registrar;
    }
    return FritzBoxClient::defaultHost();
}

void FritzBoxSync::attach(PhoneStore* store, RouterPhone* phone)
{
    // Must be read before store_ is replaced. As store_ is a weak pointer, a store that has been
    // destroyed counts as none, and the next attach starts the timer again.
    const bool hadStore = !store_.isNull();
    store_ = store;
    // The same phone keeps its connection, so repeated attaches do not make one registrar change
    // arrive twice. On the first attach registrarWatch_ is still empty, and disconnecting it does
    // nothing.
    if (phone_ != phone) {
        disconnect(registrarWatch_);
        phone_ = phone;
        if (phone)
            registrarWatch_ = connect(phone, &RouterPhone::registrarChanged, this, &FritzBoxSync::effectiveHostChanged);
        emit effectiveHostChanged();
    }
    // The sample messages were set in the constructor without a store, so their count reaches it
    // only here.
    if (env_.showcase)
        publishNewMessageCount();
    if (!hadStore)
        restart();
}

void FritzBoxSync::restart()
{
    // The old timer goes before the conditions are checked, so switching off stops it and a new
    // interval never leaves two running.
    if (timer_) {
        timer_->cancel();
        timer_.reset();
    }
    if (!enabled_ || !store_ || env_.showcase)
        return;
    // 0 and less mean one minute; a period beyond a year is no period anyone means.
    const int minutes = std::min(intervalMinutes_ >= 2 ? intervalMinutes_ : 1, longestPeriodMinutes);
    // The queue holds the callback, so it captures a weak pointer instead of this. For the period
    // computed above, an interval of 0 gives 1 minute, 15 gives 15 and 1000000 gives 525600.
    QPointer<FritzBoxSync> self(this);
    timer_ = env_.timerQueue->repeatEvery(std::chrono::minutes(minutes), [self] {
        if (self)
            self->refresh();
    });
    // The first tick comes only after a full period, so one sync is asked for right away.
    refresh();
}

void FritzBoxSync::refresh()
{
    if (env_.showcase || !enabled_ || password_.isEmpty() || isSyncing_)
        return;
    // From the event loop, like a task: two refreshes in a row start two, and the second
    // finds the first one's cycle running.
    QMetaObject::invokeMethod(this, [this] { sync(); }, Qt::QueuedConnection);
}

FritzBoxClient* FritzBoxSync::makeClient()
{
    // The user name is trimmed but the password goes as entered, since blanks can be part of it.
    // The caller hands the client to endClient when its operation is over.
    const QString address = env_.showcase ? showcaseHost() : effectiveHost();
    // A child, so that a client still under way ends with the sync.
    return new FritzBoxClient(address, Blanks::trim(username_), password_, env_.clientOptions, this);
}

void FritzBoxSync::endClient(FritzBoxClient* client)
{
    client->end();
    // Often called from inside one of its callbacks: deleted once that has returned.
    client->deleteLater();
}

TimePoint FritzBoxSync::now() const
{
    return env_.now();
}

// --- Connection test.

void FritzBoxSync::testConnection(std::function<void(const QString& result)> done)
{
    testLogin(effectiveHost(), username_, password_, std::move(done));
}

void FritzBoxSync::testLogin(const QString& host, const QString& username, const QString& password,
                             std::function<void(const QString& result)> done)
{
    // Here done runs before testLogin returns, whereas a router's answer comes through the
    // client's callbacks; callers must cope with both.
    if (password.isEmpty()) {
        done(QStringLiteral("Bitte das Kennwort des FRITZ!Box-Benutzers eintragen."));
        return;
    }
    const QString address = env_.showcase ? showcaseHost() : Blanks::trim(host);
    // A child, so that a client still under way ends with the sync.
    auto* client = new FritzBoxClient(address, Blanks::trim(username), password, env_.clientOptions, this);
    // Either the success or the failure callback needs done, so both share one copy.
    auto shared = std::make_shared<std::function<void(const QString&)>>(std::move(done));
    client->call(
        FritzBoxClient::Service::onTel, QStringLiteral("GetPhonebookList"), {},
        [client, shared](const FritzBoxClient::Values& values) {
            // Empty parts are skipped so that an empty list counts as 0 phone books, not 1;
            // "0,1,2" gives 3.
            const qsizetype count =
                values.value(QStringLiteral("NewPhonebookList")).split(u',', Qt::SkipEmptyParts).size();
            // The client is ended before the result is reported, so the caller can start another
            // test from inside done.
            endClient(client);
            (*shared)(QStringLiteral("Verbindung klappt – %1 Telefonbuch/Telefonbücher gefunden.").arg(count));
        },
        [client, shared](const SIPError& error) {
            endClient(client);
            (*shared)(QString::fromStdString(error.message()));
        });
}

void FritzBoxSync::testConnection()
{
    testConnection([this](const QString& result) { emit connectionTested(result); });
}

// --- Published state.

QDateTime FritzBoxSync::lastSyncDateTime() const
{
    // Before the first sync this is an invalid QDateTime; hasLastSync tells the two cases apart.
    return lastSync_ ? lastSync_->toDateTime() : QDateTime();
}

const QList<BoxCall>& FritzBoxSync::calls() const
{
    return calls_->rows();
}

const QList<BoxMessage>& FritzBoxSync::messages() const
{
    return messages_->rows();
}

BoxListModel* FritzBoxSync::callsModel() const
{
    return calls_;
}

BoxListModel* FritzBoxSync::messagesModel() const
{
    return messages_;
}

QStringList FritzBoxSync::loadingMessageIDList() const
{
    // A QSet has no stable order, so the ids are sorted to give the same list for the same set.
    // The order is textual: "0-10" comes before "0-2".
    QStringList list(loadingMessageIDs_.cbegin(), loadingMessageIDs_.cend());
    list.sort();
    return list;
}

void FritzBoxSync::setIsSyncing(bool on)
{
    if (isSyncing_ == on)
        return;
    isSyncing_ = on;
    emit isSyncingChanged();
}

void FritzBoxSync::setLastError(const std::optional<QString>& text)
{
    // No error and an empty error text are different values here: lastErrorText is empty for both,
    // but hasLastError differs.
    if (lastError_ == text)
        return;
    lastError_ = text;
    emit lastErrorChanged();
}

void FritzBoxSync::setLastSync(TimePoint moment)
{
    // Has no check for an equal value, unlike the setters around it: each call is announced.
    lastSync_ = moment;
    emit lastSyncChanged();
}

void FritzBoxSync::setCalls(const QList<BoxCall>& calls)
{
    calls_->setRows(calls);
}

void FritzBoxSync::setMessages(const QList<BoxMessage>& messages)
{
    messages_->setRows(messages);
}

void FritzBoxSync::setPhonebookCount(int count)
{
    if (phonebookCount_ == count)
        return;
    phonebookCount_ = count;
    emit phonebookCountChanged();
}

void FritzBoxSync::setLoading(const QString& messageId, bool loading)
{
    // Only a real change goes on, so a repeated call neither refreshes the rows nor emits.
    const bool changed = loading ? !loadingMessageIDs_.contains(messageId) : loadingMessageIDs_.contains(messageId);
    if (!changed)
        return;
    if (loading)
        loadingMessageIDs_.insert(messageId);
    else
        loadingMessageIDs_.remove(messageId);
    // Comes after the set has changed, because the loading role reads the set when the rows are
    // refreshed.
    messages_->refreshAll();
    emit loadingMessageIDsChanged();
}

void FritzBoxSync::publishNewMessageCount()
{
    if (!store_)
        return;
    // Counts the rows now in the list, so a new list must be set before this is called.
    const QList<BoxMessage>& list = messages();
    store_->setBoxNewMessageCount(int(std::count_if(list.cbegin(), list.cend(), [](const BoxMessage& m) { return m.isNew; })));
}

// Gives a copy, which stays valid when a sync replaces the rows while an operation on the message
// still runs. An id no longer in the list gives nothing.
std::optional<BoxMessage> FritzBoxSync::messageWithId(const QString& messageId) const
{
    for (const BoxMessage& m : messages()) {
        if (m.id() == messageId)
            return m;
    }
    return std::nullopt;
}

} // namespace rz
