#pragma once

#include "store/models/RecordListModel.h"

#include <QList>
#include <QVariant>

#include <functional>
#include <utility>

namespace rz {

// A list of records (each with a QUuid id) published as a list model. The model keeps its
// own copy of the list (shared, so copying is cheap) and is told the new list after every
// assignment: one inserted or removed row is reported as such, so views keep their place;
// a list with the same ids in the same order is reported as changed data; anything else
// as a reset.
template <typename T>
class RecordList final : public RecordListModel {
public:
    using Role = std::function<QVariant(const T&)>;

    RecordList(const QList<std::pair<QByteArray, Role>>& roles, QObject* parent = nullptr)
        : RecordListModel(roleTable(roles), parent)
    {
        for (const auto& role : roles)
            getters_.append(role.second);
    }

    const QList<T>& rows() const { return rows_; }

    void setRows(const QList<T>& rows)
    {
        qsizetype oldSize = rows_.size();
        qsizetype newSize = rows.size();
        if (oldSize == newSize && sameIds(rows, 0, 0, newSize)) {
            bool changed = rows_ != rows;
            rows_ = rows;
            if (changed)
                refreshDerived();
            return;
        }
        if (newSize == oldSize + 1) {
            qsizetype at = firstDifference(rows);
            if (sameRecords(rows, at + 1, at, oldSize - at)) {
                beginInsertRows({}, int(at), int(at));
                rows_ = rows;
                endInsertRows();
                emit countChanged();
                return;
            }
        }
        if (newSize + 1 == oldSize) {
            qsizetype at = firstDifference(rows);
            if (sameRecords(rows, at, at + 1, newSize - at)) {
                beginRemoveRows({}, int(at), int(at));
                rows_ = rows;
                endRemoveRows();
                emit countChanged();
                return;
            }
        }
        beginResetModel();
        rows_ = rows;
        endResetModel();
        if (oldSize != newSize)
            emit countChanged();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        int column = role - Qt::UserRole - 1;
        if (!index.isValid() || index.row() >= rows_.size() || column < 0 || column >= getters_.size())
            return {};
        return getters_.at(column)(rows_.at(index.row()));
    }

private:
    static QHash<int, QByteArray> roleTable(const QList<std::pair<QByteArray, Role>>& roles)
    {
        QHash<int, QByteArray> table;
        for (int i = 0; i < roles.size(); ++i)
            table.insert(Qt::UserRole + 1 + i, roles.at(i).first);
        return table;
    }

    bool sameIds(const QList<T>& rows, qsizetype newStart, qsizetype oldStart, qsizetype length) const
    {
        for (qsizetype i = 0; i < length; ++i) {
            if (rows.at(newStart + i).id != rows_.at(oldStart + i).id)
                return false;
        }
        return true;
    }

    bool sameRecords(const QList<T>& rows, qsizetype newStart, qsizetype oldStart, qsizetype length) const
    {
        for (qsizetype i = 0; i < length; ++i) {
            if (!(rows.at(newStart + i) == rows_.at(oldStart + i)))
                return false;
        }
        return true;
    }

    // Index of the first row whose id differs; equal rows before it are left untouched.
    qsizetype firstDifference(const QList<T>& rows) const
    {
        qsizetype limit = std::min(rows.size(), rows_.size());
        qsizetype i = 0;
        while (i < limit && rows.at(i) == rows_.at(i))
            ++i;
        return i;
    }

    QList<T> rows_;
    QList<Role> getters_;
};

} // namespace rz
