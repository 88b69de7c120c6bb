/*
 * Maps a rule's stored greeting and action to what its editor shows. missingGreeting() builds on
 * choiceIndex(), so picker and warning agree.
 */
#include "ui/settings/announcements/RuleEditorRules.h"

#include <algorithm>

namespace rz::RuleEditorRules {

int choiceIndex(const std::optional<QUuid>& id, const QList<Greeting>& greetings)
{
    if (!id)
        return 0;
    auto found = std::find_if(greetings.begin(), greetings.end(), [&id](const Greeting& g) { return g.id == *id; });
    // Entry 0 stands for no greeting, which shifts the list by one: the third greeting, at offset
    // 2, gives 3.
    return found == greetings.end() ? -1 : int(found - greetings.begin()) + 1;
}

bool missingGreeting(const std::optional<QUuid>& id, const QList<Greeting>& greetings)
{
    // Covers both 0, nothing chosen, and -1, an id no longer in the list.
    return choiceIndex(id, greetings) <= 0;
}

std::optional<AnnouncementAction> correctedAction(AnnouncementAction action, const QList<AnnouncementAction>& allowed)
{
    // Testing for an empty list also protects first() below, which needs an element.
    if (allowed.isEmpty() || allowed.contains(action))
        return std::nullopt;
    return allowed.first();
}

QString actionLabel(AnnouncementAction action)
{
    switch (action) {
    case AnnouncementAction::record:
        return QStringLiteral("Ansage, dann Nachricht aufnehmen");
    case AnnouncementAction::hangUp:
        return QStringLiteral("Nur Ansage, dann auflegen");
    case AnnouncementAction::ringThrough:
        return QStringLiteral("Ansage, dann zu mir durchstellen");
    }
    return {};
}

} // namespace rz::RuleEditorRules
