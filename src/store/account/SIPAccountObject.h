#pragma once

#include "store/account/SIPAccount.h"
#include "store/settings/SettingsObject.h"

#include <functional>

namespace rz {

// The SIP account for QML (Store.settings.account): the fields of the account form. The
// account is kept in the preferences without its password; the password property reads and
// writes the keychain. Names, user names and the registrar go into SIP header lines, so line
// breaks and control characters are refused (and quotes, except in the display name), as is
// a port outside 1 to 65535.
class SIPAccountObject : public SettingsObject, public SettingsRecord<SIPAccount> {
    Q_OBJECT
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString registrar READ registrar WRITE setRegistrar NOTIFY registrarChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(bool autoConnect READ autoConnect WRITE setAutoConnect NOTIFY autoConnectChanged)
    Q_PROPERTY(QString authName READ authName WRITE setAuthName NOTIFY authNameChanged)
    Q_PROPERTY(bool isComplete READ isComplete NOTIFY isCompleteChanged)
public:
    SIPAccountObject(SettingsContext& context, SIPAccount value, std::function<void(const SIPAccount&)> commit,
                     QObject* parent);

    QString displayName() const { return value_.displayName; }
    void setDisplayName(const QString& name);
    QString username() const { return value_.username; }
    void setUsername(const QString& name);
    QString password() const { return value_.password; }
    void setPassword(const QString& password);
    QString registrar() const { return value_.registrar; }
    void setRegistrar(const QString& registrar);
    int port() const { return value_.port; }
    void setPort(int port);
    bool autoConnect() const { return value_.autoConnect; }
    void setAutoConnect(bool on);
    QString authName() const { return value_.authName; }
    void setAuthName(const QString& name);
    bool isComplete() const { return value_.isComplete(); }

    void apply(const SIPAccount& value);

signals:
    void displayNameChanged();
    void usernameChanged();
    void passwordChanged();
    void registrarChanged();
    void portChanged();
    void autoConnectChanged();
    void authNameChanged();
    void isCompleteChanged();
};

} // namespace rz
