/*
 * Picks, counts and words what is to be shown from values passed in as arguments; no function here
 * keeps anything between calls. The list functions walk their input from the front and keep its
 * order, so what counts as first or newest depends on how the caller's list is sorted. A limit
 * shortens the rows only: the figures for today and the message badge still cover the whole input.
 */
#include "ui/overview/OverviewFigures.h"

#include "store/contacts/NumberMatcher.h"
#include "store/records/FormatDuration.h"

#include <QSet>

namespace rz {

QString OverviewFigures::greeting(int hour)
{
    // The ranges meet without a gap: 10 is still morning, 11 already day. What is left, 23 and 0
    // to 4, gets the neutral greeting, and so does the -1 that QTime::hour() gives for an invalid
    // time.
    if (hour >= 5 && hour <= 10)
        return QStringLiteral("Guten Morgen");
    if (hour >= 11 && hour <= 16)
        return QStringLiteral("Guten Tag");
    if (hour >= 17 && hour <= 22)
        return QStringLiteral("Guten Abend");
    return QStringLiteral("Hallo");
}

QString OverviewFigures::fullDate(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, QLocale::LongFormat);
}

OverviewFigures::Today OverviewFigures::today(const QList<CallRecord>& calls, TimePoint now)
{
    Today result;
    const QDate day = now.toDateTime().date();
    // An invalid date has no start of day to compare with, so the result stays at zero calls.
    if (!day.isValid())
        return result;
    // The local day's bounds as moments; a day of 23 or 25 hours keeps its own length.
    const TimePoint begin = TimePoint::fromDateTime(day.startOfDay());
    const TimePoint end = TimePoint::fromDateTime(day.addDays(1).startOfDay());
    for (const CallRecord& call : calls) {
        // The end is the first moment of the next day and is excluded, so a call at exactly
        // midnight counts for the day it opens and not for both.
        if (call.startedAt < begin || call.startedAt >= end)
            continue;
        ++result.calls;
        if (call.direction == CallDirection::missed) {
            ++result.missed;
            // Only the first hit is kept, the newest in a list sorted from new to old; later hits
            // just raise the count.
            if (!result.lastMissed)
                result.lastMissed = call;
        }
    }
    return result;
}

QList<CallRecord> OverviewFigures::firstOpenCallbacks(const QList<CallRecord>& calls, int limit)
{
    QList<CallRecord> open;
    QSet<QString> seen;
    for (const CallRecord& call : calls) {
        if (open.size() >= limit)
            break;
        // A skipped row is not noted in `seen`, so a newer row that wants no callback does not
        // hide an older open one of the same number.
        if (!call.needsCallback())
            continue;
        QString key = NumberMatcher::normalized(call.number);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        open.append(call);
    }
    return open;
}

QList<Contact> OverviewFigures::favorites(const QList<Contact>& own, int limit)
{
    QList<Contact> result;
    for (const Contact& contact : own) {
        if (result.size() >= limit)
            break;
        if (contact.favorite)
            result.append(contact);
    }
    return result;
}

OverviewFigures::MessagesCard OverviewFigures::messagesCard(const QList<VoiceMessage>& messages, int routerNewCount)
{
    MessagesCard card;
    int ownNew = 0;
    for (const VoiceMessage& message : messages) {
        if (!message.isNew)
            continue;
        ++ownNew;
        // The loop runs on after the third row because the badge needs the full count: five own
        // new messages and two on the router give a badge of 7 but three rows.
        if (card.rows.size() < 3)
            card.rows.append(message);
    }
    // A negative router count is taken as 0, so that it cannot lower the badge.
    const int router = std::max(0, routerNewCount);
    card.badge = ownNew + router;
    card.empty = card.badge == 0;
    if (router >= 1)
        card.routerLine = QString::number(router) + QStringLiteral(" auf dem FRITZ!Box-Anrufbeantworter");
    return card;
}

QString OverviewFigures::messageDetail(const VoiceMessage& message)
{
    if (message.transcript && !message.transcript->isEmpty())
        return QStringLiteral("„") + *message.transcript + QStringLiteral("“");
    return formatDuration(message.duration);
}

QList<OverviewFigures::StatusLine> OverviewFigures::statusLines(const StatusInputs& in)
{
    QList<StatusLine> lines;
    // Exactly one branch of this chain opens the list, and vacation wins even during opening
    // hours. The checks after it add at most one line each, so the result has one to five lines.
    if (in.vacationActive)
        lines.append({QStringLiteral("Urlaubsmodus aktiv – Ansage läuft"), QStringLiteral("airplane"), QStringLiteral("orange")});
    else if (in.hoursEnabled && in.hoursOpen)
        lines.append({QStringLiteral("Geöffnet (") + in.hoursSummary + QStringLiteral(")"), QStringLiteral("door.left.hand.open"),
                      QStringLiteral("green")});
    else if (in.hoursEnabled)
        lines.append({QStringLiteral("Außerhalb der Geschäftszeiten"), QStringLiteral("moon.fill"), QStringLiteral("orange")});
    else
        lines.append({QStringLiteral("Anrufe klingeln immer"), QStringLiteral("bell.fill"), QString()});
    if (in.noAnswerRule)
        lines.append({QStringLiteral("Anrufbeantworter nach ") + QString::number(in.noAnswerSeconds) + QStringLiteral(" s"),
                      QStringLiteral("recordingtape"), QString()});
    if (in.immediateRule)
        lines.append({QStringLiteral("Sofort-Ansage aktiv"), QStringLiteral("bolt.fill"), QStringLiteral("orange")});
    if (in.hdEnabled)
        lines.append({QStringLiteral("HD-Telefonie an"), QStringLiteral("waveform"), QString()});
    if (in.routerEnabled) {
        if (in.routerError)
            lines.append({QStringLiteral("FRITZ!Box-Daten: Problem"), QStringLiteral("network"), QStringLiteral("orange")});
        else
            lines.append({QStringLiteral("FRITZ!Box-Daten verbunden"), QStringLiteral("network"), QString()});
    }
    return lines;
}

QString OverviewFigures::missedNotice(int count)
{
    if (count < 1)
        return {};
    return QString::number(count) + (count == 1 ? QStringLiteral(" verpasster Anruf") : QStringLiteral(" verpasste Anrufe"));
}

QString OverviewFigures::messagesNotice(int count)
{
    if (count < 1)
        return {};
    return QString::number(count) + (count == 1 ? QStringLiteral(" neue Nachricht") : QStringLiteral(" neue Nachrichten"));
}

} // namespace rz
