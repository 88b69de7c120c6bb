#pragma once

#include "store/settings/BusinessHours.h"
#include "store/records/TimePoint.h"
#include "store/settings/VacationSettings.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <functional>

namespace rz {

class PhoneStore;

// The schedule as the overview, the settings home and the schedule page show it: the
// summary of the business hours, whether they are open now, whether the vacation is in force
// now and the next three public holidays. Follows the settings when told they changed
// (refresh) and the clock at every whole minute, so a view bound to it changes from
// "geöffnet" to "geschlossen" without being drawn again.
class ScheduleStatus : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)
    // The business hours' own verdict; whether they are switched on is the view's question.
    Q_PROPERTY(bool openNow READ openNow NOTIFY openNowChanged)
    Q_PROPERTY(bool vacationActiveNow READ vacationActiveNow NOTIFY vacationActiveNowChanged)
    // Three entries {name, date (local midnight), dateText ("1. Jan. 2026")}, earliest first.
    Q_PROPERTY(QVariantList upcomingHolidays READ upcomingHolidays NOTIFY upcomingHolidaysChanged)

public:
    struct Sources {
        std::function<BusinessHours()> businessHours;
        std::function<VacationSettings()> vacation;
        std::function<TimePoint()> now;  // the system clock when empty
    };

    explicit ScheduleStatus(Sources sources, QObject* parent = nullptr);

    // Reads the store's schedule settings and clock and refreshes when either record changes.
    static ScheduleStatus* following(PhoneStore& store, QObject* parent = nullptr);

    const QString& summary() const { return summary_; }
    bool openNow() const { return openNow_; }
    bool vacationActiveNow() const { return vacationActiveNow_; }
    const QVariantList& upcomingHolidays() const { return upcomingHolidays_; }

    static constexpr int holidayCount = 3;

public slots:
    // Reads the settings and the clock again; signals only what changed.
    void refresh();

signals:
    void summaryChanged();
    void openNowChanged();
    void vacationActiveNowChanged();
    void upcomingHolidaysChanged();

private:
    void armMinuteTimer();

    Sources sources_;
    QTimer minuteTimer_;
    QString summary_;
    bool openNow_ = false;
    bool vacationActiveNow_ = false;
    QVariantList upcomingHolidays_;
};

} // namespace rz
