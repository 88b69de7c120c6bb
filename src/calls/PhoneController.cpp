/*
 * Ties the phone together: it takes the platform services from an environment, loads the stored
 * settings, and builds the call, line and audio parts that work on those services. Settings
 * written later go to the preferences first and then to the fields, and several of them end in
 * refreshBusyPlan(), as do changes in the attached store. The SIP client is created on the first
 * call of sip(), and its events come back through handle(). Callbacks handed to the notifier and
 * the SIP client hold a guarded pointer to the controller, so a late one does nothing once the
 * controller is gone.
 */
#include "calls/PhoneController.h"

#include "media/audio/AudioIO.h"
#include "platform/audio/PulseAudioBackend.h"
#include "platform/desktop/CallNotifier.h"
#include "platform/desktop/DBusCallNotifier.h"
#include "platform/desktop/LinuxMicrophoneAccess.h"
#include "platform/desktop/LinuxNetworkPathMonitor.h"
#include "platform/desktop/LogindWakeMonitor.h"
#include "platform/desktop/MainThreadQueue.h"
#include "platform/desktop/MicrophoneAccess.h"
#include "platform/desktop/NetworkPathMonitor.h"
#include "platform/desktop/Preferences.h"
#include "platform/desktop/PulseHeadsetMuteMonitor.h"
#include "platform/desktop/PulseInputMute.h"
#include "platform/desktop/QtWindowActivation.h"
#include "platform/desktop/WakeMonitor.h"
#include "platform/desktop/XdgPhoneHandoff.h"
#include "sounds/RingtonePlayer.h"
#include "sounds/SystemSound.h"
#include "sounds/Transcriber.h"
#include "store/PhoneStore.h"
#include "store/account/Keychain.h"
#include "store/records/RawEnum.h"
#include "store/showcase/Showcase.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>
#include <QRandomGenerator>

#include <algorithm>
#include <climits>

