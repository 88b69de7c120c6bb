// The call history: missed counts, callbacks, the rows QML shows and CSV.
#include "store/history/CallHistory.h"

#include "platform/desktop/Preferences.h"
#include "store/StoreContext.h"
#include "store/blocking/BlockList.h"
#include "store/contacts/ContactBook.h"
#include "store/contacts/NumberMatcher.h"
#include "store/files/DataFiles.h"
#include "store/files/JsonFields.h"
#include "store/history/CallDirectionTexts.h"
#include "store/records/Blanks.h"
#include "store/records/FormatDuration.h"
#include "store/records/RawEnum.h"
#include "store/settings/CallFilterSettings.h"

#include <QLocale>
#include <QSet>

namespace rz {

namespace {

const QString callsFile = QStringLiteral("calls.json");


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
    // A lone "-" is left as it is, while "+A1" counts as a formula because no digit follows the
    // sign.
    if (cell.size() < 2 || !(cell.at(1) >= u'0' && cell.at(1) <= u'9'))
        return cell.size() >= 2;
    // One character outside this set is enough: "+49 30/12-3" stays a number, "-5*2" does not.
    return !std::all_of(cell.begin() + 1, cell.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u' ' || c == u'(' || c == u')' || c == u'/' || c == u'-' || c == u'.';
    });
}

QString csvField(QString value)
{
    // Line breaks become blanks first, so that a memo of several lines still takes up one line of
    // the file.
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    // The standard defence against formula injection: a leading apostrophe makes the
    // spreadsheet show the cell as text.
    if (looksLikeFormula(value))
        value.prepend(u'\'');
    // Quoting comes after the apostrophe, so that it ends up inside the quotes: =A1;B turns into
    // "'=A1;B" with the quotes around it.
    if (value.contains(u';') || value.contains(u'"')) {
        // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would
        // be doubled too: a"b becomes "a""b".
        value.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        value = u'"' + value + u'"';
    }
    return value;
}

QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

QList<std::pair<QByteArray, RecordList<CallRecord>::Role>> callRoles(const ContactBook& contacts, const BlockList& blocking, const CallHistory& history)
{
    // The roles title, isBlocked and dayTitle depend on the contacts, the block list and today's
    // date. These can change while the row stays the same, which is what refreshDerived is for.
    return {
        {"id", [](const CallRecord& r) { return JsonFields::uuidText(r.id); }},
        {"number", [](const CallRecord& r) { return r.number; }},
        {"contactName", [](const CallRecord& r) { return text(r.contactName); }},
        {"hasContactName", [](const CallRecord& r) { return r.contactName.has_value(); }},
        // The name a row shows: the contact found now, else the name known when the row
        // was written, else the number ("Unbekannt" for a caller without one).
        {"title",
         [&contacts](const CallRecord& r) -> QVariant {
             if (std::optional<QString> name = contacts.nameFor(r.number))
                 return *name;
             if (r.contactName && !r.contactName->isEmpty())
                 return *r.contactName;
             return CallFilterSettings::isAnonymous(r.number) ? QStringLiteral("Unbekannt") : r.number;
         }},
        {"direction", [](const CallRecord& r) { return rawValue(r.direction); }},
        {"startedAt", [](const CallRecord& r) { return r.startedAt.toDateTime(); }},
        {"duration", [](const CallRecord& r) { return r.duration; }},
        {"durationText", [](const CallRecord& r) { return formatDuration(r.duration); }},
        {"note", [](const CallRecord& r) { return text(r.note); }},
        {"hasNote", [](const CallRecord& r) { return r.note.has_value(); }},
        {"memo", [](const CallRecord& r) { return text(r.memo); }},
        {"hasMemo", [](const CallRecord& r) { return r.memo.has_value(); }},
        {"callbackNeeded", [](const CallRecord& r) { return r.callbackNeeded.value_or(false); }},
        {"callbackDone", [](const CallRecord& r) { return r.callbackDone.value_or(false); }},
        {"needsCallback", [](const CallRecord& r) { return r.needsCallback(); }},
        {"isAnonymous", [](const CallRecord& r) { return CallFilterSettings::isAnonymous(r.number); }},
        {"isBlocked", [&blocking](const CallRecord& r) { return blocking.isBlocked(r.number); }},
        // The calendar day as yyyy-MM-dd, and its heading; rows are newest first, so the rows
        // of one day follow each other (a list view's sections).
        {"day", [](const CallRecord& r) { return r.startedAt.toDateTime().date().toString(Qt::ISODate); }},
        {"dayTitle", [&history](const CallRecord& r) { return history.dayTitle(r.startedAt.toDateTime().date()); }},
    };
}

} // namespace

