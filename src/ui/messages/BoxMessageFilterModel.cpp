/*
 * Filters the router's voice messages by a search text and reports changes that may affect the row
 * count. Each source row is matched against the message at the same position in
 * fritz_->messages(), so that list and messagesModel() must keep the same order.
 */
#include "ui/messages/BoxMessageFilterModel.h"

#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"

namespace rz {

BoxMessageFilterModel::BoxMessageFilterModel(FritzBoxSync* fritz, PhoneStore* store, QObject* parent)
    : QSortFilterProxyModel(parent)
    , fritz_(fritz)
    , store_(store)
{
    // Both pointers are already set here, which matters because filterAcceptsRow() uses them once
    // the proxy filters its source.
    setSourceModel(fritz_->messagesModel());
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &BoxMessageFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &BoxMessageFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &BoxMessageFilterModel::countChanged);
}

void BoxMessageFilterModel::setSearch(const QString& search)
{
    if (search == search_)
        return;
    search_ = search;
    invalidateRowsFilter();
    // Sent for each new search text, even if the same number of rows remains.
    emit countChanged();
}

QString BoxMessageFilterModel::idAt(int row) const
{
    // A row out of range gives an invalid index, which maps to an invalid source index and so to
    // an empty id.
    QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? fritz_->messages().at(source.row()).id() : QString();
}

bool BoxMessageFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    const QList<BoxMessage>& messages = fritz_->messages();
    // Refuses a row the message list does not have, which at() could not handle.
    if (sourceRow < 0 || sourceRow >= messages.size())
        return false;
    return MessageSearch::matches(messages.at(sourceRow), search_, [this](const QString& number) -> std::optional<QString> {
        // Without a store, or for an unknown number, the matcher simply gets no contact name.
        if (!store_)
            return std::nullopt;
        std::optional<Contact> found = store_->contact(number);
        return found ? std::optional<QString>(found->displayName()) : std::nullopt;
    });
}

} // namespace rz
