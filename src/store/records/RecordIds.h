#pragma once

#include <QList>
#include <QUuid>

#include <algorithm>
#include <iterator>

namespace rz {

// Records in the store's lists are told apart by their id.

// The position of the record with this id, or -1.
template <typename T>
qsizetype indexOfId(const QList<T>& list, const QUuid& id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id)
            return i;
    }
    return -1;
}

// The list without the record with this id.
template <typename T>
QList<T> withoutId(const QList<T>& list, const QUuid& id)
{
    QList<T> result;
    std::copy_if(list.begin(), list.end(), std::back_inserter(result), [&](const T& item) { return item.id != id; });
    return result;
}

} // namespace rz
