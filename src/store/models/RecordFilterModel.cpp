/*
 * Maps the rows a page shows to rows of a source list, as a list of source row numbers, and passes
 * reads through that map. Nothing is computed until rows() is first called; after that, a change
 * of source or search runs update(), which computes a new map and compares it with the old one.
 * The comparison works only because the old map is first renumbered to match the changed source. A
 * subclass steers the result through prepare(), order() and accepts().
 */
#include "store/models/RecordFilterModel.h"

#include <numeric>

namespace rz {

// The source's role numbers are taken over unchanged, so data() can hand a role straight on. The
// source is neither owned nor replaced, and must outlive this model. Only single-row insertions
// and removals pass on their place; -1 means no renumbering.
RecordFilterModel::RecordFilterModel(RecordListModel* source, QObject* parent)
    : RecordListModel(source->roleNames(), parent)
    , source_(source)
{
    connect(source_, &QAbstractItemModel::modelReset, this, [this] { sourceChanged(-1, -1); });
    connect(source_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { sourceChanged(first == last ? first : -1, -1); });
    connect(source_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { sourceChanged(-1, first == last ? first : -1); });
    connect(source_, &QAbstractItemModel::dataChanged, this, [this] { sourceChanged(-1, -1); });
}

void RecordFilterModel::setSearch(const QString& text)
{
    if (text == search_)
        return;
    // Stored before refilter(), because prepare() and accepts() may read search() while the rows
    // are computed.
    search_ = text;
    emit searchChanged();
    refilter();
}

QList<int> RecordFilterModel::order() const
{
    QList<int> all(source_->rowCount());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

QList<int> RecordFilterModel::computeRows() const
{
    prepare();
    QList<int> shown;
    for (int row : order()) {
        if (accepts(row))
            shown.append(row);
    }
    return shown;
}

const QList<int>& RecordFilterModel::rows() const
{
    // current_ stays true after the first computation; from then on update() keeps rows_ up to
    // date.
    if (!current_) {
        rows_ = computeRows();
        current_ = true;
    }
    return rows_;
}

int RecordFilterModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows().size());
}

QVariant RecordFilterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows().size())
        return {};
    return source_->data(source_->index(rows().at(index.row())), role);
}

QString RecordFilterModel::idAt(int row) const
{
    // Unlike sourceRow(), this has no range check: the row must be one that is shown.
    return source_->idAt(rows().at(row));
}

int RecordFilterModel::sourceRow(int row) const
{
    return row >= 0 && row < rows().size() ? rows().at(row) : -1;
}

void RecordFilterModel::refilter()
{
    update(-1, -1);
}

void RecordFilterModel::sourceChanged(int insertedAt, int removedAt)
{
    // Comes first, so that update() doesn't compute the rows from what a subclass kept about the
    // old source.
    sourceRowsChanged();
    update(insertedAt, removedAt);
}

// The shown rows before and after, in source numbering after the change (a removed source
// row is -1): equal lists are new values; one row more or one fewer is an insertion or a
// removal; anything else starts afresh.
void RecordFilterModel::update(int insertedAt, int removedAt)
{
    if (!current_) {
        // Nobody has looked since the last change; views that look later ask afresh.
        beginResetModel();
        endResetModel();
        emit countChanged();
        return;
    }
    QList<int> before = rows_;
    for (int& row : before) {
        // With [0, 2, 5] shown, an insertion at source row 2 gives [0, 3, 6], and a removal of row
        // 2 gives [0, -1, 4]. The -1 matches no source row, so it shows up as a difference.
        if (insertedAt >= 0 && row >= insertedAt)
            ++row;
        else if (removedAt >= 0 && row == removedAt)
            row = -1;
        else if (removedAt >= 0 && row > removedAt)
            --row;
    }
    QList<int> after = computeRows();
    qsizetype common = 0;
    while (common < before.size() && common < after.size() && before.at(common) == after.at(common))
        ++common;
    auto sameTail = [&](qsizetype beforeFrom, qsizetype afterFrom) {
        return before.size() - beforeFrom == after.size() - afterFrom
            && std::equal(before.begin() + beforeFrom, before.end(), after.begin() + afterFrom);
    };
    if (common == before.size() && common == after.size()) {
        rows_ = after;
        if (!rows_.isEmpty())
            emit dataChanged(index(0), index(int(rows_.size()) - 1));
        return;
    }
    // If [0, 3, 6] becomes [0, 2, 3, 6], common is 1 and the tails [3, 6] agree, so one row was
    // inserted at 1.
    if (after.size() == before.size() + 1 && sameTail(common, common + 1)) {
        // rows_ must keep the old rows until this call, since views may still read them while the
        // insertion is announced.
        beginInsertRows({}, int(common), int(common));
        rows_ = after;
        endInsertRows();
        emit countChanged();
        return;
    }
    if (after.size() + 1 == before.size() && sameTail(common + 1, common)) {
        beginRemoveRows({}, int(common), int(common));
        rows_ = after;
        endRemoveRows();
        emit countChanged();
        return;
    }
    qsizetype oldSize = rows_.size();
    beginResetModel();
    rows_ = after;
    endResetModel();
    if (oldSize != rows_.size())
        emit countChanged();
}

} // namespace rz
