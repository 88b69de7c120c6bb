/*
 * Judges schedules against a moment and words them as a line of text. The functions share no state
 * and don't call one another. Days are indexed from Monday as 0 to Sunday as 6, and opening times
 * are minutes since midnight, so both the open check and the summary depend on that order and
 * unit.
 */
#include "calls/BusinessRules.h"

#include "calls/GermanHolidays.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

namespace rz {

bool BusinessRules::isOpen(const BusinessHours& hours, TimePoint at)
{
    if (hours.closedOnHolidays && !GermanHolidays::name(at).isEmpty())
        return false;
    QDateTime local = at.toDateTime();
    // Qt counts Monday as 1 and Sunday as 7, and gives 0 for an invalid date, which becomes -1 and
    // is refused below. A day missing from a short list counts as closed.
    int index = local.date().dayOfWeek() - 1;  // Monday first
    if (index < 0 || index >= hours.days.size())
        return false;
    const DaySchedule& day = hours.days[index];
    if (!day.open)
        return false;
    int t = local.time().hour() * 60 + local.time().minute();
    // The closing minute is excluded: with 08:00–17:00, 480 to 1020, 16:59 is open and 17:00 is
    // not.
    if (day.from <= t && t < day.to)
        return true;
    // Hours past midnight, such as 22:00–02:00 (1320 to 120), match at 23:00 through the first
    // test and at 01:00 through the second. Equal times are never open.
    return day.to < day.from && (t >= day.from || t < day.to);
}

QString BusinessRules::summary(const BusinessHours& hours)
{
    static const char16_t* const names[] = {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"};
    QList<int> open;
    for (int i = 0; i < std::min<qsizetype>(hours.days.size(), 7); ++i) {
        if (hours.days[i].open)
            open.append(i);
    }
    if (open.isEmpty())
        return QStringLiteral("Immer geschlossen");

    QString text;
    // The indices ascend, so a run has no gap when its count equals its span: Mo to Fr gives 5 = 4
    // - 0 + 1, while Mo and So give 2 against 7.
    bool oneRun = open.size() >= 2 && open.size() == open.back() - open.front() + 1;
    if (oneRun) {
        text = QString::fromUtf16(names[open.front()]) + u'–' + QString::fromUtf16(names[open.back()]);
    } else {
        QStringList parts;
        for (int i : open)
            parts.append(QString::fromUtf16(names[i]));
        text = parts.join(QStringLiteral(", "));
    }

    const DaySchedule& first = hours.days[open.front()];
    bool sameTimes = std::all_of(open.begin(), open.end(), [&](int i) {
        return hours.days[i].from == first.from && hours.days[i].to == first.to;
    });
    if (!sameTimes)
        return text + QStringLiteral(" (unterschiedliche Zeiten)");
    auto clock = [](int minutes) {
        return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    };
    return text + u' ' + clock(first.from) + u'–' + clock(first.to);
}

bool BusinessRules::isActive(const VacationSettings& vacation, TimePoint at)
{
    if (!vacation.enabled)
        return false;
    if (!vacation.useDates)
        return true;
    QDate first = std::min(vacation.from, vacation.to).toDateTime().date();
    QDate last = std::max(vacation.from, vacation.to).toDateTime().date();
    // The period ends before the start of the following day, which includes the whole last day
    // even when a clock change makes it 23 or 25 hours long.
    QDate afterLast = last.addDays(1);
    if (!first.isValid() || !afterLast.isValid())
        return false;
    return TimePoint::fromDateTime(first.startOfDay()) <= at && at < TimePoint::fromDateTime(afterLast.startOfDay());
}

} // namespace rz
