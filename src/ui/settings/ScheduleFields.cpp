/*
 * Converts between typed German times and dates and the values behind them. Times are matched by
 * pattern, checked for range and turned into minutes after midnight; the way back and the
 * arrow-key step wrap round the day. Dates may take their year from a given day and leave the
 * calendar check to QDate. Nothing is remembered between calls but the compiled patterns.
 */
#include "ui/settings/ScheduleFields.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariantMap>

namespace rz {

namespace {

constexpr int minutesPerDay = 24 * 60;

} // namespace

std::optional<int> ScheduleFields::minutesOf(const QString& text)
{
    // Minutes are optional but need two digits: "8" and "8.05" match, "8:5" does not.
    static const QRegularExpression separated(QStringLiteral(R"(^\s*(\d{1,2})(?:[:.](\d{2}))?\s*$)"));
    // Tried second, for exactly four digits: "0805" splits into 08 and 05, while "805" fits
    // neither pattern.
    static const QRegularExpression packed(QStringLiteral(R"(^\s*(\d{2})(\d{2})\s*$)"));
    QRegularExpressionMatch match = separated.match(text);
    if (!match.hasMatch())
        match = packed.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).isEmpty() ? 0 : match.captured(2).toInt();
    // The patterns let through up to 99 in either part, so the range is checked here.
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

QString ScheduleFields::timeText(int minutes)
{
    // In C++ the remainder of a negative number is negative or zero, so a day is added before the
    // second %: -1 becomes 1439 and reads "23:59".
    const int m = ((minutes % minutesPerDay) + minutesPerDay) % minutesPerDay;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

int ScheduleFields::step(int minutes, bool hours, int delta)
{
    const int moved = minutes + (hours ? 60 : 1) * delta;
    // Wraps the same way upwards: an hour after 23:30 is 1410 + 60 = 1470, which becomes 30, or
    // 00:30.
    return ((moved % minutesPerDay) + minutesPerDay) % minutesPerDay;
}

QDate ScheduleFields::dateOf(const QString& text, const QDate& today)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    int year = today.year();
    const QString yearText = match.captured(3);
    // Two digits mean 2000 to 2099; with none, the year of today stands.
    if (yearText.size() == 4)
        year = yearText.toInt();
    else if (yearText.size() == 2)
        year = 2000 + yearText.toInt();
    // QDate refuses 31 February, a month 13 and a day 0.
    return QDate(year, match.captured(2).toInt(), match.captured(1).toInt());
}

QString ScheduleFields::dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QVariant ScheduleFields::dayOf(const QString& text) const
{
    const QDate day = dateOf(text, QDate::currentDate());
    if (!day.isValid())
        return {};
    // The day's first moment is asked for instead of assuming 00:00, which a clock change can skip
    // in some time zones.
    return day.startOfDay();
}

QStringList ScheduleFields::weekdayNames()
{
    return {QStringLiteral("Montag"),  QStringLiteral("Dienstag"), QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
            QStringLiteral("Freitag"), QStringLiteral("Samstag"),  QStringLiteral("Sonntag")};
}

QString ScheduleFields::holidayFooter(const QVariantList& holidays)
{
    QStringList parts;
    for (const QVariant& entry : holidays) {
        const QVariantMap holiday = entry.toMap();
        parts.append(holiday.value(QStringLiteral("name")).toString() + QStringLiteral(" (") +
                     holiday.value(QStringLiteral("dateText")).toString() + QLatin1Char(')'));
    }
    return QStringLiteral("Außerhalb der Zeiten nimmt der Computer Anrufe mit der gewählten Ansage an. Nächste Feiertage: ") +
           parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace rz
