#pragma once

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <optional>

namespace rz {

// What the time and date fields of the business-hours page accept and show (singleton
// ScheduleFields), and the page's holiday footer. Times are whole minutes after midnight
// (0 … 1439), read and written as "hh:mm" without any detour through a date; dates are
// calendar days written "dd.MM.yyyy".
class ScheduleFields : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "Montag" … "Sonntag", Monday first as the business hours count.
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames CONSTANT)

public:
    using QObject::QObject;

    // "8:05", "08:05", "08.05", "0805" and "8" (the full hour); nothing for what is no time
    // of day ("25:00", "12:60", "24:00", letters, a sign).
    static std::optional<int> minutesOf(const QString& text);
    static QString timeText(int minutes);
    // One step of the arrow keys: the hour (±60) or the minute (±1), going round the day.
    static int step(int minutes, bool hours, int delta);

    // "31.12.2026", "31.12.26" and "31.12." (the year of `today`); nothing for a day the
    // calendar does not have ("31.02.", "29.02.2027", "00.01.2026").
    static QDate dateOf(const QString& text, const QDate& today);
    static QString dateText(const QDate& date);

    // "Außerhalb der Zeiten nimmt der Computer Anrufe … Nächste Feiertage: Neujahr (1. Jan.
    // 2027), …." from ScheduleStatus's entries (name, dateText).
    static QString holidayFooter(const QVariantList& holidays);
    static QStringList weekdayNames();

    // For QML: -1 for a refused time, an invalid date for a refused date.
    Q_INVOKABLE int parseTime(const QString& text) const { return minutesOf(text).value_or(-1); }
    Q_INVOKABLE QString formatTime(int minutes) const { return timeText(minutes); }
    Q_INVOKABLE int stepTime(int minutes, bool hours, int delta) const { return step(minutes, hours, delta); }
    Q_INVOKABLE QDate parseDate(const QString& text) const { return dateOf(text, QDate::currentDate()); }
    Q_INVOKABLE QString formatDate(const QDate& date) const { return dateText(date); }
    Q_INVOKABLE QString footer(const QVariantList& holidays) const { return holidayFooter(holidays); }

    // The vacation's dates are moments of which only the local calendar day counts.
    // A typed day as the start of that day; undefined for a refused text.
    Q_INVOKABLE QVariant dayOf(const QString& text) const;
    Q_INVOKABLE QDateTime dayStart(int year, int month, int day) const { return QDate(year, month, day).startOfDay(); }
    Q_INVOKABLE QDateTime startOfDate(const QDate& day) const { return day.startOfDay(); }
    Q_INVOKABLE QString formatDay(const QDateTime& moment) const { return dateText(moment.toLocalTime().date()); }
    Q_INVOKABLE int yearOf(const QDateTime& moment) const { return moment.toLocalTime().date().year(); }
    // 0 for January, as Qt's month grid counts.
    Q_INVOKABLE int monthOf(const QDateTime& moment) const { return moment.toLocalTime().date().month() - 1; }
    Q_INVOKABLE bool isDay(const QDateTime& moment, int year, int month, int day) const
    {
        return moment.toLocalTime().date() == QDate(year, month, day);
    }
};

} // namespace rz
