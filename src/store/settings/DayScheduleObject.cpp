/*
 * Exposes one day's hours to QML. Setters check a time before handing it to edit, and apply swaps
 * in a new record and signals the fields that differ.
 */
#include "store/settings/DayScheduleObject.h"

namespace rz {

DayScheduleObject::DayScheduleObject(SettingsContext& context, int index, DaySchedule value,
                                     std::function<void(const DaySchedule&)> commit, QObject* parent)
    : SettingsObject(context, parent)
    , SettingsRecord(std::move(value), std::move(commit))
    , index_(index)
{
}

void DayScheduleObject::setOpen(bool on)
{
    edit([&](DaySchedule& day) { day.open = on; });
}

void DayScheduleObject::setFrom(int minutes)
{
    // Each time is checked by itself, not against the other, so 1320 with a closing time of 360 is
    // accepted as 22:00 to 6:00 the next day.
    if (refused(SettingsValues::minuteOfDay(minutes), &DayScheduleObject::fromChanged))
        return;
    edit([&](DaySchedule& day) { day.from = minutes; });
}

void DayScheduleObject::setTo(int minutes)
{
    if (refused(SettingsValues::minuteOfDay(minutes), &DayScheduleObject::toChanged))
        return;
    edit([&](DaySchedule& day) { day.to = minutes; });
}

void DayScheduleObject::apply(const DaySchedule& value)
{
    // The old record is kept just for the comparisons; the getters already answer from the new one
    // when the signals go out.
    DaySchedule old = std::exchange(value_, value);
    if (old.open != value.open)
        emit openChanged();
    if (old.from != value.from)
        emit fromChanged();
    if (old.to != value.to)
        emit toChanged();
}

} // namespace rz
