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

} // namespace rz
