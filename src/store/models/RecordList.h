#pragma once

#include "store/files/JsonFields.h"
#include "store/models/RecordListModel.h"

#include <QList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace rz {

// A list of records (each with a QUuid id) that is at once the storage of a store domain and
// the list model QML binds to. The domain changes it only through the operations below, so
// every change reaches the views as what it is: one inserted, replaced or removed row keeps
// the views' place, and a whole new list is compared with the old one (one row more or less,
// the same ids with new values, or else a reset).
//
// The file writer takes its copy of the rows with snapshot() from its own thread, when it
// starts the write: the rows are changed only under a lock that the snapshot takes too.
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

    // --- The changes the store's journal keeps, from the moment the list was loaded: each
    // in a form that can be applied twice (a row put at its place, a row removed by id,
    // every row at once).
    struct Change {
        enum class Kind { put, remove, all };
        Kind kind = Kind::put;
        qsizetype at = 0; // put: the row's place
        QList<T> rows;    // put: the row; all: every row
        QUuid id;         // remove
    };
    void recordChanges()
    {
        recording_ = true;
        changes_.clear();
    }
    QList<Change> takeChanges() { return std::exchange(changes_, {}); }

    // A copy of the rows of its own, from any thread. It is made whole under the lock: a
    // change that comes meanwhile waits for the rest of this copy instead of making a copy
    // of its own from the start (the rows are shared until this one is done).
    QList<T> snapshot() const
    {
        std::lock_guard lock(rowsLock_);
        QList<T> copy = rows_;
        copy.detach();
        return copy;
    }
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
        notePut(at, row);
        beginInsertRows({}, int(at), int(at));
        {
            std::lock_guard lock(rowsLock_);
            rows_.insert(at, row);
        }
        endInsertRows();
        emit countChanged();
    }

    void append(const T& row) { insert(rows_.size(), row); }

    // Whether the row changed.
    bool replace(qsizetype at, const T& row)
    {
        if (rows_.at(at) == row)
            return false;
        notePut(at, row);
        {
            std::lock_guard lock(rowsLock_);
            rows_[at] = row;
        }
        emit dataChanged(index(int(at)), index(int(at)));
        return true;
    }

    void removeAt(qsizetype at)
    {
        noteRemove(rows_.at(at).id);
        beginRemoveRows({}, int(at), int(at));
        {
            std::lock_guard lock(rowsLock_);
            rows_.removeAt(at);
        }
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
        Span span;
        for (qsizetype i = 0; i < rows_.size(); ++i)
            update(i, change, span);
        return span.report(*this);
    }

    // The same for the rows at these places only (in any order), when the caller knows
    // which rows can change.
    template <typename Change>
    bool updateAt(const QList<qsizetype>& places, Change change)
    {
        Span span;
        for (qsizetype i : places)
            update(i, change, span);
        return span.report(*this);
    }

    void assign(const QList<T>& rows)
    {
        qsizetype oldSize = rows_.size();
        qsizetype newSize = rows.size();
        if (oldSize == newSize && sameIds(rows, 0, 0, newSize)) {
            bool changed = false;
            for (qsizetype i = 0; i < newSize; ++i) {
                if (!(rows.at(i) == rows_.at(i))) {
                    changed = true;
                    notePut(i, rows.at(i));
                }
            }
            setRows(rows);
            if (changed)
                refreshDerived();
            return;
        }
        if (newSize == oldSize + 1) {
            qsizetype at = firstDifference(rows);
            if (sameRecords(rows, at + 1, at, oldSize - at)) {
                notePut(at, rows.at(at));
                beginInsertRows({}, int(at), int(at));
                setRows(rows);
                endInsertRows();
                emit countChanged();
                return;
            }
        }
        if (newSize + 1 == oldSize) {
            qsizetype at = firstDifference(rows);
            if (sameRecords(rows, at, at + 1, newSize - at)) {
                noteRemove(rows_.at(at).id);
                beginRemoveRows({}, int(at), int(at));
                setRows(rows);
                endRemoveRows();
                emit countChanged();
                return;
            }
        }
        if (recording_)
            changes_.append({Change::Kind::all, 0, rows, {}});
        beginResetModel();
        setRows(rows);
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

    // The rows a change touched, told to the views as one span.
    struct Span {
        qsizetype first = -1;
        qsizetype last = -1;
        bool report(RecordList& list) const
        {
            if (first >= 0)
                emit list.dataChanged(list.index(int(first)), list.index(int(last)));
            return first >= 0;
        }
    };

    template <typename Change>
    void update(qsizetype i, Change& change, Span& span)
    {
        std::optional<T> changed = change(rows_.at(i));
        if (!changed || *changed == rows_.at(i))
            return;
        notePut(i, *changed);
        {
            std::lock_guard lock(rowsLock_);
            rows_[i] = std::move(*changed);
        }
        span.first = span.first < 0 ? i : std::min(span.first, i);
        span.last = std::max(span.last, i);
    }

    void notePut(qsizetype at, const T& row)
    {
        if (recording_)
            changes_.append({Change::Kind::put, at, {row}, {}});
    }

    void noteRemove(const QUuid& id)
    {
        if (recording_)
            changes_.append({Change::Kind::remove, 0, {}, id});
    }

    void setRows(const QList<T>& rows)
    {
        std::lock_guard lock(rowsLock_);
        rows_ = rows;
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
    // Held while rows_ changes and while the writer's snapshot shares it.
    mutable std::mutex rowsLock_;
    QList<Role> getters_;
    bool recording_ = false;
    QList<Change> changes_;
};

} // namespace rz
