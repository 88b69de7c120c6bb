/*
 * Derives a message's id, display title and hash from its fields.
 */
#include "router/BoxMessage.h"

namespace rz {

QString BoxMessage::id() const
{
    // The hyphen keeps the pairs 1, 23 and 12, 3 apart: "1-23" and "12-3".
    return QString::number(tam) + u'-' + QString::number(index);
}

QString BoxMessage::title() const
{
    if (!name.isEmpty())
        return name;
    if (!number.isEmpty())
        return number;
    return QStringLiteral("Unbekannt");
}

size_t qHash(const BoxMessage& message, size_t seed) noexcept
{
    return qHashMulti(seed, message.tam, message.tamName, message.index, message.number, message.name,
                      message.date.sinceReference(), message.durationText, message.isNew, message.path);
}

} // namespace rz
