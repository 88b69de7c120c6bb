#include "store/contacts/NumberIndex.h"

#include "store/contacts/NumberMatcher.h"

namespace rz {

void NumberIndex::rebuild(const QList<Contact>& rows)
{
    keys_.clear();
    first_.clear();
    keys_.reserve(rows.size());
    first_.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        keys_.append(NumberMatcher::normalized(rows.at(i).phone));
        if (!first_.contains(keys_.last()))
            first_.insert(keys_.last(), i);
    }
}

void NumberIndex::append(const Contact& row)
{
    keys_.append(NumberMatcher::normalized(row.phone));
    if (!first_.contains(keys_.last()))
        first_.insert(keys_.last(), keys_.size() - 1);
}

void NumberIndex::removeAt(qsizetype row)
{
    const QString key = keys_.takeAt(row);
    // The rows behind the removed one move up by one place; the key of the removed row now
    // starts at its next row, if another has it. No key is normalised or hashed again.
    for (auto it = first_.begin(); it != first_.end(); ++it) {
        if (it.value() > row)
            --it.value();
    }
    auto own = first_.find(key);
    if (own == first_.end() || own.value() != row)
        return;
    qsizetype next = keys_.indexOf(key, row);
    if (next >= 0)
        own.value() = next;
    else
        first_.erase(own);
}

} // namespace rz