namespace rz {

namespace {

// The names the settings are stored under. With a changed string loadSettings() no longer finds
// the user's value and falls back to the default.
const QString callModeKey = QStringLiteral("callMode");
const QString notificationsKey = QStringLiteral("notificationsEnabled");
const QString dialLinksKey = QStringLiteral("dialLinksImmediately");
const QString callWaitingKey = QStringLiteral("callWaitingEnabled");
const QString hdKey = QStringLiteral("hdEnabled");
const QString callWaitingSecondsKey = QStringLiteral("callWaitingSeconds");

// The wait restarts with each store change: changes at 0, 100 and 200 ms give a single rebuild at
// about 500 ms.
constexpr std::chrono::milliseconds storeDebounce{300};

// Eleven lower-case letters, new at every start of the presentation mode.
QString randomShowcasePassword()
{
    QString password;
    // bounded(26) gives 0 to 25, so the letters run from 'a' to 'z'.
    for (int i = 0; i < 11; ++i)
        password.append(QChar(u'a' + QRandomGenerator::system()->bounded(26)));
    return password;
}

} // namespace

// These four are defaulted here, where the service classes are included: a unique_ptr can delete
// what it owns only where that type is complete.
PhoneEnvironment::PhoneEnvironment() = default;
PhoneEnvironment::PhoneEnvironment(PhoneEnvironment&&) noexcept = default;
PhoneEnvironment& PhoneEnvironment::operator=(PhoneEnvironment&&) noexcept = default;
PhoneEnvironment::~PhoneEnvironment() = default;

PhoneController::Environment PhoneController::standard()
{
    Environment environment;
    environment.preferences = &Showcase::defaults();
    environment.showcase = Showcase::isOn();
    environment.mainQueue = MainThreadQueue::instance();
    // A factory, not a client: sip() calls it when a client is first needed and supplies the
    // handler and the handoff. The audio engine is likewise passed on as a function, for the
    // client to call.
    environment.makeSIPClient = [](SIPClient::Handler handler, MainThreadHandoff handoff) {
        SIPClient::Environment sip;
        sip.mainThread = std::move(handoff);
        sip.makeAudio = [] { return AudioIO::create(); };
        return SIPClient::create(std::move(handler), std::move(sip));
    };
    environment.savePassword = [](const QString& password) { return Keychain::savePassword(password); };
    environment.notifier = std::make_unique<DBusCallNotifier>();
    environment.wakeMonitor = std::make_unique<LogindWakeMonitor>();
    environment.networkMonitor = std::make_unique<LinuxNetworkPathMonitor>();
    environment.microphone = std::make_unique<LinuxMicrophoneAccess>();
    environment.windows = std::make_unique<QtWindowActivation>();
    environment.ringer = std::make_unique<RingtonePlayer>(RingtonePlayer::Environment());
    SystemSound::Environment knock;
    knock.clips = PulseClipPlayer::system();
    environment.knock = std::make_unique<SystemSound>(QStringLiteral("Tink"), std::move(knock));
    environment.transcriber = std::make_unique<Transcriber>();
    environment.makeShowcasePassword = randomShowcasePassword;
    environment.phoneHandoff = std::make_unique<XdgPhoneHandoff>();
    environment.inputMute = std::make_unique<PulseInputMute>();
    environment.headsetMute = std::make_unique<PulseHeadsetMuteMonitor>();
    environment.audioBackend = PulseAudioBackend::system();
    return environment;
}

// The initialisers after env_ read env_ and not the parameter, which has been moved from by then;
// env_ must therefore stay declared before them. The preferences and the notifier are used without
// a null check, so an environment has to bring both.
PhoneController::PhoneController(Environment environment, QObject* parent)
    : PhoneFace(parent)
    , env_(std::move(environment))
    , preferences_(*env_.preferences)
    , timers_(env_.mainQueue, this)
    , missed_(timers_, [this](const MissedCallNotices::Notice& n) { env_.notifier->showMissed(n.title, n.number, n.body); })
{
    // Filled in before the audio part's environment is put together below, which copies this
    // pointer.
    if (!env_.audioBackend)
        env_.audioBackend = PulseAudioBackend::system();
    // Must come before the parts are built, because the call is given mode_ on creation.
    loadSettings();
    PhoneLine::Environment line;
    line.preferences = env_.preferences;
    line.showcase = env_.showcase;
    line.mainQueue = env_.mainQueue;
    line.savePassword = env_.savePassword;
    // The services go to the parts as raw pointers; env_ keeps the ownership.
    line.microphone = env_.microphone.get();
    line.wakeMonitor = env_.wakeMonitor.get();
    line.networkMonitor = env_.networkMonitor.get();
    line.registrarPort = env_.registrarPort;
    PhoneAudio::Environment audio;
    audio.preferences = env_.preferences;
    audio.showcase = env_.showcase;
    audio.mainQueue = env_.mainQueue;
    audio.microphone = env_.microphone.get();
    audio.ringer = env_.ringer.get();
    audio.inputMute = env_.inputMute.get();
    audio.headsetMute = env_.headsetMute.get();
    audio.audioBackend = env_.audioBackend;
    audio.audioQueues = env_.audioQueues;
    // The callback looks call_ up when an edit arrives, not now, so it can be written while the
    // object is still being made.
    auto* call = new CurrentCall([this](const Call& edited) { call_->apply(edited); }, this);
    call->applyMode(mode_);
    show(call, new PhoneLine(*this, std::move(line), this), new PhoneAudio(*this, std::move(audio), this));

    // QPointer turns null when the controller is destroyed; an action arriving after that is
    // dropped.
    QPointer<PhoneController> self(this);
    env_.notifier->setOnAction([self](const CallNotifier::Action& action) {
        if (self)
            self->handleNotificationAction(action);
    });
    // Follows setOnAction(), so the handler is already in place when the notifier starts up.
    env_.notifier->setUp();

    // Goes through the setter, which also stores the value and, if HD was off, signals the change
    // and refreshes the busy plan. That is why it waits until the parts exist.
    if (env_.showcase)
        setHDEnabled(true);
}

PhoneController::~PhoneController() = default;

// Writes the fields directly: no signals, no storing back, no busy plan. A setting that was never
// stored gets the default given here, except the mode, which keeps its initial value.
void PhoneController::loadSettings()
{
    // A stored name that matches no mode counts as sip.
    if (auto stored = preferences_.stringValue(callModeKey))
        mode_ = fromRawValue<CallMode>(*stored).value_or(CallMode::sip);

    notificationsEnabled_ = preferences_.boolValue(notificationsKey).value_or(true);
    dialLinksImmediately_ = preferences_.boolValue(dialLinksKey).value_or(false);
    callWaitingEnabled_ = preferences_.boolValue(callWaitingKey).value_or(true);
    hdEnabled_ = preferences_.boolValue(hdKey).value_or(false);
    const qint64 seconds = preferences_.integerValue(callWaitingSecondsKey).value_or(defaultCallWaitingSeconds);
    // Values below 1 become the default, and large ones are capped before the narrowing to int: 0
    // gives defaultCallWaitingSeconds, 3000000000 gives 2147483647.
    callWaitingSeconds_ = seconds < 1 ? defaultCallWaitingSeconds : int(std::min<qint64>(seconds, INT_MAX));
}

// Replaces the account of the store, so store_ must be set. setStore() calls it before connecting
// the signals and then announces the account itself.
void PhoneController::giveShowcaseAccount()
{
    SIPAccount account;
    account.displayName = SIPAccount::defaultDisplayName();
    account.username = QStringLiteral("buero");
    // Made anew for this run and kept only in memory: it only makes the account complete, and
    // nothing of the presentation mode reaches a router or the keychain.
    account.password = env_.makeShowcasePassword ? env_.makeShowcasePassword() : randomShowcasePassword();
    account.registrar = SIPAccount::defaultRegistrar();
    account.port = SIPAccount::defaultPort;
    account.autoConnect = true;
    store_->setAccount(account);
}

// An environment can supply its own clock; without one the system time counts.
TimePoint PhoneController::now() const
{
    return env_.now ? env_.now() : TimePoint::systemNow();
}

// ---- The store.

void PhoneController::setStore(PhoneStore* store)
{
    if (store == store_.data())
        return;
    // The old store must be cut off before it is replaced, or its changes would go on refreshing
    // the plan and announcing accounts.
    for (const QMetaObject::Connection& connection : std::as_const(storeConnections_))
        QObject::disconnect(connection);
    storeConnections_.clear();
    // A rebuild still waiting for the old store is dropped; the refresh at the end of this method
    // takes its place.
    cancel(storeDebounce_);
    store_ = store;
    // Cleared first, so the old store's password does not survive a change to no store, to an
    // account without a password or to the presentation mode.
    line_->setKeychainPassword(std::nullopt);
    if (store) {
        if (env_.showcase)
            giveShowcaseAccount();
        else if (!store->account().password.isEmpty())
            line_->setKeychainPassword(store->account().password); // it came from the keychain
        // Kept so that the next setStore() can undo exactly these connections.
        storeConnections_ = {
            QObject::connect(store, &PhoneStore::storeChanged, this, &PhoneController::storeChanged),
            QObject::connect(store->settings(), &StoreSettings::accountChanged, this,
                             [this] {
                                 // The line is updated before the signal, so that whoever reacts
                                 // to it finds the new state.
                                 line_->updatePasswordStored();
                                 emit accountChanged();
                             }),
            QObject::connect(store->contactBook(), &ContactBook::contactsChanged, this, &PhoneController::followContacts),
        };
    }
    // Also runs without a store, so that listeners learn the account is gone.
    line_->updatePasswordStored();
    emit accountChanged();
    refreshBusyPlan();
}

const SIPAccount& PhoneController::account() const
{
    // The method returns a reference, so the empty account has to outlive the call; a temporary
    // would leave the caller with a dangling one.
    static const SIPAccount none;
    return store_ ? store_->account() : none;
}

SIPAccountObject* PhoneController::accountObject() const
{
    return store_ ? store_->settings()->accountObject() : nullptr;
}

bool PhoneController::accountPasswordInKeychain() const
{
    return store_ && store_->settings()->passwordInKeychain();
}

void PhoneController::lineStarting()
{
    // The plan is refreshed before sip() is touched, which creates the client if there is none
    // yet. A client without an audio engine is skipped.
    refreshBusyPlan();
    if (const auto& audio = sip().audio())
        audio->setSettings(audioSettings());
}

void PhoneController::headsetMuted(bool muted)
{
    // The call's state and the engine's input change together; with only one of them, the call
    // would show something other than what the microphone does.
    editCall([&](Call& c) { c.isMuted = muted; });
    if (const auto& audio = sip().audio())
        audio->setInputMuted(muted);
}

void PhoneController::storeChanged()
{
    // A burst of changes (a settings field typed into, a collection saved) rebuilds the busy
    // plan, whose greeting may be long, only once.
    cancel(storeDebounce_);
    // storeDebounce_ is set only while a rebuild is waiting; the callback clears it before doing
    // the work.
    storeDebounce_ = after(storeDebounce, [this] {
        storeDebounce_.reset();
        refreshBusyPlan();
    });
}

// ---- Published fields.

void PhoneController::setLastErrorText(const QString& text)
{
    // Empty text stands for no error, so writing "" clears the last one.
    setLastError(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

void PhoneController::setRequestedSection(const std::optional<PhoneSection>& section)
{
    assign(requestedSection_, section, &PhoneController::requestedSectionChanged);
}

QString PhoneController::requestedSectionText() const
{
    return requestedSection_ ? rawValue(*requestedSection_) : QString();
}

void PhoneController::setRequestedSectionText(const QString& section)
{
    // "" (or a name no section has) takes the request back.
    setRequestedSection(fromRawValue<PhoneSection>(section));
}

void PhoneController::setRequestedDialNumber(const std::optional<QString>& number)
{
    assign(requestedDialNumber_, number, &PhoneController::requestedDialNumberChanged);
}

void PhoneController::setRequestedDialNumberText(const QString& number)
{
    setRequestedDialNumber(number.isEmpty() ? std::nullopt : std::optional<QString>(number));
}

// ---- Settings: each write is stored at once, also an unchanged value.

void PhoneController::setMode(CallMode mode)
{
    preferences_.setString(callModeKey, rawValue(mode));
    const CallMode old = mode_;
    if (mode == old)
        return;
    // The new mode is in place and announced before disconnect() runs, so code reached from there
    // already reads it. Only leaving sip disconnects; the plan is refreshed last, for the new
    // mode.
    mode_ = mode;
    call_->applyMode(mode);
    emit modeChanged();
    if (old == CallMode::sip)
        disconnect();
    refreshBusyPlan();
}

void PhoneController::setHDEnabled(bool on)
{
    // Stored before the comparison: setting true while HD is already on writes the preference
    // again but sends no signal and rebuilds nothing. The two call waiting setters follow the same
    // order.
    preferences_.setBool(hdKey, on);
    if (on == hdEnabled_)
        return;
    hdEnabled_ = on;
    emit hdEnabledChanged();
    refreshBusyPlan();
}

void PhoneController::setCallWaitingEnabled(bool on)
{
    preferences_.setBool(callWaitingKey, on);
    if (on == callWaitingEnabled_)
        return;
    callWaitingEnabled_ = on;
    emit callWaitingEnabledChanged();
    refreshBusyPlan();
}

void PhoneController::setCallWaitingSeconds(int seconds)
{
    preferences_.setInteger(callWaitingSecondsKey, seconds);
    if (seconds == callWaitingSeconds_)
        return;
    callWaitingSeconds_ = seconds;
    emit callWaitingSecondsChanged();
    refreshBusyPlan();
}

void PhoneController::setNotificationsEnabled(bool on)
{
    // Unlike the setters above, this one and the next leave the busy plan alone.
    preferences_.setBool(notificationsKey, on);
    assign(notificationsEnabled_, on, &PhoneController::notificationsEnabledChanged);
}

void PhoneController::setDialLinksImmediately(bool on)
{
    preferences_.setBool(dialLinksKey, on);
    assign(dialLinksImmediately_, on, &PhoneController::dialLinksImmediatelyChanged);
}

// ---- The SIP client.

SIPClient& PhoneController::sip()
{
    if (!sip_) {
        QPointer<PhoneController> self(this);
        SIPClient::Handler handler = [self](const SIPEvent& event) {
            if (self)
                self->handle(event);
        };
        std::shared_ptr<SerialQueue> main = env_.mainQueue;
        // Holds the queue itself and not the controller, so the queue stays alive as long as the
        // client keeps the handoff.
        MainThreadHandoff handoff = [main](std::function<void()> work) { main->post(std::move(work)); };
        sip_ = env_.makeSIPClient(std::move(handler), std::move(handoff));
    }
    return *sip_;
}

QString PhoneController::sipLogText() const
{
    // Tests sip_ instead of calling sip(), so that merely reading the log does not create a
    // client.
    if (!sip_)
        return QString();
    QStringList blocks;
    for (const SIPLogEntry& entry : sip_->logEntries()) {
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(entry.date.time_since_epoch());
        const QDateTime when = QDateTime::fromMSecsSinceEpoch(since.count(), QTimeZone::systemTimeZone());
        // One arg() call with all four texts replaces them in a single pass. Chained calls would
        // also search the inserted SIP text, where an escape such as "%23" would be taken for a
        // placeholder.
        blocks.append(QStringLiteral("[%1] %2: %3\n%4")
                          .arg(when.toString(QStringLiteral("HH:mm:ss.zzz")),
                               entry.outgoing ? QStringLiteral("→ Computer sendet") : QStringLiteral("← empfangen"),
                               QString::fromStdString(entry.summary), QString::fromStdString(entry.text)));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

std::optional<CallDiagnostics> PhoneController::diagnostics() const
{
    // Nothing outside SIP mode, without a call or before a client exists; asking never creates
    // one.
    if (mode_ != CallMode::sip || current().isIdle() || !sip_)
        return std::nullopt;
    return sip_->diagnostics();
}

} // namespace rz