// Both lists get the same roles, so a row reads the same in the history and among the open
// callbacks. The lambdas keep references, so contacts and block list must outlive this object.
CallHistory::CallHistory(StoreContext& context, const ContactBook& contacts, const BlockList& blocking, QObject* parent)
    : QObject(parent)
    , context_(context)
    , contacts_(contacts)
    , calls_(new RecordList<CallRecord>(callRoles(contacts, blocking, *this), this))
    , openCallbacks_(new RecordList<CallRecord>(callRoles(contacts, blocking, *this), this))
    , filtered_(new HistoryFilterModel(*this, calls_, this))
{
    // The segment "Rückrufe (n)" binds to the count: every change of the open list says so.
    connect(openCallbacks_, &RecordListModel::countChanged, this, &CallHistory::openCallbackCountChanged);
    // Single shot, because the time to the next midnight is worked out afresh each time; a day
    // with a clock change is not 24 hours long.
    dayChange_.setSingleShot(true);
    connect(&dayChange_, &QTimer::timeout, this, [this] {
        refreshDerived();
        scheduleDayChange();
    });
}

void CallHistory::preload()
{
    context_.dataFiles().preload<CallRecord>(callsFile);
}

void CallHistory::load()
{
    Preferences& prefs = context_.preferences();
    // The order counts: wanted_ is built from the rows, openCallbacks() reads wanted_, and
    // updateCounts needs historySeenAt_.
    context_.dataFiles().load(callsFile, *calls_);
    rebuildWanted();
    std::optional<double> seen = prefs.doubleValue(QStringLiteral("historySeenAt"));
    // Without a usable stored moment the history counts as seen up to now, so old missed calls are
    // not announced as new.
    historySeenAt_ = seen && *seen > 0 ? TimePoint::fromUnix(*seen) : context_.now();
    autoCallbackForMissed_ = prefs.boolValue(QStringLiteral("autoCallbackForMissed")).value_or(true);
    openCallbacks_->assign(openCallbacks());
    unseenMissedCount_ = 0;
    updateCounts();
    scheduleDayChange();
}

// After every assignment of the history: the file, then what derives from the rows.
void CallHistory::saveAndPublish(bool changed, bool countsMayChange)
{
    // Callers bring wanted_ up to date first, because openCallbacks() relies on it. The open list
    // is replaced before callsChanged, so listeners find both lists in step.
    context_.dataFiles().save(callsFile, *calls_);
    if (changed) {
        openCallbacks_->assign(openCallbacks());
        emit callsChanged();
    }
    // The unseen count depends on direction and start time alone; edits to memo or callback flags
    // pass false and save the scan.
    if (countsMayChange)
        updateCounts();
    context_.updateBadge();
}

void CallHistory::setCalls(const QList<CallRecord>& list)
{
    // Compared before the assignment, since calls() shows the live rows.
    bool changed = calls() != list;
    calls_->assign(list);
    rebuildWanted();
    saveAndPublish(changed);
}

void CallHistory::rebuildWanted()
{
    // Places are counted from the end, so that a new call at the front shifts none of them: in
    // five rows the first has place 4, and after an insertion it is row 1 of six, still place 4.
    // Walking from the last row keeps the list ascending, which setWanted needs for its search.
    wanted_.clear();
    const QList<CallRecord>& rows = calls();
    for (qsizetype fromEnd = 0; fromEnd < rows.size(); ++fromEnd) {
        const CallRecord& r = rows.at(rows.size() - 1 - fromEnd);
        // Callbacks already done are listed too, so setCallbackDone can open them again;
        // needsCallback is tested when the open ones are picked.
        if (r.callbackNeeded.value_or(false))
            wanted_.append({fromEnd, NumberMatcher::normalized(r.number)});
    }
}

