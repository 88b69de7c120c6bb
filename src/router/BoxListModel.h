#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariantMap>

namespace rz {

// The part of the router's list models that QML sees: the rows with their roles, the row
// count as a property, a row as a map, and a row found by its id.
class BoxListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit BoxListModel(QHash<int, QByteArray> roles, QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override { return roles_; }
    int count() const { return rowCount(); }
    Q_INVOKABLE QVariantMap get(int row) const;
    // The row whose id is exactly this one, or -1.
    Q_INVOKABLE int indexOfId(const QString& id) const;
    virtual QString idAt(int row) const = 0;

signals:
    void countChanged();

private:
    QHash<int, QByteArray> roles_;
};

} // namespace rz
