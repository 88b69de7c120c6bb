/*
 * Turns the store's call history into the rows of the history page, through the hooks of its base
 * model: prepare() readies the search text and the open callbacks, order() yields the day order,
 * and accepts() decides about a single history row. Names, folded search texts and the order are
 * built when first asked for and kept until sourceRowsChanged() drops them. The caches are indexed
 * by history row, while data() and record() take a shown row and translate it with sourceRow().
 */
#include "ui/main/HistoryRows.h"

#include "store/PhoneStore.h"
#include "store/history/CallDirectionTexts.h"
#include "store/history/CallHistory.h"
#include "store/settings/CallFilterSettings.h"
#include "ui/main/HistoryFilters.h"
#include "ui/main/HistoryTexts.h"
#include "ui/shared/SharedObjects.h"

#include <algorithm>
#include <numeric>

namespace rz {

namespace {

// Ends the program through qFatal when there is no shared store, so callers get a reference
// without a null check.
PhoneStore& sharedStore()
{
    PhoneStore* store = SharedObjects::get().store;
    if (!store)
        qFatal("HistoryRows: no shared store");
    return *store;
}

} // namespace

// The calendar receives a function instead of a fixed time; each call of it reads the shared
// store's clock again.
HistoryRows::HistoryRows(QObject* parent)
    : HistoryRows(sharedStore(), HistoryCalendar([] { return sharedStore().now(); }), parent)
{
}

// The store is held by reference and must outlive this model. The base is constructed before
// store_, which is why it is given the parameter.
HistoryRows::HistoryRows(PhoneStore& store, HistoryCalendar calendar, QObject* parent)
    : RecordFilterModel(store.history()->callsModel(), parent)
    , store_(store)
    , calendar_(std::move(calendar))
{
}

const QList<CallRecord>& HistoryRows::calls() const
{
    return store_.history()->calls();
}

void HistoryRows::setFilter(const QString& filter)
{
    // An unknown text leaves the filter as it was, without a signal. "box" is accepted, and
    // accepts() then refuses each row.
    if (filter == filter_ || !HistoryFilters::isFilter(filter))
        return;
    // Stored before refilter(), because prepare() and accepts() read filter_.
    filter_ = filter;
    emit filterChanged();
    refilter();
}

QHash<int, QByteArray> HistoryRows::roleNames() const
{
    QHash<int, QByteArray> roles = RecordFilterModel::roleNames();
    roles.insert(SectionRole, "section");
    roles.insert(NameRole, "name");
    roles.insert(DetailRole, "detail");
    roles.insert(TimeTextRole, "timeText");
    roles.insert(DurationShownRole, "durationShown");
    roles.insert(SymbolRole, "symbol");
    roles.insert(HasContactRole, "hasContact");
    roles.insert(IsMissedRole, "isMissed");
    return roles;
}

QVariant HistoryRows::data(const QModelIndex& index, int role) const
{
    // The roles added here start at SectionRole, so a smaller number belongs to the base model.
    if (role < SectionRole)
        return RecordFilterModel::data(index, role);
    // Must come before record(), whose QList::at() needs a row within range.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CallRecord& row = record(index.row());
    switch (role) {
    case SectionRole:
        return section(row);
    case NameRole:
        return HistoryTexts::rowName(row, contactName(row.number));
    case DetailRole:
        return HistoryTexts::rowDetail(row);
    case TimeTextRole:
        return calendar_.timeText(row.startedAt);
    case DurationShownRole:
        return HistoryTexts::durationShown(row.duration);
    case SymbolRole:
        return CallDirectionTexts::symbol(row.direction);
    case HasContactRole:
        return contactName(row.number).has_value();
    case IsMissedRole:
        return row.direction == CallDirection::missed;
    }
    return {};
}

const CallRecord& HistoryRows::record(int row) const
{
    return calls().at(sourceRow(row));
}

QList<CallRecord> HistoryRows::records() const
{
    QList<CallRecord> list;
    list.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        list.append(record(row));
    return list;
}

// The day first, so that two days with one title (two future Mondays) stay two sections.
QString HistoryRows::section(const CallRecord& row) const
{
    const QDate day = calendar_.dayOf(row.startedAt);
    // A call without a valid day has nothing before the bar, as an invalid QDate gives an empty
    // text.
    return day.toString(Qt::ISODate) + u'|' + calendar_.dayTitle(day);
}

// A number without a contact is remembered too, as nullopt, so it is not looked up again. The
// reference points into names_: use it at once, since a later insertion or clear() can invalidate
// it.
const std::optional<QString>& HistoryRows::contactName(const QString& number) const
{
    auto found = names_.constFind(number);
    if (found == names_.constEnd())
        found = names_.insert(number, store_.history()->contactName(number));
    return *found;
}

void HistoryRows::sourceRowsChanged()
{
    // A new row, a changed row or a new name: anything may have moved or been renamed.
    names_.clear();
    // Lowering the flags is enough: order() and searchable() refill their lists on the next call.
    // names_ has to be emptied as well, because searchable() takes its names from there.
    orderCurrent_ = false;
    searchableCurrent_ = false;
}

const QList<HistoryRows::Searchable>& HistoryRows::searchable() const
{
    if (!searchableCurrent_) {
        const QList<CallRecord>& rows = calls();
        searchable_.resize(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const CallRecord& row = rows.at(i);
            // Folds the name the row shows, fallbacks included, so the search finds what the user
            // reads.
            searchable_[i].name = HistoryTexts::rowName(row, contactName(row.number)).toCaseFolded();
            // A missing memo becomes an empty text, which no non-empty search matches.
            searchable_[i].memo = row.memo ? row.memo->toCaseFolded() : QString();
        }
        searchableCurrent_ = true;
    }
    return searchable_;
}

// Has to run before accepts() whenever the search, the filter or the history has changed, since
// accepts() reads both members set here.
void HistoryRows::prepare() const
{
    foldedSearch_ = search().toCaseFolded();
    openCallbacks_.clear();
    // Ids are gathered only for the filter that needs them; the set makes the test in accepts()
    // one lookup per row.
    if (filter_ == u"callbacks") {
        for (const CallRecord& r : store_.history()->openCallbacks())
            openCallbacks_.insert(r.id);
    }
}

// Returns history row numbers in the order to show them. With days 10, 12, 12 for rows 0, 1, 2,
// the second row is later than the first, so sorted turns false and the result is 1, 2, 0.
QList<int> HistoryRows::order() const
{
    if (orderCurrent_)
        return order_;
    const QList<CallRecord>& rows = calls();
    // The day of each row as a Julian day; one without a calendar day goes last.
    QList<qint64> days(rows.size());
    bool sorted = true;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QDate day = calendar_.dayOf(rows.at(i).startedAt);
        // The smallest qint64 lies below every Julian day, so the descending sort puts such rows
        // at the end.
        days[i] = day.isValid() ? day.toJulianDay() : std::numeric_limits<qint64>::min();
        // Equal neighbours are fine; only a day later than the one before it calls for a sort.
        if (i > 0 && days[i] > days[i - 1])
            sorted = false;
    }
    order_.resize(rows.size());
    std::iota(order_.begin(), order_.end(), 0);
    // Newest day first; rows of one day keep the history's order.
    if (!sorted)
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return days[a] > days[b]; });
    orderCurrent_ = true;
    return order_;
}

bool HistoryRows::accepts(int sourceRow) const
{
    if (filter_ == u"box")
        return false;
    const CallRecord& row = calls().at(sourceRow);
    if (filter_ == u"missed" && row.direction != CallDirection::missed)
        return false;
    if (filter_ == u"callbacks" && !openCallbacks_.contains(row.id))
        return false;
    const QString& text = search();
    // Leaves before searchable() is called, so without a search the folded texts are not built
    // here.
    if (text.isEmpty())
        return true;
    // Compares the number with the text as typed: "030" keeps "030 1234", while "0301" does not
    // match it.
    if (row.number.contains(text))
        return true;
    // Ignoring case: both sides folded, as a case-insensitive comparison does.
    const Searchable& folded = searchable().at(sourceRow);
    return folded.memo.contains(foldedSearch_) || folded.name.contains(foldedSearch_);
}

} // namespace rz
