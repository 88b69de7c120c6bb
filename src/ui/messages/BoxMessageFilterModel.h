#pragma once

#include "ui/messages/MessageSearch.h"

#include <QSortFilterProxyModel>
#include <QtQml/qqml.h>

namespace rz {

class FritzBoxSync;
class PhoneStore;

// The router's messages the page shows: FritzBox.messages filtered by the search as
// MessageSearch says (a contact's name through the store), in the router's order. Rows keep
// the router list's roles.
class BoxMessageFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    BoxMessageFilterModel(FritzBoxSync* fritz, PhoneStore* store, QObject* parent = nullptr);

    void setSearch(const QString& search);
    int count() const { return rowCount(); }
    // The router message of a row of this model.
    Q_INVOKABLE QString idAt(int row) const;

signals:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    FritzBoxSync* fritz_;
    PhoneStore* store_;
    QString search_;
};

} // namespace rz
