#pragma once

#include "store/settings/DaySchedule.h"
#include "store/settings/SettingsObject.h"

namespace rz {

// One weekday of the business hours for QML: open, and the opening and closing time in
// minutes after midnight (0 to 1439; a closing time before the opening time runs past
// midnight).
class DayScheduleObject : public SettingsObject, public SettingsRecord<DaySchedule> {
    Q_OBJECT
    Q_PROPERTY(int index READ index CONSTANT)
    Q_PROPERTY(bool open READ open WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(int from READ from WRITE setFrom NOTIFY fromChanged)
    Q_PROPERTY(int to READ to WRITE setTo NOTIFY toChanged)
public:
    DayScheduleObject(SettingsContext& context, int index, DaySchedule value, std::function<void(const DaySchedule&)> commit,
                      QObject* parent);

    // 0 is Monday, 6 Sunday.
    int index() const { return index_; }
    bool open() const { return value_.open; }
    void setOpen(bool on);
    int from() const { return value_.from; }
    void setFrom(int minutes);
    int to() const { return value_.to; }
    void setTo(int minutes);

    void apply(const DaySchedule& value);

signals:
    void openChanged();
    void fromChanged();
    void toChanged();

private:
    int index_;
};

} // namespace rz
