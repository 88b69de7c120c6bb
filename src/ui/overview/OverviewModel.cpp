/*
 * Holds finished values for the overview page and signals a change only when one of them differs.
 * Swapping a source leads to follow(), which replaces the signal connections and refreshes
 * everything. After that a source's signal reruns just the refresh functions tied to it: they read
 * the store afresh, let OverviewFigures choose and word the content, and publish through update().
 * A single-shot timer, armed again after each run, does this for the parts that depend on the
 * time. No refresh works without a store, while a missing phone or router only switches off its
 * status line.
 */
#include "ui/overview/OverviewModel.h"

#include "calls/BusinessRules.h"
#include "calls/PhoneController.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/settings/CallFilterSettings.h"
#include "ui/overview/OverviewFigures.h"
#include "ui/overview/QuickDial.h"
#include "ui/shared/SharedObjects.h"

#include <QLocale>

#include <cmath>

namespace rz {

namespace {

// Sets a published value and says whether it changed.
template <typename T>
bool update(T& field, T value)
{
    // Equal values end here, so that a refresh without news emits nothing and the page does not
    // rebuild its rows. For row lists this compares the maps with all their entries.
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

// An invalid QVariant stands for "no photo", whether the number has no contact or the contact has
// no picture.
QVariant photoOf(const PhoneStore& store, const std::optional<Contact>& contact)
{
    if (!contact)
        return {};
    if (std::optional<QByteArray> bytes = store.photo(*contact))
        return *bytes;
    return {};
}

} // namespace

OverviewModel::OverviewModel(QObject* parent)
    : QObject(parent)
{
    minuteTimer_.setSingleShot(true);
    // A coarse timer may fire a little early, before the minute has turned.
    minuteTimer_.setTimerType(Qt::PreciseTimer);
    // Callbacks, messages and favourites are not chosen by the current time, so the tick leaves
    // them out. Arming has to be part of it: the timer is single-shot, and without a new start the
    // greeting and today's figures would stop following the clock after one tick.
    connect(&minuteTimer_, &QTimer::timeout, this, [this] {
        refreshClock();
        refreshToday();
        refreshStatus();
        armMinuteTimer();
    });
    const SharedObjects::Instances& shared = SharedObjects::get();
    // The fields are set directly instead of through the setters, so that follow() runs once and
    // not once for each source.
    store_ = shared.store;
    phone_ = shared.phone;
    fritzBox_ = shared.fritzBox;
    follow();
}

void OverviewModel::setStore(PhoneStore* store)
{
    if (store == store_)
        return;
    store_ = store;
    follow();
}

void OverviewModel::setPhone(PhoneController* phone)
{
    if (phone == phone_)
        return;
    phone_ = phone;
    follow();
}

void OverviewModel::setFritzBox(FritzBoxSync* sync)
{
    if (sync == fritzBox_)
        return;
    fritzBox_ = sync;
    follow();
}

void OverviewModel::follow()
{
    // The connections to all three sources share one list and are rebuilt together, whichever
    // source was swapped. Without this step a source that stays would be connected twice, and a
    // replaced one that still lives would go on triggering refreshes.
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    if (store_) {
        CallHistory* history = store_->history();
        connections_ << connect(history, &CallHistory::callsChanged, this, [this] {
            refreshToday();
            refreshCallbacks();
        });
        // Names and photos found by number.
        connections_ << connect(store_->contactBook(), &ContactBook::namesChanged, this, [this] {
            // The rows hold names as finished text, so a changed name needs new rows even though
            // no call has changed.
            refreshToday();
            refreshCallbacks();
        });
        connections_ << connect(store_->contactBook(), &ContactBook::contactsChanged, this, &OverviewModel::refreshFavorites);
        connections_ << connect(store_->mailbox(), &VoiceMailbox::messagesChanged, this, &OverviewModel::refreshMessages);
        connections_ << connect(store_, &PhoneStore::boxNewMessageCountChanged, this, &OverviewModel::refreshMessages);
        StoreSettings* settings = store_->settings();
        // One loop can serve these signals because their member pointers have the same type.
        for (auto changed : {&StoreSettings::businessHoursChanged, &StoreSettings::vacationChanged,
                             &StoreSettings::announcementSettingsChanged})
            connections_ << connect(settings, changed, this, &OverviewModel::refreshStatus);
        connections_ << connect(settings, &StoreSettings::callFilterChanged, this, &OverviewModel::refreshCallbacks);
    }
    if (phone_)
        connections_ << connect(phone_, &PhoneController::hdEnabledChanged, this, &OverviewModel::refreshStatus);
    if (fritzBox_) {
        connections_ << connect(fritzBox_, &FritzBoxSync::enabledChanged, this, &OverviewModel::refreshStatus);
        connections_ << connect(fritzBox_, &FritzBoxSync::lastErrorChanged, this, &OverviewModel::refreshStatus);
    }
    // The connections report later changes only, so the present state is read once here. With a
    // null store the refresh functions return at once, the last published values stay and the
    // timer is stopped.
    refresh();
}

void OverviewModel::refresh()
{
    refreshClock();
    refreshToday();
    refreshCallbacks();
    refreshMessages();
    refreshFavorites();
    refreshStatus();
    armMinuteTimer();
}

void OverviewModel::armMinuteTimer()
{
    if (!store_) {
        minuteTimer_.stop();
        return;
    }
    // The clock may be a test's, so the wait is worked out from it each time.
    const double seconds = store_->now().sinceUnixEpoch();
    // With the clock at 125.5 s, the last whole minute was at 120, 5.5 s have passed and 54.5 s
    // remain. On an exact minute the result is 60, not 0, so the timer cannot fire again at once.
    double untilNextMinute = 60.0 - (seconds - std::floor(seconds / 60.0) * 60.0);
    // A clock value that is not finite would otherwise reach the integer conversion below; a full
    // minute is the fallback.
    if (!std::isfinite(untilNextMinute) || untilNextMinute <= 0 || untilNextMinute > 60)
        untilNextMinute = 60;
    // Rounded up to whole milliseconds, since rounding down could wake the model just before the
    // minute turns. Starting a running timer restarts it, so a refresh() in between leaves no
    // second tick pending.
    minuteTimer_.start(static_cast<int>(std::ceil(untilNextMinute * 1000.0)));
}

void OverviewModel::refreshClock()
{
    if (!store_)
        return;
    const QDateTime now = store_->now().toDateTime();
    bool changed = update(greeting_, OverviewFigures::greeting(now.time().hour()));
    // `|=` runs its right side in each case. A short-circuiting `||` would leave the date old
    // whenever the greeting had changed.
    changed |= update(dateText_, OverviewFigures::fullDate(now.date(), QLocale()));
    if (changed)
        emit clockChanged();
}

void OverviewModel::refreshToday()
{
    if (!store_)
        return;
    const OverviewFigures::Today today = OverviewFigures::today(store_->calls(), store_->now());
    QString line;
    // Without a missed call today the line stays empty, which also clears yesterday's line at the
    // first tick after midnight.
    if (today.lastMissed)
        line = QStringLiteral("Zuletzt verpasst: ") + store_->history()->nameOf(*today.lastMissed) + QStringLiteral(", ")
               + QLocale().toString(today.lastMissed->startedAt.toDateTime().time(), QLocale::ShortFormat);
    bool changed = update(callsToday_, today.calls);
    changed |= update(missedToday_, today.missed);
    changed |= update(lastMissedLine_, line);
    if (changed)
        emit todayChanged();
}

void OverviewModel::refreshCallbacks()
{
    if (!store_)
        return;
    const QLocale locale;
    QVariantList rows;
    // At most four rows are built, but the count published below comes from the store and may be
    // higher than the number of rows.
    for (const CallRecord& call : OverviewFigures::firstOpenCallbacks(store_->calls(), 4)) {
        const std::optional<Contact> contact = store_->contact(call.number);
        const QString name = store_->history()->nameOf(call);
        QString detail;
        // A memo takes the place of the date and time; an empty memo counts as none.
        if (call.memo && !call.memo->isEmpty()) {
            detail = *call.memo;
        } else {
            const QDateTime started = call.startedAt.toDateTime();
            detail = locale.toString(started.date(), QLocale::ShortFormat) + QStringLiteral(", ")
                     + locale.toString(started.time(), QLocale::ShortFormat);
        }
        // The initials come from the contact, else from the name saved with the call, and are
        // empty when neither exists. The shown name is resolved separately by the history.
        const QString initialsName = contact ? contact->displayName() : call.contactName.value_or(QString());
        rows.append(QVariantMap{{QStringLiteral("id"), JsonFields::uuidText(call.id)},
                                {QStringLiteral("name"), name},
                                {QStringLiteral("detail"), detail},
                                {QStringLiteral("number"), call.number},
                                {QStringLiteral("initials"), initialsName},
                                {QStringLiteral("photo"), photoOf(*store_, contact)},
                                {QStringLiteral("anonymous"), CallFilterSettings::isAnonymous(call.number)}});
    }
    bool changed = update(openCallbackCount_, store_->openCallbackCount());
    changed |= update(callbackRows_, rows);
    if (changed)
        emit callbacksChanged();
}

void OverviewModel::refreshMessages()
{
    if (!store_)
        return;
    const OverviewFigures::MessagesCard card = OverviewFigures::messagesCard(store_->voiceMessages(), store_->boxNewMessageCount());
    QVariantList rows;
    for (const VoiceMessage& message : card.rows)
        rows.append(QVariantMap{{QStringLiteral("id"), JsonFields::uuidText(message.id)},
                                {QStringLiteral("title"), message.title()},
                                {QStringLiteral("detail"), OverviewFigures::messageDetail(message)}});
    bool changed = update(messageCount_, card.badge);
    changed |= update(messageRows_, rows);
    changed |= update(routerMessageLine_, card.routerLine);
    // One signal covers the badge, the rows and the router line, and it follows after all three
    // are set, so that a reader never meets a new badge beside old rows.
    if (changed)
        emit messagesChanged();
}

void OverviewModel::refreshFavorites()
{
    if (!store_)
        return;
    QVariantList tiles;
    // The caption is the first name alone, or the display name for a contact without a first name.
    for (const Contact& contact : OverviewFigures::favorites(store_->contacts(), 8))
        tiles.append(QVariantMap{{QStringLiteral("id"), JsonFields::uuidText(contact.id)},
                                 {QStringLiteral("caption"), contact.firstName.isEmpty() ? contact.displayName() : contact.firstName},
                                 {QStringLiteral("displayName"), contact.displayName()},
                                 {QStringLiteral("phone"), contact.phone},
                                 {QStringLiteral("initials"), contact.initials()},
                                 {QStringLiteral("photo"), photoOf(*store_, contact)}});
    if (update(favorites_, tiles))
        emit favoritesChanged();
}

void OverviewModel::refreshStatus()
{
    if (!store_)
        return;
    const TimePoint now = store_->now();
    const BusinessHours& hours = store_->settings()->businessHours();
    const AnnouncementSettings& announcements = store_->settings()->announcementSettings();
    OverviewFigures::StatusInputs in;
    in.vacationActive = BusinessRules::isActive(store_->settings()->vacation(), now);
    in.hoursEnabled = hours.enabled;
    // Opening times are evaluated only while they are enabled, so `hoursOpen` is never true on its
    // own.
    in.hoursOpen = hours.enabled && BusinessRules::isOpen(hours, now);
    in.hoursSummary = BusinessRules::summary(hours);
    in.noAnswerRule = announcements.noAnswer.enabled;
    in.noAnswerSeconds = announcements.noAnswerSeconds;
    in.immediateRule = announcements.immediate.enabled;
    // A null phone or router gives false here and in the next two lines, so its status line is
    // simply left out.
    in.hdEnabled = phone_ && phone_->hdEnabled();
    in.routerEnabled = fritzBox_ && fritzBox_->enabled();
    in.routerError = fritzBox_ && fritzBox_->hasLastError();
    QVariantList lines;
    for (const OverviewFigures::StatusLine& line : OverviewFigures::statusLines(in))
        lines.append(QVariantMap{{QStringLiteral("text"), line.text},
                                 {QStringLiteral("symbol"), line.symbol},
                                 {QStringLiteral("tint"), line.tint}});
    if (update(statusLines_, lines))
        emit statusChanged();
}

// Without a phone this is false, which blocks dialling just as a running call does.
bool OverviewModel::idle() const
{
    return phone_ && phone_->call()->value().isIdle();
}

bool OverviewModel::dialQuick(const QString& text)
{
    if (!phone_ || !store_)
        return false;
    // The search covers allContacts(), whereas the favourite tiles are drawn from contacts().
    const QuickDial::Outcome outcome = QuickDial::resolve(text, idle(), store_->allContacts(), true);
    switch (outcome.kind) {
    case QuickDial::Kind::nothing:
    case QuickDial::Kind::busy: return false;
    // False leaves the typed text in the field, so that it can be corrected while the error is
    // shown.
    case QuickDial::Kind::noMatch: phone_->setLastErrorText(outcome.error); return false;
    // True means that the number was handed over; it does not say that the call was set up.
    case QuickDial::Kind::dial: phone_->dial(outcome.number); return true;
    }
    return false;
}

void OverviewModel::dial(const QString& number)
{
    if (!phone_ || !idle() || CallFilterSettings::isAnonymous(number))
        return;
    phone_->dial(number);
}

void OverviewModel::markDone(const QString& callId)
{
    // The rows are not touched here: refreshCallbacks() runs when the history emits callsChanged.
    if (store_)
        store_->history()->setCallbackDone(callId, true);
}

} // namespace rz
