/*
 * Declares the object that shows one vacation record to QML. Getters read value_ directly, setters
 * go through checks and edit() in the source file, and apply() brings in a record from outside.
 * The rule is an object of its own, which is why its property is constant while its fields can
 * change.
 */
#pragma once

#include "store/settings/AnnouncementRuleObject.h"
#include "store/settings/SettingsObject.h"
#include "store/settings/VacationSettings.h"

#include <QDateTime>

namespace rz {

// The vacation for QML (Store.settings.vacation): switched on, only between two dates, the
// dates (only their calendar days count), and the rule for calls during it.
class VacationSettingsObject : public SettingsObject, public SettingsRecord<VacationSettings> {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool useDates READ useDates WRITE setUseDates NOTIFY useDatesChanged)
    Q_PROPERTY(QDateTime from READ from WRITE setFrom NOTIFY fromChanged)
    Q_PROPERTY(QDateTime to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(rz::AnnouncementRuleObject* rule READ rule CONSTANT)
public:
    VacationSettingsObject(SettingsContext& context, VacationSettings value,
                           std::function<void(const VacationSettings&)> commit, QObject* parent);

    bool enabled() const { return value_.enabled; }
    void setEnabled(bool on);
    bool useDates() const { return value_.useDates; }
    void setUseDates(bool on);
    QDateTime from() const { return value_.from.toDateTime(); }
    void setFrom(const QDateTime& moment);
    QDateTime to() const { return value_.to.toDateTime(); }
    void setTo(const QDateTime& moment);
    AnnouncementRuleObject* rule() const { return rule_; }

    // Takes a record that is already decided: it checks no dates and calls no commit itself, so
    // the commit path can end here without starting over.
    void apply(const VacationSettings& value);
    // Only the rule is told; the other four fields are switches and dates.
    void greetingsChanged() { rule_->greetingsChanged(); }

signals:
    void enabledChanged();
    void useDatesChanged();
    void fromChanged();
    void toChanged();

private:
    // Made in the constructor with this object as parent and not replaced later. An edit in it
    // comes back as an edit of value_.rule, and apply() passes each new rule on, which keeps the
    // two in agreement.
    AnnouncementRuleObject* rule_;
};

} // namespace rz
