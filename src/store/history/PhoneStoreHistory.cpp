// The history side of the store: missed counts, callbacks, the block list and CSV.
#include "store/PhoneStore.h"

#include "store/records/Blanks.h"
#include "store/records/FormatDuration.h"
#include "store/contacts/NumberMatcher.h"
#include "store/records/RecordIds.h"

#include <QHash>
#include <QSet>

namespace rz {

namespace {

// A number that a spreadsheet would read as the start of a formula. A number written with a
// leading "+" (or "-") and nothing but number characters stays as it is, so "+49 30 …"
// remains readable; "+49+cmd|…" does not.
bool looksLikeFormula(const QString& cell)
{
    if (cell.isEmpty())
        return false;
    QChar first = cell.at(0);
    if (first == u'=' || first == u'@' || first == u'\t' || first == u'\r')
        return true;
    if (first != u'+' && first != u'-')
        return false;
    // A lone sign is harmless: "+" has size 1 and gives false, while "+cmd" has no digit after its
    // sign and gives true.
    if (cell.size() < 2 || !(cell.at(1) >= u'0' && cell.at(1) <= u'9'))
        return cell.size() >= 2;
    // The scan starts after the sign, so a second plus fails it: "+49+1" counts as a formula, "+49
    // 30/12-3" does not.
    return !std::all_of(cell.begin() + 1, cell.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u' ' || c == u'(' || c == u')' || c == u'/' || c == u'-' || c == u'.';
    });
}

QString csvField(QString value)
{
    // The quoting below looks only for semicolons and quotes, so line breaks have to become spaces
    // here or a memo of two lines would split its row.
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    // The standard defence against formula injection: a leading apostrophe makes the
    // spreadsheet show the cell as text.
    if (looksLikeFormula(value))
        value.prepend(u'\'');
    // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
    // doubled too: a;"b" becomes "a;""b""". An apostrophe added above ends up inside the quotes.
    if (value.contains(u';') || value.contains(u'"')) {
        value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        value = u'"' + value + u'"';
    }
    return value;
}

QString directionText(CallDirection direction)
{
    switch (direction) {
    case CallDirection::incoming:
        return QStringLiteral("Eingehend");
    case CallDirection::outgoing:
        return QStringLiteral("Ausgehend");
    case CallDirection::missed:
        return QStringLiteral("Verpasst");
    }
    return {};
}

} // namespace

int PhoneStore::unseenMissedCount() const
{
    // The comparison is strict: a missed call that started exactly at historySeenAt_ counts as
    // seen.
    return int(std::count_if(calls_.begin(), calls_.end(), [&](const CallRecord& r) {
        return r.direction == CallDirection::missed && r.startedAt > historySeenAt_;
    }));
}

// Keeps the first open row met for each normalised number, which is the newest as long as calls_
// is ordered newest first.
QList<CallRecord> PhoneStore::openCallbacks() const
{
    QList<CallRecord> open;
    QSet<QString> seen;
    for (const CallRecord& r : calls_) {
        // Rows already done are skipped before their number is noted, so a newer finished callback
        // does not hide an older open one.
        if (!r.needsCallback())
            continue;
        QString key = normalized(r.number);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        open.append(r);
    }
    return open;
}

// Works by number, not by id: every matching row that wants a callback changes along with the
// given one. Reopening clears the flag instead of storing false, so the key is left out when the
// row is written.
void PhoneStore::setCallbackDone(const CallRecord& row, bool done)
{
    NumberMatcher key(row.number);
    QList<CallRecord> list = calls_;
    for (CallRecord& r : list) {
        if (r.callbackNeeded.value_or(false) && key.matches(r.number))
            r.callbackDone = done ? std::optional<bool>(true) : std::nullopt;
    }
    setCalls(list);
}

// An unknown id changes nothing, and a memo of blanks alone is removed. With callbackNeeded off,
// callbackDone keeps its value, but needsCallback() is false all the same.
void PhoneStore::updateCall(const QUuid& id, const std::optional<QString>& memo, bool callbackNeeded)
{
    qsizetype at = indexOfId(calls_, id);
    if (at < 0)
        return;
    QList<CallRecord> list = calls_;
    CallRecord& call = list[at];
    QString trimmed = memo ? Blanks::trimWhitespaceAndNewlines(*memo) : QString();
    call.memo = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    call.callbackNeeded = callbackNeeded ? std::optional<bool>(true) : std::nullopt;
    // Saving with the flag on always leaves an open callback.
    if (callbackNeeded)
        call.callbackDone = std::nullopt;
    setCalls(list);
}

