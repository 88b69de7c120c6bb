#pragma once

#include "router/BoxListModel.h"

#include <QList>
#include <QVariant>

#include <functional>
#include <utility>

namespace rz {

// One of the router's lists (calls, messages) as a list model. A new list with the same ids
// in the same order changes the rows in place, so a view keeps its place and a playing
// message its row; any other list resets the model.
template <typename T>
class BoxList final : public BoxListModel {
public:
    using Role = std::function<QVariant(const T&)>;
    using Id = std::function<QString(const T&)>;

    BoxList(Id id, const QList<std::pair<QByteArray, Role>>& roles, QObject* parent = nullptr)
        : BoxListModel(roleTable(roles), parent)
        , id_(std::move(id))
    {
        for (const auto& role : roles)
            getters_.append(role.second);
    }

    const QList<T>& rows() const { return rows_; }

    void setRows(const QList<T>& rows)
    {
        const qsizetype oldSize = rows_.size();
        if (oldSize == rows.size() && sameIds(rows)) {
            const bool changed = rows_ != rows;
            rows_ = rows;
            if (changed)
                refreshAll();
            return;
        }
        beginResetModel();
        rows_ = rows;
        endResetModel();
        if (oldSize != rows_.size())
            emit countChanged();
    }

    // Values derived from outside the rows (the loading marks) may have changed.
    void refreshAll()
    {
        if (!rows_.isEmpty())
            emit dataChanged(index(0), index(int(rows_.size()) - 1));
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int column = role - Qt::UserRole - 1;
        if (!index.isValid() || index.row() >= rows_.size() || column < 0 || column >= getters_.size())
            return {};
        return getters_.at(column)(rows_.at(index.row()));
    }

    QString idAt(int row) const override
    {
        return row >= 0 && row < rows_.size() ? id_(rows_.at(row)) : QString();
    }

private:
    static QHash<int, QByteArray> roleTable(const QList<std::pair<QByteArray, Role>>& roles)
    {
        QHash<int, QByteArray> table;
        for (int i = 0; i < roles.size(); ++i)
            table.insert(Qt::UserRole + 1 + i, roles.at(i).first);
        return table;
    }

    bool sameIds(const QList<T>& rows) const
    {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (id_(rows.at(i)) != id_(rows_.at(i)))
                return false;
        }
        return true;
    }

    Id id_;
    QList<T> rows_;
    QList<Role> getters_;
};

} // namespace rz
