/*
 * Builds row maps, id lists and id lookups from the rowCount(), data() and idAt() of the subclass,
 * so a filtered model answers in its own row numbers.
 */
#include "store/models/RecordListModel.h"

namespace rz {

RecordListModel::RecordListModel(QHash<int, QByteArray> roles, QObject* parent)
    : QAbstractListModel(parent)
    , roles_(std::move(roles))
{
}

QVariantMap RecordListModel::get(int row) const
{
    QVariantMap map;
    if (row < 0 || row >= rowCount())
        return map;
    QModelIndex at = index(row);
    for (auto it = roles_.cbegin(); it != roles_.cend(); ++it)
        map.insert(QString::fromUtf8(it.value()), data(at, it.key()));
    return map;
}

int RecordListModel::indexOfId(const QString& id) const
{
    for (int row = 0; row < rowCount(); ++row) {
        // If an id occurs twice, the first row wins.
        if (idAt(row).compare(id, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

QStringList RecordListModel::ids() const
{
    QStringList result;
    result.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        result.append(idAt(row));
    return result;
}

void RecordListModel::refreshDerived()
{
    // An empty list has no valid index to announce. No roles are named in the signal, which tells
    // views that all may have changed.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

} // namespace rz
