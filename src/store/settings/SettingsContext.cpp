/*
 * Looks up the greeting an optional id points to; no id and an id that matches none of the current
 * greetings give the same answer, false or an empty name.
 */
#include "store/settings/SettingsContext.h"

#include <algorithm>

namespace rz {

bool SettingsContext::hasGreeting(const std::optional<QUuid>& id) const
{
    return id && std::any_of(greetings().begin(), greetings().end(), [&](const Greeting& g) { return g.id == *id; });
}

QString SettingsContext::greetingName(const std::optional<QUuid>& id) const
{
    if (!id)
        return {};
    auto found = std::find_if(greetings().begin(), greetings().end(), [&](const Greeting& g) { return g.id == *id; });
    return found == greetings().end() ? QString() : found->name;
}

} // namespace rz
