/*
 * Decides which history rows the list shows for the chosen filter and search text. prepare()
 * resets the id set and the name cache that accepts() reads, so it has to run before each pass
 * over the rows.
 */
#include "store/history/HistoryFilterModel.h"

#include "store/history/CallHistory.h"

namespace rz {

HistoryFilterModel::HistoryFilterModel(const CallHistory& history, RecordList<CallRecord>* calls, QObject* parent)
    : RecordFilterModel(calls, parent)
    , history_(history)
    , calls_(calls)
{
}

void HistoryFilterModel::setFilter(const QString& filter)
{
    if (filter == filter_ || (filter != u"all" && filter != u"missed" && filter != u"callbacks"))
        return;
    filter_ = filter;
    emit filterChanged();
    refilter();
}

void HistoryFilterModel::prepare() const
{
    openCallbacks_.clear();
    names_.clear();
    if (filter_ == u"callbacks") {
        for (const CallRecord& r : history_.openCallbacks())
            openCallbacks_.insert(r.id);
    }
}

bool HistoryFilterModel::accepts(int sourceRow) const
{
    const CallRecord& row = calls_->at(sourceRow);
    if (filter_ == u"missed" && row.direction != CallDirection::missed)
        return false;
    // Compared by id, so a second open row of the same number stays out.
    if (filter_ == u"callbacks" && !openCallbacks_.contains(row.id))
        return false;
    const QString& search = this->search();
    if (search.isEmpty())
        return true;
    // The number and memo are tested first, so a contact lookup happens only when both fail, and
    // then once per distinct number.
    if (row.number.contains(search))
        return true;
    if (row.memo && row.memo->contains(search, Qt::CaseInsensitive))
        return true;
    auto found = names_.constFind(row.number);
    if (found == names_.constEnd())
        found = names_.insert(row.number, history_.contactName(row.number));
    // The name of the contact found now, else the name known then, else the number.
    const std::optional<QString>& name = found->has_value() ? *found : row.contactName;
    return name.value_or(row.number).contains(search, Qt::CaseInsensitive);
}

} // namespace rz
