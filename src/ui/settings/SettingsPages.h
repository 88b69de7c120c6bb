#pragma once

#include "store/account/CallMode.h"
#include "ui/settings/SettingsPage.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace rz {

// The page catalogue for QML (singleton SettingsPages), with the few fixed texts the
// settings compose: SettingsPages.title(SettingsPage.Value.phone), .symbol(…), .color(…),
// .id(…), .pageOf("phone") (-1 for no page), the router's local host name and the name of
// this system.
class SettingsPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The router's local host name: the registrar's prompt, the guides, the router address's
    // last resort.
    Q_PROPERTY(QString routerHost READ routerHost CONSTANT)
    // The distribution's name, where the texts name the operating system.
    Q_PROPERTY(QString distribution READ distribution CONSTANT)

public:
    using QObject::QObject;

    QString routerHost() const;
    QString distribution() const;

    Q_INVOKABLE QString id(rz::SettingsPageEnum::Value page) const;
    Q_INVOKABLE int pageOf(const QString& id) const;
    Q_INVOKABLE QString title(rz::SettingsPageEnum::Value page) const;
    Q_INVOKABLE QString symbol(rz::SettingsPageEnum::Value page) const;
    Q_INVOKABLE QColor color(rz::SettingsPageEnum::Value page) const;
    // A system colour by its name ("purple" for the wizard's row).
    Q_INVOKABLE QColor systemColor(const QString& name) const;
    // The status header's line in the modes other than SIP.
    Q_INVOKABLE QString modeLine(rz::CallModeEnum::Value mode) const;
};

} // namespace rz
