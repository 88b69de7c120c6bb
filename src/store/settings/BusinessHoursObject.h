#pragma once

#include "store/settings/AnnouncementRuleObject.h"
#include "store/settings/BusinessHours.h"
#include "store/settings/DayScheduleObject.h"
#include "store/settings/SettingsObject.h"

#include <QList>

namespace rz {

// The business hours for QML (Store.settings.businessHours): switched on, the seven days
// (Monday first) as objects of their own, closed on public holidays, and the rule for calls
// outside the hours.
class BusinessHoursObject : public SettingsObject, public SettingsRecord<BusinessHours> {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QList<QObject*> days READ days CONSTANT)
    Q_PROPERTY(bool closedOnHolidays READ closedOnHolidays WRITE setClosedOnHolidays NOTIFY closedOnHolidaysChanged)
    Q_PROPERTY(rz::AnnouncementRuleObject* closedRule READ closedRule CONSTANT)
public:
    BusinessHoursObject(SettingsContext& context, BusinessHours value, std::function<void(const BusinessHours&)> commit,
                        QObject* parent);

    bool enabled() const { return value_.enabled; }
    void setEnabled(bool on);
    QList<QObject*> days() const;
    DayScheduleObject* day(int index) const { return days_.at(index); }
    bool closedOnHolidays() const { return value_.closedOnHolidays; }
    void setClosedOnHolidays(bool on);
    AnnouncementRuleObject* closedRule() const { return closedRule_; }

    void apply(const BusinessHours& value);
    void greetingsChanged() { closedRule_->greetingsChanged(); }

signals:
    void enabledChanged();
    void closedOnHolidaysChanged();

private:
    QList<DayScheduleObject*> days_;
    AnnouncementRuleObject* closedRule_;
};

} // namespace rz
