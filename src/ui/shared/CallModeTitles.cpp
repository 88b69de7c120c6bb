/*
 * Maps each call mode to its German title, with an entry for the enumeration and one for the plain
 * integers QML passes.
 */
#include "CallModeTitles.h"

namespace rz {

QString CallModeTitles::title(CallMode mode)
{
    switch (mode) {
    case CallMode::sip:
        return QStringLiteral("FRITZ!Box (direkt am Computer)");
    case CallMode::iPhone:
        return QStringLiteral("Handy (über tel:-Programm)");
    case CallMode::demo:
        return QStringLiteral("Demo-Modus (nur Simulation)");
    }
    return {};
}

QString CallModeTitles::titleOf(int mode)
{
    // Checks the integer against the known cases before the cast, so title() receives no value
    // outside them.
    switch (mode) {
    case int(CallMode::sip):
    case int(CallMode::iPhone):
    case int(CallMode::demo):
        return title(CallMode(mode));
    }
    return {};
}

} // namespace rz
