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
    keys_.removeAt(row);
    first_.clear();
    for (qsizetype i = 0; i < keys_.size(); ++i) {
        if (!first_.contains(keys_.at(i)))
            first_.insert(keys_.at(i), i);
    }
}

} // namespace rz