// The row at this place now wants a callback, or no longer does.
void CallHistory::setWanted(qsizetype row, bool wanted)
{
    // The same count from the end as in rebuildWanted. A binary search finds the entry or the spot
    // where it belongs, so inserting there keeps the order; a row already in the wished state
    // changes nothing.
    qsizetype fromEnd = calls().size() - 1 - row;
    auto at = std::lower_bound(wanted_.begin(), wanted_.end(), fromEnd, [](const Wanted& w, qsizetype place) { return w.fromEnd < place; });
    bool listed = at != wanted_.end() && at->fromEnd == fromEnd;
    if (wanted && !listed)
        wanted_.insert(at, {fromEnd, NumberMatcher::normalized(calls().at(row).number)});
    else if (!wanted && listed)
        wanted_.erase(at);
}

// The places of the wanted rows in the list, first row first.
QList<qsizetype> CallHistory::wantedRows() const
{
    QList<qsizetype> rows;
    rows.reserve(wanted_.size());
    // Read backwards, as the largest distance from the end is the row nearest the front: with five
    // rows, places 1 and 4 give rows 0 and 3.
    for (auto w = wanted_.crbegin(); w != wanted_.crend(); ++w)
        rows.append(calls().size() - 1 - w->fromEnd);
    return rows;
}

// The common change of a long history, worked out from the one row: it is the newest, so
// it only adds to the counts and, when it needs a callback, is the open one of its number.
void CallHistory::insertCall(const CallRecord& record)
{
    // Inserted first, because the place noted below uses the new size. The caller must pass the
    // newest call; an older one would break the newest-first order that openCallbacks and
    // previousCalls depend on.
    calls_->insert(0, record);
    // The newest row is the furthest from the end: the list stays in order.
    if (record.callbackNeeded.value_or(false))
        wanted_.append({calls().size() - 1, NumberMatcher::normalized(record.number)});
    context_.dataFiles().save(callsFile, *calls_);
    if (record.needsCallback())
        openCallbacks_->assign(openCallbacks());
    emit callsChanged();
    // The same condition as in updateCounts. If the two differed, this running count would jump at
    // the next full count.
    if (record.direction == CallDirection::missed && record.startedAt > historySeenAt_) {
        ++unseenMissedCount_;
        emit unseenMissedCountChanged();
    }
    context_.updateBadge();
}

void CallHistory::setHistorySeenAt(TimePoint moment)
{
    bool changed = historySeenAt_ != moment;
    historySeenAt_ = moment;
    context_.preferences().setDouble(QStringLiteral("historySeenAt"), moment.sinceUnixEpoch());
    // Listeners of this signal still see the old unseen count, since counting again follows below.
    if (changed)
        emit historySeenAtChanged();
    updateCounts();
    context_.updateBadge();
}

void CallHistory::setAutoCallbackForMissed(bool on)
{
    // Changes the setting only; rows already in the history keep their flags.
    bool changed = autoCallbackForMissed_ != on;
    autoCallbackForMissed_ = on;
    context_.preferences().setBool(QStringLiteral("autoCallbackForMissed"), on);
    if (changed)
        emit autoCallbackForMissedChanged();
}

void CallHistory::updateCounts()
{
    // A full count over the rows. A call that began exactly at the seen moment counts as seen.
    int unseen = int(std::count_if(calls().begin(), calls().end(), [&](const CallRecord& r) {
        return r.direction == CallDirection::missed && r.startedAt > historySeenAt_;
    }));
    if (unseen != unseenMissedCount_) {
        unseenMissedCount_ = unseen;
        emit unseenMissedCountChanged();
    }
}

void CallHistory::refreshDerived()
{
    // The two lists hold their own copies of the rows, so each has to be refreshed.
    calls_->refreshDerived();
    openCallbacks_->refreshDerived();
}

void CallHistory::scheduleDayChange()
{
    QDateTime now = context_.now().toDateTime();
    // At 23:59:30 the distance is 30,000 ms and the timer runs for 31,000. The extra second makes
    // it fire after midnight, when dayTitle already gives the new words, and the lower bound of
    // one second prevents a rapid series of restarts.
    QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    dayChange_.start(std::chrono::milliseconds(std::max<qint64>(1000, now.msecsTo(midnight) + 1000)));
}

