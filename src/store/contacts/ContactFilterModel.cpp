#include "store/contacts/ContactFilterModel.h"

#include "store/contacts/NumberMatcher.h"
#include "store/records/SearchFold.h"

#include <algorithm>
#include <numeric>

namespace rz {

ContactFilterModel::ContactFilterModel(RecordList<Contact>* contacts, QObject* parent)
    : RecordFilterModel(contacts, parent)
    , contacts_(contacts)
    // German order for every user: the names are German, and tests and screenshots must not
    // depend on the machine's locale.
    , collator_(QLocale(QLocale::German, QLocale::Germany))
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

void ContactFilterModel::sourceRowsChanged()
{
    indexed_ = false;
    keptValid_ = false;
}

void ContactFilterModel::indexRows() const
{
    if (indexed_)
        return;
    const QList<Contact>& contacts = contacts_->rows();
    rows_.clear();
    rows_.reserve(contacts.size());
    std::unordered_map<QString, QCollatorSortKey> keys;
    keys.reserve(contacts.size());
    std::vector<const QCollatorSortKey*> keyOfRow;
    keyOfRow.reserve(contacts.size());
    for (const Contact& contact : contacts) {
        QString name = contact.displayName();
        rows_.append({SearchFold::folded(name), NumberMatcher::normalized(contact.phone)});
        auto found = keys.find(name);
        if (found == keys.end()) {
            auto old = sortKeys_.find(name);
            found = keys.emplace(name, old != sortKeys_.end() ? old->second : collator_.sortKey(name)).first;
        }
        keyOfRow.push_back(&found->second);
    }
    sorted_.resize(contacts.size());
    std::iota(sorted_.begin(), sorted_.end(), 0);
    std::stable_sort(sorted_.begin(), sorted_.end(), [&](int a, int b) { return keyOfRow[a]->compare(*keyOfRow[b]) < 0; });
    sortKeys_ = std::move(keys);
    indexed_ = true;
}

void ContactFilterModel::prepare() const
{
    indexRows();
    foldedSearch_ = SearchFold::folded(search());
    numberSearch_ = NumberMatcher::normalized(search());
    // A row the new search keeps was kept by the last one when each of the three tests can
    // only have become stricter: the name and the typed number hold the last texts, and the
    // normalised rule was already on with a part of the new normalised search.
    const bool narrows = keptValid_ && search().contains(keptSearch_) && foldedSearch_.contains(keptFolded_)
        && (numberSearch_.size() < 3 || (keptNumber_.size() >= 3 && numberSearch_.contains(keptNumber_)));
    candidates_ = narrows ? std::move(kept_) : sorted_;
    kept_.clear();
    keptValid_ = true;
    keptSearch_ = search();
    keptFolded_ = foldedSearch_;
    keptNumber_ = numberSearch_;
}

QList<int> ContactFilterModel::order() const
{
    return candidates_;
}

bool ContactFilterModel::accepts(int sourceRow) const
{
    const Row& row = rows_.at(sourceRow);
    const bool kept = search().isEmpty() || row.foldedName.contains(foldedSearch_) || contacts_->at(sourceRow).phone.contains(search())
        || (numberSearch_.size() >= 3 && row.number.contains(numberSearch_));
    if (kept)
        kept_.append(sourceRow);
    return kept;
}

} // namespace rz
