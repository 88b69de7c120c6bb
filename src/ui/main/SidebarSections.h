#pragma once

#include "store/PhoneStore.h"
#include "store/records/PhoneSection.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {


// The rows of the main window's sidebar: the seven sections in their order, in the groups
// "Telefon" and "App", each with its title, symbol and count badge. The badges follow the
// store: the call history's unseen missed calls, and the new voice messages recorded here
// plus the new messages on the router's answering machines.
//   SidebarSections {}   roles section, title, symbol, group, badge (of the shared store)
class SidebarSections : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT

public:
    enum Role { SectionRole = Qt::UserRole + 1, TitleRole, SymbolRole, GroupRole, BadgeRole };

    // Follows the shared store (SharedObjects), unless a test hands another.
    explicit SidebarSections(QObject* parent = nullptr);

    PhoneStore* store() const { return store_; }
    void setStore(PhoneStore* store);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The count a section's row shows; 0 shows none (the settings never have one).
    static int badge(PhoneSection section, const PhoneStore& store);
    static QString title(PhoneSection section);
    static QString sectionSymbol(PhoneSection section);
    static QString group(PhoneSection section);

    // The title of a section by its raw value; "" for no section.
    Q_INVOKABLE QString titleOf(const QString& section) const;
    // The row of a section by its raw value, -1 for none.
    Q_INVOKABLE int rowOf(const QString& section) const;
    // The raw value of the section in a row; "" for none.
    Q_INVOKABLE QString sectionAt(int row) const;

signals:

private:
    void badgesChanged();

    QPointer<PhoneStore> store_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace rz
