#pragma once

#include "sip/RegistrationStatus.h"
#include "store/account/SIPAccount.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

class PhoneController;

// When the line's buttons may be used, for the settings home and the telephone page:
// "Verbinden" needs a complete account and no registration under way; "Trennen" on the page
// needs a line that is not off; the home offers "Trennen" only while registered. A page whose
// password field still holds an uncommitted password judges the account with it, so that
// "Verbinden" is ready as soon as the password is typed.
//   LineControls { formPassword: field.text; usesFormPassword: true }   canConnect …
class LineControls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString formPassword READ formPassword WRITE setFormPassword NOTIFY inputsChanged)
    Q_PROPERTY(bool usesFormPassword READ usesFormPassword WRITE setUsesFormPassword NOTIFY inputsChanged)
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY stateChanged)
    Q_PROPERTY(bool canDisconnect READ canDisconnect NOTIFY stateChanged)
    Q_PROPERTY(bool registered READ registered NOTIFY stateChanged)

public:
    // The shared controller (SharedObjects), unless a test hands another.
    explicit LineControls(QObject* parent = nullptr);
    void setPhone(PhoneController* phone);

    static bool connectAllowed(const SIPAccount& account, RegistrationStatus::State state);
    static bool disconnectAllowed(RegistrationStatus::State state);

    const QString& formPassword() const { return formPassword_; }
    void setFormPassword(const QString& password);
    bool usesFormPassword() const { return usesFormPassword_; }
    void setUsesFormPassword(bool on);
    bool canConnect() const { return canConnect_; }
    bool canDisconnect() const { return canDisconnect_; }
    bool registered() const { return registered_; }

signals:
    void inputsChanged();
    void stateChanged();

private:
    void update();

    QPointer<PhoneController> phone_;
    QMetaObject::Connection accountWatch_;
    QMetaObject::Connection registrationWatch_;
    QString formPassword_;
    bool usesFormPassword_ = false;
    bool canConnect_ = false;
    bool canDisconnect_ = false;
    bool registered_ = false;
};

} // namespace rz
