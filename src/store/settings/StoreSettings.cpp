/*
 * Keeps six settings records and two window switches in step between the preferences and the
 * objects that QML binds to. Each object gets a commit function that leads back to the setter of
 * its record here; the setter runs store(), which writes the JSON and then hands the value to the
 * object. load() goes the other way and calls apply() directly, so nothing passes through store()
 * and none of the signals declared by this class is emitted. The account's password takes its own
 * path through passwords_, and keychainPassword_ remembers what is known to lie there.
 */
#include "store/settings/StoreSettings.h"

#include "platform/desktop/Preferences.h"
#include "store/StoreContext.h"
#include "store/greetings/GreetingLibrary.h"

namespace rz {

namespace {

const QString accountKey = QStringLiteral("sipAccount");
const QString announcementsKey = QStringLiteral("announcementSettings");
const QString businessHoursKey = QStringLiteral("businessHours");
const QString vacationKey = QStringLiteral("vacation");
const QString callFilterKey = QStringLiteral("callFilter");
const QString quickActionsKey = QStringLiteral("quickActions");

} // namespace

// The commit functions capture this and reach the record through the very pointer that is being
// initialised, so an object must not commit while it is still being built. The context must
// already answer now() here, and both it and the greeting library are held by reference and have
// to outlive the settings.
StoreSettings::StoreSettings(StoreContext& context, const GreetingLibrary& greetings, Passwords passwords, QObject* parent)
    : QObject(parent)
    , context_(context)
    , greetingLibrary_(greetings)
    , passwords_(std::move(passwords))
    , account_(new SIPAccountObject(*this, SIPAccount(), [this](const SIPAccount& v) { setAccount(v); }, this))
    , announcements_(new AnnouncementSettingsObject(*this, AnnouncementSettings(),
                                                    [this](const AnnouncementSettings& v) { setAnnouncementSettings(v); }, this))
    , businessHours_(new BusinessHoursObject(*this, BusinessHours(), [this](const BusinessHours& v) { setBusinessHours(v); }, this))
    , vacation_(new VacationSettingsObject(*this, VacationSettings::makeDefault(context.now()),
                                           [this](const VacationSettings& v) { setVacation(v); }, this))
    , callFilter_(new CallFilterSettingsObject(*this, CallFilterSettings(),
                                               [this](const CallFilterSettings& v) { setCallFilter(v); }, this))
    , quickActions_(new QuickActionSettingsObject(*this, QuickActionSettings(),
                                                  [this](const QuickActionSettings& v) { setQuickActions(v); }, this))
{
}

void StoreSettings::load()
{
    Preferences& prefs = context_.preferences();
    TimePoint now = context_.now();
    SIPAccount account;
    if (auto stored = prefs.objectValue(accountKey))
        account = SIPAccount::fromJson(*stored).value_or(SIPAccount());
    // The loaded password replaces whatever the JSON gave, even when it is empty. An empty one
    // leaves keychainPassword_ alone, so it does not count as held by the keychain.
    if (passwords_.load) {
        account.password = passwords_.load();
        if (!account.password.isEmpty())
            keychainPassword_ = account.password;
    }
    // Applied only once the password is in place, so the object receives the account as one
    // complete record.
    account_->apply(account);
    // An absent key applies nothing and the object keeps the value it was built with; a key that
    // is there but does not read applies a fresh start value. The business hours and the call
    // filter below work the same way.
    if (auto stored = prefs.objectValue(announcementsKey))
        announcements_->apply(AnnouncementSettings::fromJson(*stored).value_or(AnnouncementSettings()));
    if (auto stored = prefs.objectValue(businessHoursKey))
        businessHours_->apply(BusinessHours::fromJson(*stored).value_or(BusinessHours()));
    // Unlike the other records this one is applied even without a stored value, because its
    // default dates depend on the day: the ones set in the constructor are replaced by dates
    // counted from now.
    VacationSettings vacation = VacationSettings::makeDefault(now);
    if (auto stored = prefs.objectValue(vacationKey))
        vacation = VacationSettings::fromJson(*stored, now).value_or(vacation);
    vacation_->apply(vacation);
    if (auto stored = prefs.objectValue(callFilterKey))
        callFilter_->apply(CallFilterSettings::fromJson(*stored).value_or(CallFilterSettings()));
    if (prefs.contains(quickActionsKey)) {
        // Only what the page can show is taken; the stored text stays as it is until a change.
        QuickActionsEditor::Loaded loaded = QuickActionsEditor::fromStored(prefs.value(quickActionsKey));
        // Applied without store(), so loading does not overwrite the parts of the stored value
        // that the page cannot show.
        quickActions_->apply(loaded.value);
        quickActions_->setShownPartly(!loaded.complete);
    }
    showDockBadge_ = prefs.boolValue(QStringLiteral("showDockBadge")).value_or(true);
    separateCallWindow_ = prefs.boolValue(QStringLiteral("separateCallWindow")).value_or(true);
}

// Every assignment is written, also an equal one; only a real change is announced, by the
// object field by field and here for the record as a whole.
template <typename Record, typename Object>
void StoreSettings::store(const QString& key, const Record& given, Object* object, void (StoreSettings::*changed)())
{
    // The caller may hand in the object's own record.
    const Record value = given;
    // Must be compared before apply(); afterwards the object already holds the value and no change
    // would be seen.
    bool differs = !(object->value() == value);
    // Written before apply(), so a slot that reacts to one of the object's signals already finds
    // the new value in the preferences.
    context_.preferences().setObject(key, value.toJson());
    object->apply(value);
    if (differs)
        (this->*changed)();
}

void StoreSettings::setAccount(const SIPAccount& value)
{
    // Held back until the end, so the error is reported after the account has been stored and
    // applied.
    std::optional<QString> problem;
    // Compared with the current account, so changing only another field does not touch the
    // keychain.
    if (value.password != account().password && passwords_.save) {
        Keychain::SaveResult saved = passwords_.save(value.password);
        if (saved.stored)
            keychainPassword_ = value.password;
        else
            keychainPassword_.reset();
        // Judged apart from saved.stored: the text alone decides whether something is reported,
        // the flag alone whether keychainPassword_ is kept.
        if (!saved.problem.isEmpty())
            problem = saved.problem;
    }
    store(accountKey, value, account_, &StoreSettings::accountChanged);
    if (problem)
        refuse(*problem);
}

bool StoreSettings::passwordInKeychain() const
{
    // An unset keychainPassword_ equals no string, so after a refused save this is false although
    // the account still carries the password for this run.
    return !account().password.isEmpty() && keychainPassword_ == account().password;
}

void StoreSettings::setAnnouncementSettings(const AnnouncementSettings& value)
{
    store(announcementsKey, value, announcements_, &StoreSettings::announcementSettingsChanged);
}

void StoreSettings::setBusinessHours(const BusinessHours& value)
{
    store(businessHoursKey, value, businessHours_, &StoreSettings::businessHoursChanged);
}

void StoreSettings::setVacation(const VacationSettings& value)
{
    store(vacationKey, value, vacation_, &StoreSettings::vacationChanged);
}

void StoreSettings::setCallFilter(const CallFilterSettings& value)
{
    store(callFilterKey, value, callFilter_, &StoreSettings::callFilterChanged);
}

void StoreSettings::setQuickActions(const QuickActionSettings& value)
{
    store(quickActionsKey, value, quickActions_, &StoreSettings::quickActionsChanged);
    // The write has just replaced the stored value with exactly what the page shows, so nothing is
    // left over that it does not show.
    quickActions_->setShownPartly(false);
}

void StoreSettings::setShowDockBadge(bool on)
{
    bool changed = showDockBadge_ != on;
    showDockBadge_ = on;
    context_.preferences().setBool(QStringLiteral("showDockBadge"), on);
    if (changed)
        emit showDockBadgeChanged();
    // Runs for an equal value too, and last, when the switch and the preference are both up to
    // date.
    context_.updateBadge();
}

void StoreSettings::setSeparateCallWindow(bool on)
{
    bool changed = separateCallWindow_ != on;
    separateCallWindow_ = on;
    context_.preferences().setBool(QStringLiteral("separateCallWindow"), on);
    if (changed)
        emit separateCallWindowChanged();
}

// Changes no record. setAccount() uses it as well, for a keychain problem with an account that was
// stored all the same.
void StoreSettings::refuse(const QString& message)
{
    context_.reportError(message);
}

const QList<Greeting>& StoreSettings::greetings() const
{
    return greetingLibrary_.greetings();
}

// The account object is not told, as it gets no greetings; a new record object that names
// greetings has to be added here to hear of changes.
void StoreSettings::greetingsChanged()
{
    announcements_->greetingsChanged();
    businessHours_->greetingsChanged();
    vacation_->greetingsChanged();
    callFilter_->greetingsChanged();
    quickActions_->greetingsChanged();
}

} // namespace rz
