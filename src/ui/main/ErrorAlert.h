#pragma once

#include "calls/PhoneController.h"
#include "store/PhoneStore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// What the main window's alert "Hinweis" shows: the controller's last error before the
// system contacts' error, then a message of the store (a refused value, a damaged file set
// aside). Dismissing it clears the controller's and the contacts' texts together; the store's
// message only once it was the one shown, so that it is never lost behind another.
//   ErrorAlert {}   message, dismiss()
class ErrorAlert : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "" while there is nothing to show.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    // The shared controller and store (SharedObjects), unless a test hands others.
    explicit ErrorAlert(QObject* parent = nullptr);
    void setSources(PhoneController* phone, PhoneStore* store);

    QString message() const;
    Q_INVOKABLE void dismiss();

signals:
    void messageChanged();

private:
    void sourcesChanged();

    QPointer<PhoneController> phone_;
    QPointer<PhoneStore> store_;
    QList<QMetaObject::Connection> connections_;
    QString shown_;
    bool dismissing_ = false;
};

} // namespace rz
