/*
 * Two switches map a call direction to fixed texts; neither has a default branch, so a compiler
 * can warn when a new direction lacks its text.
 */
#include "store/history/CallDirectionTexts.h"

namespace rz {

QString CallDirectionTexts::word(CallDirection direction)
{
    switch (direction) {
    case CallDirection::incoming:
        return QStringLiteral("Eingehend");
    case CallDirection::outgoing:
        return QStringLiteral("Ausgehend");
    case CallDirection::missed:
        return QStringLiteral("Verpasst");
    }
    // Reached only by a value outside the enumeration, which gets a null string.
    return {};
}

QString CallDirectionTexts::symbol(CallDirection direction)
{
    switch (direction) {
    case CallDirection::incoming:
        return QStringLiteral("phone.arrow.down.left");
    case CallDirection::outgoing:
        return QStringLiteral("phone.arrow.up.right");
    case CallDirection::missed:
        return QStringLiteral("phone.down.fill");
    }
    return {};
}

} // namespace rz
