/*
 * Gathers a contact's notes and the earlier calls with a number into display text, with lineOf
 * turning each stored record into one line.
 */
#include "ui/call/CallerInfo.h"

#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/history/CallDirectionTexts.h"

#include <QLocale>

namespace rz {

CallerInfo CallerInfo::of(const PhoneStore& store, const std::optional<Contact>& contact, const QString& number)
{
    CallerInfo info;
    // Without a contact the notes stay empty; trimming makes notes of mere spaces count as empty
    // too.
    if (contact)
        info.notes = contact->notes.trimmed();
    for (const CallRecord& record : store.previousCalls(number, shownCalls))
        info.calls.append(lineOf(record));
    return info;
}

CallerInfo::Call CallerInfo::lineOf(const CallRecord& record)
{
    // The fixed locale keeps dates and times German whatever the system's language.
    const QLocale german(QLocale::German, QLocale::Germany);
    const QDateTime at = record.startedAt.toDateTime();
    Call line;
    line.id = JsonFields::uuidText(record.id);
    line.symbol = CallDirectionTexts::symbol(record.direction);
    line.missed = record.direction == CallDirection::missed;
    line.text = german.toString(at.date(), QLocale::ShortFormat) + QStringLiteral(", ")
        + german.toString(at.time(), QLocale::ShortFormat) + QStringLiteral(" · ") + CallDirectionTexts::word(record.direction);
    line.callbackOpen = record.needsCallback();
    line.memo = record.memo.value_or(QString());
    return line;
}

} // namespace rz