QList<CallRecord> CallHistory::openCallbacks() const
{
    QList<CallRecord> open;
    QSet<QString> seen;
    // Goes from the newest wanted row to the oldest and keeps the first open one of each number.
    for (auto w = wanted_.crbegin(); w != wanted_.crend(); ++w) {
        const CallRecord& r = calls().at(calls().size() - 1 - w->fromEnd);
        if (!r.needsCallback() || seen.contains(w->key))
            continue;
        // Noted only for a row that is really open, so a newer call already dealt with does not
        // hide an older open one from the same number.
        seen.insert(w->key);
        open.append(r);
    }
    return open;
}

void CallHistory::setCallbackDone(const CallRecord& row, bool done)
{
    NumberMatcher key(row.number);
    // Marks every wanted row of the number, not just the one passed in. The open list shows only
    // the newest, so closing that alone would bring up the next older one. callbackNeeded stays,
    // hence wanted_ needs no change.
    bool changed = calls_->updateAt(wantedRows(), [&](const CallRecord& r) -> std::optional<CallRecord> {
        if (!r.callbackNeeded.value_or(false) || !key.matches(r.number))
            return std::nullopt;
        CallRecord edited = r;
        // Not done is stored as a missing value rather than as false.
        edited.callbackDone = done ? std::optional<bool>(true) : std::nullopt;
        return edited;
    });
    saveAndPublish(changed, false);
}

void CallHistory::updateCall(const QUuid& id, const std::optional<QString>& memo, bool callbackNeeded)
{
    qsizetype at = calls_->indexOf(id);
    if (at < 0)
        return;
    CallRecord call = calls().at(at);
    // A memo of nothing but blanks and line breaks removes the stored one.
    QString trimmed = memo ? Blanks::trimWhitespaceAndNewlines(*memo) : QString();
    call.memo = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    call.callbackNeeded = callbackNeeded ? std::optional<bool>(true) : std::nullopt;
    // Saving with the flag on always leaves an open callback.
    if (callbackNeeded)
        call.callbackDone = std::nullopt;
    bool changed = calls_->replace(at, call);
    // Needed before publishing, which builds the open list from wanted_. It comes after the
    // replacement so that it works on the row as it now stands.
    setWanted(at, callbackNeeded);
    saveAndPublish(changed, false);
}

void CallHistory::completeCallbacks(const QString& number)
{
    NumberMatcher key(number);
    // A number that fails this test completes nothing, so a very short or empty one cannot close
    // callbacks by accident.
    if (!key.hasDigits(3))
        return;
    bool changed = calls_->updateAt(wantedRows(), [&](const CallRecord& r) -> std::optional<CallRecord> {
        if (!r.needsCallback() || !key.matches(r.number))
            return std::nullopt;
        CallRecord edited = r;
        edited.callbackDone = true;
        return edited;
    });
    // When no open callback matched, neither the file nor the badge is touched.
    if (changed)
        saveAndPublish(true, false);
}

QList<CallRecord> CallHistory::previousCalls(const QString& number, int limit) const
{
    QList<CallRecord> result;
    NumberMatcher key(number);
    // The limit has to be tested here, because the loop appends before it compares: with a limit
    // of 0 it would still return one call.
    if (!key.hasDigits(3) || limit <= 0)
        return result;
    // Rows are newest first, so stopping at the limit keeps the most recent matches.
    for (const CallRecord& r : calls()) {
        if (!key.matches(r.number))
            continue;
        result.append(r);
        if (result.size() >= limit)
            break;
    }
    return result;
}

std::optional<QString> CallHistory::contactName(const QString& number) const
{
    return contacts_.nameFor(number);
}

QString CallHistory::nameOf(const CallRecord& row) const
{
    if (std::optional<QString> name = contacts_.nameFor(row.number))
        return *name;
    return row.contactName.value_or(row.number);
}

