#pragma once

#include "store/contacts/Contact.h"

#include <QHash>
#include <QList>
#include <QString>

namespace rz {

// The normalised numbers of one list of contacts, worked out once per change of the list:
// the key of every row in list order, and the first row of each key. Lookups, the merged
// list and the block test then compare keys instead of normalising every row again.
class NumberIndex {
public:
    void rebuild(const QList<Contact>& rows);
    // The list gained this row at its end.
    void append(const Contact& row);
    // The list lost the row at this place.
    void removeAt(qsizetype row);

    // The first row with this normalised number, or -1.
    qsizetype find(const QString& key) const { return first_.value(key, -1); }
    bool contains(const QString& key) const { return first_.contains(key); }
    const QString& keyAt(qsizetype row) const { return keys_.at(row); }

private:
    QList<QString> keys_;
    QHash<QString, qsizetype> first_;
};

} // namespace rz
