#pragma once

#include "store/contacts/Contact.h"
#include "store/models/RecordFilterModel.h"
#include "store/models/RecordList.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QList>
#include <QString>

#include <unordered_map>

namespace rz {

// The contacts page's list: every contact the system knows, kept when its display name
// contains the search (ignoring case, SearchFold), its number contains it as typed, or its
// normalised number contains the normalised search of at least three digits; sorted by
// display name in German order, ignoring case, with equal names in list order (own before
// system before router rows). An empty search keeps every row; blanks are search text.
class ContactFilterModel : public RecordFilterModel {
    Q_OBJECT
public:
    ContactFilterModel(RecordList<Contact>* contacts, QObject* parent = nullptr);

protected:
    void prepare() const override;
    bool accepts(int sourceRow) const override;
    QList<int> order() const override;
    void sourceRowsChanged() override;

private:
    // What the search compares with, worked out once per change of the list.
    struct Row {
        QString foldedName;
        QString number;  // normalised
    };
    void indexRows() const;

    RecordList<Contact>* contacts_;
    QCollator collator_;
    mutable bool indexed_ = false;
    mutable QList<Row> rows_;
    mutable QList<int> sorted_;
    // Sort keys by display name, kept across changes of the list: most names stay.
    mutable std::unordered_map<QString, QCollatorSortKey> sortKeys_;
    mutable QString foldedSearch_;
    mutable QString numberSearch_;
    // The rows the last search kept, in order, with what it compared: a search that only
    // narrows that one (typing on) looks at those rows alone.
    mutable QList<int> kept_;
    mutable QList<int> candidates_;
    mutable bool keptValid_ = false;
    mutable QString keptSearch_;
    mutable QString keptFolded_;
    mutable QString keptNumber_;
};

} // namespace rz
