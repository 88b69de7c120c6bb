/*
 * Finds the first launch argument that may count as a telephone link, going by its length and the
 * text before its first colon.
 */
#include "app/TelephoneLink.h"

namespace rz {

bool TelephoneLink::isAccepted(const QString& text)
{
    // Counted in UTF-8 bytes, so 1025 letters of two bytes each are already too long.
    if (text.toUtf8().size() > maximumBytes)
        return false;
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return false;
    const QString scheme = text.left(colon).toLower();
    return scheme == u"tel" || scheme == u"callto";
}

std::optional<QString> TelephoneLink::fromArguments(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (isAccepted(arguments[i]))
            return arguments[i];
    }
    return std::nullopt;
}

} // namespace rz
