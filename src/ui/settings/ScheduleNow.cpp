/*
 * Answers the page's questions about the present moment through a ScheduleStatus that exists only
 * while a store is set. Its three signals are merged into the one changed signal that makes
 * bindings read the getters again; without a status these give false or an empty text. hours() and
 * vacation() go to the settings directly and fall back to the shared store.
 */
#include "ui/settings/ScheduleNow.h"

#include "calls/ScheduleStatus.h"
#include "store/PhoneStore.h"
#include "store/settings/BusinessHoursObject.h"
#include "store/settings/StoreSettings.h"
#include "store/settings/VacationSettingsObject.h"
#include "ui/settings/ScheduleFields.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

QObject* ScheduleNow::storeObject() const
{
    return store_.data();
}

void ScheduleNow::setStoreObject(QObject* store)
{
    auto* phoneStore = qobject_cast<PhoneStore*>(store);
    if (store_ == phoneStore)
        return;
    // Deleting the old status also ends its connections to this object; on the first call the
    // pointer is null and delete does nothing.
    delete status_;
    status_ = nullptr;
    store_ = phoneStore;
    if (store_) {
        status_ = ScheduleStatus::following(*store_, this);
        for (auto signal : {&ScheduleStatus::openNowChanged, &ScheduleStatus::vacationActiveNowChanged,
                            &ScheduleStatus::upcomingHolidaysChanged})
            connect(status_, signal, this, &ScheduleNow::changed);
    }
    emit storeChanged();
    // The answers may differ under the new status, or fall to false and empty without one, though
    // none of its signals has fired.
    emit changed();
}

bool ScheduleNow::open() const
{
    return status_ && status_->openNow();
}

bool ScheduleNow::vacationActive() const
{
    return status_ && status_->vacationActiveNow();
}

QString ScheduleNow::holidayFooter() const
{
    return status_ ? ScheduleFields::holidayFooter(status_->upcomingHolidays()) : QString();
}

// Before its store is given (while the page is being made), the shared store's.
QObject* ScheduleNow::hours() const
{
    PhoneStore* store = store_ ? store_.data() : SharedObjects::get().store;
    return store ? store->settings()->businessHoursObject() : nullptr;
}

QObject* ScheduleNow::vacation() const
{
    PhoneStore* store = store_ ? store_.data() : SharedObjects::get().store;
    return store ? store->settings()->vacationObject() : nullptr;
}

void ScheduleNow::refresh()
{
    if (status_)
        status_->refresh();
}

} // namespace rz
