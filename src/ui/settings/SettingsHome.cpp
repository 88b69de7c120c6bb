/*
 * Turns the state of the store, the phone, the router sync and the theme into one list of page
 * texts. setSources() connects the signals of these objects to refresh(), which has compute()
 * build the whole list again and announces it only when it differs from the last one. compute()
 * reads the objects afresh at each run, so a signal needs to carry no value. A source that is null
 * leaves the texts of its pages empty.
 */
#include "ui/settings/SettingsHome.h"

#include "app/look/ThemeSettings.h"
#include "calls/AudioSettingsObject.h"
#include "calls/PhoneController.h"
#include "calls/ScheduleStatus.h"
#include "platform/desktop/DistributionName.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/contacts/ContactBook.h"
#include "store/models/RecordListModel.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsSummaries.h"
#include "ui/shared/SharedObjects.h"

#include <QMetaEnum>

namespace rz {

SettingsHome::SettingsHome(QObject* parent)
    : QObject(parent)
{
    const SharedObjects::Instances& shared = SharedObjects::get();
    setSources({shared.store, shared.phone, shared.fritzBox, shared.theme});
}

SettingsHome::~SettingsHome() = default;

// Can be called again with other sources, each of which may be null. The old connections go first,
// so that a replaced object no longer triggers refresh().
void SettingsHome::setSources(const Sources& sources)
{
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    // The status belongs to the previous store and goes with it; at the first call the pointer is
    // null and delete does nothing. Without the reset below, a call that brings no store would
    // leave a dangling pointer for the next call to delete again.
    delete schedule_;
    schedule_ = nullptr;
    store_ = sources.store;
    phone_ = sources.phone;
    fritzBox_ = sources.fritzBox;
    theme_ = sources.theme;

    if (store_) {
        follow(store_.data(), &PhoneStore::storeChanged);
        schedule_ = ScheduleStatus::following(*store_, this);
        for (auto signal : {&ScheduleStatus::summaryChanged, &ScheduleStatus::openNowChanged,
                            &ScheduleStatus::vacationActiveNowChanged})
            follow(schedule_, signal);
    }
    if (phone_) {
        for (auto signal : std::initializer_list<void (PhoneController::*)()>{&PhoneController::modeChanged, &PhoneController::accountChanged, &PhoneController::ringtoneChanged,
                            &PhoneController::notificationsEnabledChanged, &PhoneController::outputDevicesChanged})
            follow(phone_.data(), signal);
        // The chosen output device is announced by the audio settings object, not by the
        // controller, so the audio text needs this connection as well.
        follow(phone_->audioSettingsObject(), &AudioSettingsObject::outputDeviceUIDChanged);
    }
    if (fritzBox_) {
        for (auto signal : {&FritzBoxSync::enabledChanged, &FritzBoxSync::lastErrorChanged, &FritzBoxSync::usePhonebookChanged,
                            &FritzBoxSync::useCallListChanged, &FritzBoxSync::useMessagesChanged})
            follow(fritzBox_.data(), signal);
        // The router text shows only how many calls and messages there are, so the count signals
        // are enough here.
        follow(fritzBox_->callsModel(), &BoxListModel::countChanged);
        follow(fritzBox_->messagesModel(), &BoxListModel::countChanged);
    }
    if (theme_) {
        for (auto signal : {&ThemeSettings::buttonDesignChanged, &ThemeSettings::appearanceChanged})
            follow(theme_.data(), signal);
    }
    // Needed even with no source at all: the texts of a removed source are emptied and the two
    // fixed ones, permissions and troubleshooting, still appear.
    refresh();
}

// Several signals may come from one change. Each costs a computation, but only one that gives a
// different list reaches the views.
void SettingsHome::refresh()
{
    QStringList next = compute();
    if (next == summaries_)
        return;
    // Stored before the signal, so that whoever reads summaries() in answer to it gets the new
    // list.
    summaries_ = std::move(next);
    emit summariesChanged();
}

QStringList SettingsHome::compute() const
{
    // One slot for each page. The cases have no explicit values, so they count from phone = 0 to
    // troubleshooting = 12, which makes 13 slots. A case with a value of its own, such as 20,
    // would make set() write past the end of the list.
    const int pages = QMetaEnum::fromType<SettingsPage>().keyCount();
    QStringList texts(pages);
    auto set = [&](SettingsPage page, const QString& text) { texts[int(page)] = text; };

    if (phone_) {
        const QString username = phone_->account().username;
        set(SettingsPage::phone, SettingsSummaries::phone(phone_->mode(), username));
        set(SettingsPage::ringtone, SettingsSummaries::ringtone(phone_->ringtone()));
        set(SettingsPage::notifications, SettingsSummaries::notifications(phone_->notificationsEnabled()));
    }
    if (phone_)
        set(SettingsPage::audio, SettingsSummaries::audio(phone_->audio()->callOutputName(), phone_->audio()->defaultOutputName()));
    if (fritzBox_) {
        SettingsSummaries::RouterData data;
        data.enabled = fritzBox_->enabled();
        data.lastError = fritzBox_->lastError();
        data.usePhonebook = fritzBox_->usePhonebook();
        // This number comes from the store, not from the router sync: without a store the text
        // counts 0 contacts, while calls and messages keep their numbers.
        data.phonebookEntries = store_ ? store_->boxContacts().size() : 0;
        data.useCallList = fritzBox_->useCallList();
        data.calls = fritzBox_->calls().size();
        data.useMessages = fritzBox_->useMessages();
        data.messages = fritzBox_->messages().size();
        set(SettingsPage::fritzData, SettingsSummaries::fritzData(data));
    }
    if (theme_)
        set(SettingsPage::design, SettingsSummaries::design(theme_->buttonDesign(), theme_->appearance(), DistributionName::current()));
    if (store_) {
        set(SettingsPage::announcements, SettingsSummaries::announcements(store_->announcementSettings(), store_->greetings().size()));
        set(SettingsPage::quickActions, SettingsSummaries::quickActions(store_->quickActions()));
        SettingsSummaries::Schedule schedule;
        // The switch is read from the store's settings; what depends on the time of day comes from
        // the status object, whose own signals are followed too.
        schedule.businessHoursEnabled = store_->businessHours().enabled;
        if (schedule_) {
            schedule.vacationActiveNow = schedule_->vacationActiveNow();
            schedule.hoursSummary = schedule_->summary();
            schedule.openNow = schedule_->openNow();
        }
        set(SettingsPage::schedule, SettingsSummaries::schedule(schedule));
        // The VIP list the store keeps: vipContacts() would sort a fresh copy at every change.
        set(SettingsPage::filter, SettingsSummaries::filter(store_->contactBook()->vipsModel()->count(), store_->blockedNumbers().size(),
                                                            store_->callFilter().blockAnonymous));
        set(SettingsPage::contacts, SettingsSummaries::contacts(store_->showAppleContacts(), store_->saveToAppleContacts()));
    }
    set(SettingsPage::permissions, SettingsSummaries::permissions());
    set(SettingsPage::troubleshooting, SettingsSummaries::troubleshooting());
    return texts;
}

} // namespace rz
