/*
 * Builds the texts and symbols of history rows from a call record or a router call, and converts a
 * router call into a record for the export. The functions keep no state; the caller looks up the
 * contact name and passes it in.
 */
#include "ui/main/HistoryTexts.h"

#include "store/history/CallDirectionTexts.h"
#include "store/records/FormatDuration.h"

namespace rz {

QString HistoryTexts::routerRowSymbol(const BoxCall& call)
{
    // Rejection is tested before the direction, so it wins whatever the direction says.
    return call.rejected ? QStringLiteral("phone.down.circle") : CallDirectionTexts::symbol(call.direction);
}

QString HistoryTexts::rowName(const CallRecord& row, const std::optional<QString>& contactName)
{
    // A contact found with an empty name counts as none, and the stored name gets its turn.
    if (contactName && !contactName->isEmpty())
        return *contactName;
    if (row.contactName && !row.contactName->isEmpty())
        return *row.contactName;
    // The number as it stands, also an empty one: the row says what was recorded.
    return row.number;
}

QString HistoryTexts::rowDetail(const CallRecord& row)
{
    return CallDirectionTexts::word(row.direction) + QStringLiteral(" · ") + row.number;
}

QString HistoryTexts::routerRowTitle(const BoxCall& call, const std::optional<QString>& contactName)
{
    if (contactName && !contactName->isEmpty())
        return *contactName;
    return call.title();
}

QString HistoryTexts::routerRowDetail(const BoxCall& call)
{
    QStringList parts;
    // The first part is always present, so a call without number and device gives just that word,
    // with no separator.
    parts.append(call.rejected ? QStringLiteral("Abgewiesen") : CallDirectionTexts::word(call.direction));
    if (!call.number.isEmpty())
        parts.append(call.number);
    if (!call.device.isEmpty())
        parts.append(QStringLiteral("an ") + call.device);
    return parts.join(QStringLiteral(" · "));
}

QString HistoryTexts::durationShown(double seconds)
{
    // Zero and negative durations both give an empty text.
    return seconds > 0 ? formatDuration(seconds) : QString();
}

CallRecord HistoryTexts::exportRecord(const BoxCall& call)
{
    CallRecord row;
    row.number = call.number;
    // Without a name contactName stays unset, which rowName() treats like an empty one.
    if (!call.name.isEmpty())
        row.contactName = call.name;
    row.direction = call.direction;
    row.startedAt = call.date;
    row.duration = call.duration;
    QStringList note;
    if (call.rejected)
        note.append(QStringLiteral("Abgewiesen"));
    if (!call.device.isEmpty())
        note.append(QStringLiteral("an ") + call.device);
    // A rejected call with a device gives "Abgewiesen, an " followed by the device; with neither,
    // the note is an empty text.
    row.note = note.join(QStringLiteral(", "));
    return row;
}

} // namespace rz
