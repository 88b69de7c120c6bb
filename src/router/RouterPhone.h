#pragma once

#include <QObject>
#include <QString>

namespace rz {

// What the router sync needs of the phone controller: the account's registrar, which stands
// in for the router's address when none is set (and only when it is local), and the notice of
// a new message on one of the router's answering machines. The sync holds it weakly, like
// the controller itself.
class RouterPhone : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The registrar as the user typed it.
    virtual QString registrar() const = 0;
    // `title` is the caller as the user knows him (contact, router name, number or
    // "Unbekannt").
    virtual void notifyBoxMessage(const QString& title, const QString& number, const QString& tamName) = 0;

signals:
    void registrarChanged();
};

} // namespace rz