void PhoneStore::completeCallbacks(const QString& number)
{
    // Too few digits would be a poor basis for matching, so such a number completes nothing.
    NumberMatcher key(number);
    if (!key.hasDigits(3))
        return;
    QList<CallRecord> list = calls_;
    bool any = false;
    for (CallRecord& r : list) {
        if (r.needsCallback() && key.matches(r.number)) {
            r.callbackDone = true;
            any = true;
        }
    }
    // The list is handed to setCalls only if a row really changed.
    if (any)
        setCalls(list);
}

// Walks from the front and stops at the limit: with matches at rows 0, 4 and 9 and a limit of 2,
// rows 0 and 4 are returned and row 9 is never reached.
QList<CallRecord> PhoneStore::previousCalls(const QString& number, int limit) const
{
    QList<CallRecord> result;
    NumberMatcher key(number);
    if (!key.hasDigits(3) || limit <= 0)
        return result;
    for (const CallRecord& r : calls_) {
        if (!key.matches(r.number))
            continue;
        result.append(r);
        if (result.size() >= limit)
            break;
    }
    return result;
}

bool PhoneStore::isBlocked(const QString& number) const
{
    // Must come before the digit check, which would return false for an anonymous caller without
    // digits.
    if (callFilter_.blockAnonymous && CallFilterSettings::isAnonymous(number))
        return true;
    NumberMatcher key(number);
    if (!key.hasDigits(3))
        return false;
    return std::any_of(blockedNumbers_.begin(), blockedNumbers_.end(), [&](const BlockedNumber& b) { return key.matches(b.number); });
}

void PhoneStore::addBlocked(const QString& number, const QString& label)
{
    QString trimmed = Blanks::trim(number);
    NumberMatcher key(trimmed);
    if (!key.hasDigits(3))
        return;
    // A number that an existing entry already matches is not added again, and that entry keeps its
    // old label.
    if (std::any_of(blockedNumbers_.begin(), blockedNumbers_.end(), [&](const BlockedNumber& b) { return key.matches(b.number); }))
        return;
    BlockedNumber entry;
    entry.number = trimmed;
    entry.label = Blanks::trim(label);
    entry.added = now();
    QList<BlockedNumber> list = blockedNumbers_;
    list.append(entry);
    setBlockedNumbers(list);
}

// Removes every entry that matches the number, however it is written, whereas removeBlocked goes
// by the id of one entry.
void PhoneStore::unblock(const QString& number)
{
    NumberMatcher key(number);
    QList<BlockedNumber> list = blockedNumbers_;
    list.removeIf([&](const BlockedNumber& b) { return key.matches(b.number); });
    setBlockedNumbers(list);
}

void PhoneStore::removeBlocked(const BlockedNumber& entry)
{
    setBlockedNumbers(withoutId(blockedNumbers_, entry.id));
}

QString PhoneStore::csv(const QList<CallRecord>& rows) const
{
    // One index of the names for the whole export, with the same precedence as contact():
    // own contacts, then the system contacts when shown, then the router's phone book.
    QHash<QString, QString> names;
    // The first name stored for a number stays, so the order of the index calls below sets the
    // precedence. Numbers with a normalised form shorter than three characters are left out.
    auto index = [&](const QList<Contact>& list) {
        for (const Contact& c : list) {
            QString key = normalized(c.phone);
            if (key.size() >= 3 && !names.contains(key))
                names.insert(key, c.displayName());
        }
    };
    index(contacts_);
    if (showAppleContacts_)
        index(appleContacts_);
    index(boxContacts_);

    const QString lineEnd = QStringLiteral("\r\n");
    QString text = QStringLiteral("Datum;Uhrzeit;Richtung;Name;Nummer;Dauer;Hinweis;Notiz;Rückruf") + lineEnd;
    for (const CallRecord& r : rows) {
        QDateTime started = r.startedAt.toDateTime();
        // Without a contact or a stored name the cell stays empty, since the number has its own
        // column.
        QString name = names.value(normalized(r.number), r.contactName.value_or(QString()));
        QString callback;
        if (r.callbackNeeded.value_or(false))
            callback = r.callbackDone.value_or(false) ? QStringLiteral("erledigt") : QStringLiteral("offen");
        // The order has to match the nine headings above. A call without conversation time gets an
        // empty duration cell.
        QStringList fields = {
            started.toString(QStringLiteral("dd.MM.yy")),
            started.toString(QStringLiteral("HH:mm")),
            directionText(r.direction),
            name,
            r.number,
            r.duration > 0 ? formatDuration(r.duration) : QString(),
            r.note.value_or(QString()),
            r.memo.value_or(QString()),
            callback,
        };
        // Each field is escaped before joining, so the separating semicolons themselves stay
        // unquoted.
        for (QString& field : fields)
            field = csvField(field);
        text += fields.join(u';') + lineEnd;
    }
    return text;
}

} // namespace rz
