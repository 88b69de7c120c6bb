/*
 * Turns single property writes from QML into edits of a whole vacation record, and an applied
 * record back into one signal per changed field. The commit function that StoreSettings passes in
 * leads to setVacation(), which stores the record and calls apply() here.
 */
#include "store/settings/VacationSettingsObject.h"

namespace rz {

VacationSettingsObject::VacationSettingsObject(SettingsContext& context, VacationSettings value,
                                               std::function<void(const VacationSettings&)> commit, QObject* parent)
    : SettingsObject(context, parent)
    , SettingsRecord(std::move(value), std::move(commit))
    , rule_(new AnnouncementRuleObject(
          context, value_.rule, [this](const AnnouncementRule& rule) { edit([&](VacationSettings& v) { v.rule = rule; }); },
          this))
{
}

void VacationSettingsObject::setEnabled(bool on)
{
    edit([&](VacationSettings& v) { v.enabled = on; });
}

void VacationSettingsObject::setUseDates(bool on)
{
    edit([&](VacationSettings& v) { v.useDates = on; });
}

void VacationSettingsObject::setFrom(const QDateTime& moment)
{
    // A refused date ends here, before edit(), so the record keeps its former start.
    if (refused(SettingsValues::date(moment), &VacationSettingsObject::fromChanged))
        return;
    edit([&](VacationSettings& v) { v.from = TimePoint::fromDateTime(moment); });
}

void VacationSettingsObject::setTo(const QDateTime& moment)
{
    if (refused(SettingsValues::date(moment), &VacationSettingsObject::toChanged))
        return;
    edit([&](VacationSettings& v) { v.to = TimePoint::fromDateTime(moment); });
}

void VacationSettingsObject::apply(const VacationSettings& value)
{
    // Replaced before the first signal, so a slot that reads any property sees the whole new
    // record. The argument must not be value_ itself, which is moved from first;
    // StoreSettings::store() passes a copy.
    VacationSettings old = std::exchange(value_, value);
    if (old.enabled != value.enabled)
        emit enabledChanged();
    if (old.useDates != value.useDates)
        emit useDatesChanged();
    if (old.from != value.from)
        emit fromChanged();
    if (old.to != value.to)
        emit toChanged();
    // No signal for the rule here: its object stays the same and takes over the new fields itself.
    rule_->apply(value.rule);
}

} // namespace rz
