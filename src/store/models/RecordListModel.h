#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVariantMap>

namespace rz {

// The part of a record list model that QML sees: the rows with their roles, the row count
// as a property, and a row as a map for code that needs one record.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RecordListModel(QHash<int, QByteArray> roles, QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override { return roles_; }
    int count() const { return rowCount(); }
    Q_INVOKABLE QVariantMap get(int row) const;
    // The row whose id equals the given id (any letter case), or -1.
    Q_INVOKABLE int indexOfId(const QString& id) const;
    // The ids of all rows in their order.
    Q_INVOKABLE QStringList ids() const;
    // The id of a row in its canonical text form.
    virtual QString idAt(int row) const = 0;
    // Values derived from other data (a name found by number, the block test) may have
    // changed: every row is announced as changed.
    void refreshDerived();
    // The number of a role by its name, or -1.
    int role(const QByteArray& name) const { return roles_.key(name, -1); }

signals:
    void countChanged();

private:
    QHash<int, QByteArray> roles_;
};

} // namespace rz
