#pragma once

#include "ui/setup/RouterKind.h"
#include "ui/setup/SetupStep.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace rz {

// How the wizard names and shows each router kind, and where choosing it leads. The kind the
// wizard works with comes from the stored raw value ("setupRouter"); a value that names no
// kind counts as the FRITZ!Box everywhere.
class RouterKinds {
public:
    static QList<RouterKind> all();
    static QString raw(RouterKind kind);
    // Exactly the six raw values, case and all; nothing for anything else.
    static std::optional<RouterKind> fromRaw(const QString& raw);
    static RouterKind chosen(const QString& raw);

    static QString title(RouterKind kind);
    static QString subtitle(RouterKind kind);
    static QString symbol(RouterKind kind);
    // The name of its colour among the system colours ("green", "orange", "red", "blue").
    static QString colorName(RouterKind kind);
    // The step that choosing the kind opens.
    static SetupStep firstStep(RouterKind kind);

    // The names under which the routers answer in their home networks: the default
    // registrars, and the addresses the login step opens.
    static QString fritzBoxHost();
    static QString speedportHost();
    // The router's own settings page for the login step: http:// and the kind's host name,
    // for the FRITZ!Box and the Speedport only; empty for the other kinds.
    static QUrl loginPage(RouterKind kind);
};

} // namespace rz