QString CallHistory::dayTitle(const QDate& day) const
{
    QDate today = context_.now().toDateTime().date();
    qint64 daysAgo = day.daysTo(today);
    if (daysAgo == 0)
        return QStringLiteral("Heute");
    if (daysAgo == 1)
        return QStringLiteral("Gestern");
    static const QLocale german(QLocale::German, QLocale::Germany);
    // Two to six days back the weekday alone is clear; seven days back it would be the same as
    // today's, so the date takes over.
    if (daysAgo <= 6)
        return german.dayName(day.dayOfWeek(), QLocale::LongFormat);
    return german.toString(day, QStringLiteral("ddd, d. MMMM yyyy"));
}

QString CallHistory::csv(const QList<CallRecord>& rows) const
{
    const QString lineEnd = QStringLiteral("\r\n");
    // Nine headings, in the same order as the fields gathered for each row below; a new column
    // needs both.
    QString out = QStringLiteral("Datum;Uhrzeit;Richtung;Name;Nummer;Dauer;Hinweis;Notiz;Rückruf") + lineEnd;
    for (const CallRecord& r : rows) {
        QDateTime started = r.startedAt.toDateTime();
        // The same name as a lookup finds: own contacts, the system contacts when shown,
        // the router's phone book; else the name known when the row was written.
        QString name = contacts_.nameFor(r.number).value_or(r.contactName.value_or(QString()));
        // Stays empty when no callback was wanted, which keeps that apart from "offen" and
        // "erledigt".
        QString callback;
        if (r.callbackNeeded.value_or(false))
            callback = r.callbackDone.value_or(false) ? QStringLiteral("erledigt") : QStringLiteral("offen");
        // A call without any duration gets an empty cell instead of a zero time.
        QStringList fields = {
            started.toString(QStringLiteral("dd.MM.yyyy")),
            started.toString(QStringLiteral("HH:mm")),
            CallDirectionTexts::word(r.direction),
            name,
            r.number,
            r.duration > 0 ? formatDuration(r.duration) : QString(),
            r.note.value_or(QString()),
            r.memo.value_or(QString()),
            callback,
        };
        // Each cell is escaped before joining, so the semicolons put in by join remain the only
        // unquoted ones.
        for (QString& field : fields)
            field = csvField(field);
        out += fields.join(u';') + lineEnd;
    }
    return out;
}

// --- For QML

void CallHistory::setCallbackDone(const QString& callId, bool done)
{
    std::optional<QUuid> id = JsonFields::parseUuid(callId);
    // An unreadable id and an unknown one both end as -1 and change nothing.
    if (qsizetype at = id ? calls_->indexOf(*id) : -1; at >= 0)
        setCallbackDone(calls().at(at), done);
}

void CallHistory::updateCall(const QString& callId, const QString& memo, bool callbackNeeded)
{
    if (std::optional<QUuid> id = JsonFields::parseUuid(callId))
        updateCall(*id, memo, callbackNeeded);
}

void CallHistory::deleteCall(const QString& callId)
{
    std::optional<QUuid> id = JsonFields::parseUuid(callId);
    qsizetype at = id ? calls_->indexOf(*id) : -1;
    if (at < 0)
        return;
    calls_->removeAt(at);
    // Removing a row shortens the distance from the end for the rows before it: of five rows,
    // dropping row 2 moves row 0 from place 4 to 3. So the whole list is built again.
    rebuildWanted();
    saveAndPublish(true);
}

void CallHistory::clear()
{
    // Going through setCalls also empties the open callbacks, the unseen count and the saved file.
    setCalls({});
}

QString CallHistory::csvForCalls(const QStringList& callIds) const
{
    // An index by id saves a search through the history for every exported row. The pointers hold
    // because nothing here changes the list.
    QHash<QUuid, const CallRecord*> byId;
    for (const CallRecord& r : calls())
        byId.insert(r.id, &r);
    QList<CallRecord> rows;
    // The export follows the order of the ids given, not that of the history; unreadable and
    // unknown ids are left out.
    for (const QString& id : callIds) {
        std::optional<QUuid> uuid = JsonFields::parseUuid(id);
        if (const CallRecord* r = uuid ? byId.value(*uuid) : nullptr)
            rows.append(*r);
    }
    return csv(rows);
}

void CallHistory::markHistorySeen()
{
    // Missed calls that began up to this moment stop counting as unseen.
    setHistorySeenAt(context_.now());
}

} // namespace rz
