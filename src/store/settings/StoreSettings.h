#pragma once

#include "store/account/Keychain.h"
#include "store/account/SIPAccount.h"
#include "store/account/SIPAccountObject.h"
#include "store/settings/AnnouncementSettings.h"
#include "store/settings/AnnouncementSettingsObject.h"
#include "store/settings/BusinessHours.h"
#include "store/settings/BusinessHoursObject.h"
#include "store/settings/CallFilterSettings.h"
#include "store/settings/CallFilterSettingsObject.h"
#include "store/settings/QuickActionSettings.h"
#include "store/settings/QuickActionSettingsObject.h"
#include "store/settings/SettingsContext.h"
#include "store/settings/VacationSettings.h"
#include "store/settings/VacationSettingsObject.h"

#include <QObject>

#include <functional>
#include <optional>

namespace rz {

class GreetingLibrary;
class StoreContext;

// The settings records the store keeps in the preferences, each as one JSON object under
// its key ("sipAccount" without the password, "announcementSettings", "businessHours",
// "vacation", "callFilter", "quickActions"), and two switches of the windows. Every
// assignment is written at once, also an equal one.
//
// QML reaches it as Store.settings: one object per record with one property per field
// (Store.settings.businessHours.days[2].from = 600); a refused value leaves the record as
// it was and puts the reason into the store's error.
class StoreSettings : public QObject, public SettingsContext {
    Q_OBJECT
    Q_PROPERTY(rz::SIPAccountObject* account READ accountObject CONSTANT)
    Q_PROPERTY(rz::AnnouncementSettingsObject* announcements READ announcementsObject CONSTANT)
    Q_PROPERTY(rz::BusinessHoursObject* businessHours READ businessHoursObject CONSTANT)
    Q_PROPERTY(rz::VacationSettingsObject* vacation READ vacationObject CONSTANT)
    Q_PROPERTY(rz::CallFilterSettingsObject* callFilter READ callFilterObject CONSTANT)
    Q_PROPERTY(rz::QuickActionSettingsObject* quickActions READ quickActionsObject CONSTANT)
    Q_PROPERTY(bool showDockBadge READ showDockBadge WRITE setShowDockBadge NOTIFY showDockBadgeChanged)
    Q_PROPERTY(bool separateCallWindow READ separateCallWindow WRITE setSeparateCallWindow NOTIFY separateCallWindowChanged)
public:
    // Where the SIP password lives (the keychain in production); kept in memory only when
    // empty.
    struct Passwords {
        std::function<QString()> load;
        std::function<Keychain::SaveResult(const QString&)> save;
    };

    // The settings name greetings of the library (see GreetingLibrary::useSettings).
    StoreSettings(StoreContext& context, const GreetingLibrary& greetings, Passwords passwords, QObject* parent);

    // Reads the preferences; a value that is missing or does not read gives the start value.
    void load();

    const SIPAccount& account() const { return account_->value(); }
    // The password goes to the keychain when it changed; the rest to the preferences. A
    // password the keychain refuses is kept for this run, and the keychain's reason becomes
    // the store's error.
    void setAccount(const SIPAccount& value);
    // The keychain is known to hold the account's password: it was loaded from there or last
    // saved there.
    bool passwordInKeychain() const;
    const AnnouncementSettings& announcementSettings() const { return announcements_->value(); }
    void setAnnouncementSettings(const AnnouncementSettings& value);
    const BusinessHours& businessHours() const { return businessHours_->value(); }
    void setBusinessHours(const BusinessHours& value);
    const VacationSettings& vacation() const { return vacation_->value(); }
    void setVacation(const VacationSettings& value);
    const CallFilterSettings& callFilter() const { return callFilter_->value(); }
    void setCallFilter(const CallFilterSettings& value);
    const QuickActionSettings& quickActions() const { return quickActions_->value(); }
    void setQuickActions(const QuickActionSettings& value);
    bool showDockBadge() const { return showDockBadge_; }
    void setShowDockBadge(bool on);
    bool separateCallWindow() const { return separateCallWindow_; }
    void setSeparateCallWindow(bool on);

    SIPAccountObject* accountObject() const { return account_; }
    AnnouncementSettingsObject* announcementsObject() const { return announcements_; }
    BusinessHoursObject* businessHoursObject() const { return businessHours_; }
    VacationSettingsObject* vacationObject() const { return vacation_; }
    CallFilterSettingsObject* callFilterObject() const { return callFilter_; }
    QuickActionSettingsObject* quickActionsObject() const { return quickActions_; }

    // SettingsContext
    void refuse(const QString& message) override;
    const QList<Greeting>& greetings() const override;
    // The greetings changed: whether rules and buttons still find theirs.
    void greetingsChanged();

signals:
    void accountChanged();
    void announcementSettingsChanged();
    void businessHoursChanged();
    void vacationChanged();
    void callFilterChanged();
    void quickActionsChanged();
    void showDockBadgeChanged();
    void separateCallWindowChanged();

private:
    template <typename Record, typename Object>
    void store(const QString& key, const Record& value, Object* object, void (StoreSettings::*changed)());

    StoreContext& context_;
    const GreetingLibrary& greetingLibrary_;
    Passwords passwords_;
    std::optional<QString> keychainPassword_;
    SIPAccountObject* account_;
    AnnouncementSettingsObject* announcements_;
    BusinessHoursObject* businessHours_;
    VacationSettingsObject* vacation_;
    CallFilterSettingsObject* callFilter_;
    QuickActionSettingsObject* quickActions_;
    bool showDockBadge_ = true;
    bool separateCallWindow_ = true;
};

} // namespace rz
