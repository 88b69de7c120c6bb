/*
 * Implements the look-ups shared by the list models on top of the subclass's rowCount(), data()
 * and idAt().
 */
#include "router/BoxListModel.h"

namespace rz {

BoxListModel::BoxListModel(QHash<int, QByteArray> roles, QObject* parent)
    : QAbstractListModel(parent)
    , roles_(std::move(roles))
{
}

QVariantMap BoxListModel::get(int row) const
{
    // A row out of range gives an empty map.
    QVariantMap map;
    if (row < 0 || row >= rowCount())
        return map;
    const QModelIndex at = index(row);
    for (auto it = roles_.cbegin(); it != roles_.cend(); ++it)
        map.insert(QString::fromUtf8(it.value()), data(at, it.key()));
    return map;
}

int BoxListModel::indexOfId(const QString& id) const
{
    // Linear search; with duplicate ids the first row wins.
    for (int row = 0; row < rowCount(); ++row) {
        if (idAt(row) == id)
            return row;
    }
    return -1;
}

} // namespace rz
