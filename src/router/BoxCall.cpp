/*
 * Gives a call its display title and a hash for use as a key.
 */
#include "router/BoxCall.h"

namespace rz {

QString BoxCall::title() const
{
    if (!name.isEmpty())
        return name;
    if (!number.isEmpty())
        return number;
    return QStringLiteral("Unbekannt");
}

size_t qHash(const BoxCall& call, size_t seed) noexcept
{
    // Covers the fields the defaulted operator== compares, so equal calls hash alike.
    return qHashMulti(seed, call.id, static_cast<int>(call.direction), call.rejected, call.number, call.name,
                      call.date.sinceReference(), call.duration, call.device, call.ownNumber);
}

} // namespace rz
