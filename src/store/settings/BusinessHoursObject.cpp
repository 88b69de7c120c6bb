/*
 * Presents the week and the closed rule to QML as child objects that live as long as this one.
 * Each child holds a copy of its part and reports edits through a commit function, which writes
 * them into the whole value with edit(). apply() passes new values down to the same children, so
 * pointers held by QML remain valid.
 */
#include "store/settings/BusinessHoursObject.h"

namespace rz {

BusinessHoursObject::BusinessHoursObject(SettingsContext& context, BusinessHours value,
                                         std::function<void(const BusinessHours&)> commit, QObject* parent)
    : SettingsObject(context, parent)
    , SettingsRecord(std::move(value), std::move(commit))
    , closedRule_(new AnnouncementRuleObject(
          context, value_.closedRule,
          [this](const AnnouncementRule& rule) { edit([&](BusinessHours& h) { h.closedRule = rule; }); }, this))
{
    // A stored week always has seven days (reading replaces any other count).
    for (int i = 0; i < 7; ++i) {
        // i is captured by value, so each day writes back to its own place in the week.
        days_.append(new DayScheduleObject(
            context, i, value_.days.value(i),
            [this, i](const DaySchedule& day) { edit([&](BusinessHours& h) {
                    if (i < h.days.size())
                        h.days[i] = day;
                }); }, this));
    }
}

QList<QObject*> BusinessHoursObject::days() const
{
    // Builds a new list of base pointers on each call; the day objects in it stay the same.
    return {days_.begin(), days_.end()};
}

void BusinessHoursObject::setEnabled(bool on)
{
    edit([&](BusinessHours& h) { h.enabled = on; });
}

void BusinessHoursObject::setClosedOnHolidays(bool on)
{
    edit([&](BusinessHours& h) { h.closedOnHolidays = on; });
}

void BusinessHoursObject::apply(const BusinessHours& value)
{
    BusinessHours old = std::exchange(value_, value);
    if (old.enabled != value.enabled)
        emit enabledChanged();
    // value(i) gives a default-constructed day if the list is shorter, where at(i) would be out of
    // range.
    for (int i = 0; i < days_.size(); ++i)
        days_[i]->apply(value.days.value(i));
    if (old.closedOnHolidays != value.closedOnHolidays)
        emit closedOnHolidaysChanged();
    closedRule_->apply(value.closedRule);
}

} // namespace rz
