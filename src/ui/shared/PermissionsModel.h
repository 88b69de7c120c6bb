#pragma once

#include "calls/PhoneController.h"
#include "store/PhoneStore.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace rz {

class MicrophoneAccess;
class SettingsPanes;

// What PermissionsSection shows and does: six rows — microphone, system contacts, local
// network, firewall, keychain, sound — each with a symbol, a title, a status text, a green or
// orange mark and the title of its button ("" for none). The rows follow the store's contact
// switches, the registration and whether the keychain really holds the SIP password at once;
// the microphone's status only when the section comes on screen (refreshMicrophone()), when a
// request is answered and when its button finds the state decided meanwhile. The rows are a
// list model whose rows change in place, so a row's button stays the same item.
class PermissionsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(rz::PhoneStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(rz::PhoneController* phone READ phone WRITE setPhone NOTIFY phoneChanged)
    // [{key, symbol, title, status, ok, buttonTitle}]; keys: microphone, contacts, network,
    // firewall, keychain, sound.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString microphoneStatus READ microphoneStatus NOTIFY rowsChanged)

public:
    enum Role { KeyRole = Qt::UserRole + 1, SymbolRole, TitleRole, StatusRole, OkRole, ButtonTitleRole };

    // The desktop layers: SharedObjects', else the desktop's own.
    explicit PermissionsModel(QObject* parent = nullptr);
    PermissionsModel(MicrophoneAccess* microphone, SettingsPanes* panes, QObject* parent = nullptr);

    PhoneStore* store() const { return store_; }
    void setStore(PhoneStore* store);
    PhoneController* phone() const { return phone_; }
    void setPhone(PhoneController* phone);
    const QVariantList& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const QString& microphoneStatus() const { return microphoneStatus_; }

    // The status words of a system permission, the microphone's as the system says it.
    static QString statusWord(int microphoneStatus);

    // The section came on screen: the microphone's status anew.
    Q_INVOKABLE void refreshMicrophone();
    // The button of a row, by its key.
    Q_INVOKABLE void act(const QString& key);

signals:
    void storeChanged();
    void phoneChanged();
    void rowsChanged();

private:
    void rebuild();
    void microphoneAction();
    void contactsAction();
    void openContactsFolder();

    MicrophoneAccess* microphone_;
    SettingsPanes* panes_;
    QPointer<PhoneStore> store_;
    QPointer<PhoneController> phone_;
    QList<QMetaObject::Connection> storeConnections_;
    QList<QMetaObject::Connection> phoneConnections_;
    QString microphoneStatus_;
    QVariantList rows_;
};

} // namespace rz
