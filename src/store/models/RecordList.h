#pragma once

#include "store/files/JsonFields.h"
#include "store/models/RecordListModel.h"

#include <QList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

namespace rz {

// A list of records (each with a QUuid id) that is at once the storage of a store domain and
// the list model QML binds to. The domain changes it only through the operations below, so
// every change reaches the views as what it is: one inserted, replaced or removed row keeps
// the views' place, and a whole new list is compared with the old one (one row more or less,
// the same ids with new values, or else a reset).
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
    const T& at(qsizetype row) const { return rows_.at(row); }
    qsizetype size() const { return rows_.size(); }

    // The position of the record with this id, or -1.
    qsizetype indexOf(const QUuid& id) const
    {
        for (qsizetype i = 0; i < rows_.size(); ++i) {
            if (rows_.at(i).id == id)
                return i;
        }
        return -1;
    }

    void insert(qsizetype at, const T& row)
    {
        beginInsertRows({}, int(at), int(at));
        rows_.insert(at, row);
        endInsertRows();
        emit countChanged();
    }

    void append(const T& row) { insert(rows_.size(), row); }

    // Whether the row changed.
    bool replace(qsizetype at, const T& row)
    {
        if (rows_.at(at) == row)
            return false;
        rows_[at] = row;
        emit dataChanged(index(int(at)), index(int(at)));
        return true;
    }

    void removeAt(qsizetype at)
    {
        beginRemoveRows({}, int(at), int(at));
        rows_.removeAt(at);
        endRemoveRows();
        emit countChanged();
    }

    // Removes every row with this id (a damaged file may hold one twice) and says how many.
    // The id is taken by value: a caller may pass the id of a row of this very list, which
    // the removal moves or destroys.
    qsizetype removeAll(QUuid id)
    {
        qsizetype removed = 0;
        for (qsizetype at = indexOf(id); at >= 0; at = indexOf(id)) {
            removeAt(at);
            ++removed;
        }
        return removed;
    }

    // Changes rows in place: `change` looks at each row and returns its new value, or
    // nothing to leave it. The changed span is reported once.
    template <typename Change>
    bool updateEach(Change change)
    {
        qsizetype first = -1;
        qsizetype last = -1;
        for (qsizetype i = 0; i < rows_.size(); ++i) {
            std::optional<T> changed = change(rows_.at(i));
            if (!changed || *changed == rows_.at(i))
                continue;
            rows_[i] = std::move(*changed);
            if (first < 0)
                first = i;
            last = i;
        }
        if (first >= 0)
            emit dataChanged(index(int(first)), index(int(last)));
        return first >= 0;
    }

    void assign(const QList<T>& rows)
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

    QString idAt(int row) const override { return JsonFields::uuidText(rows_.at(row).id); }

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

    // Index of the first row that differs; equal rows before it are left untouched.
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
