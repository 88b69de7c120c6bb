#pragma once

#include "ui/setup/RouterKind.h"

#include <QStringList>

namespace rz {

// What the user can do when the wizard's connection test failed, chosen from the SIP
// client's German failure text: rejected credentials, a router that does not answer or cannot
// be reached, or anything else. The hints mark bold passages with "**".
class ConnectionFixes {
public:
    enum class Cause { credentials, unreachable, other };

    static Cause causeOf(const QString& message);
    static QStringList fixes(const QString& message, RouterKind router);
};

} // namespace rz
