#pragma once

#include "media/sound/AnnouncementAction.h"
#include "store/greetings/Greeting.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// What the editor of one announcement rule shows and corrects: the greeting picker's
// selection, the warning for a greeting that is not (or no longer) there, and the action a
// rule must take when it holds one its editor does not offer.
namespace RuleEditorRules {

// The picker's entry for the stored id: 0 for none ("Bitte wählen …"), 1 + the greeting's
// place in the list, or -1 (no selection) for an id that names no greeting.
int choiceIndex(const std::optional<QUuid>& id, const QList<Greeting>& greetings);

// Whether the rule, while on, would ring normally for want of a greeting: none chosen, or one
// that is gone.
bool missingGreeting(const std::optional<QUuid>& id, const QList<Greeting>& greetings);

// The first offered action when the stored one is not offered; none when it is offered or
// nothing is.
std::optional<AnnouncementAction> correctedAction(AnnouncementAction action, const QList<AnnouncementAction>& allowed);

// "Ansage, dann Nachricht aufnehmen", "Nur Ansage, dann auflegen", "Ansage, dann zu mir
// durchstellen".
QString actionLabel(AnnouncementAction action);

} // namespace RuleEditorRules

} // namespace rz
