#pragma once

#include "calls/Call.h"
#include "store/settings/AnnouncementAction.h"

#include <QString>

#include <optional>

namespace rz {

// The German texts about calls that more than one place shows (the call window, the tray,
// the notifications, the history), each built here once.
namespace CallTexts {

// The lead of a knocking and of a held call's line: "Anklopfen: ", "Gehalten: ".
QString waitingLead();
QString heldLead();
// The party as a line names it: its name, else its number.
QString partyName(const Call& call);
// The party as a notification names it, where no number stands beside the name: its name,
// else its number, and the number after a name the caller gave himself ("Polizei 110
// (0900123456)").
QString notifiedParty(const Call& call);
// "Anklopfen: Erika Muster", "Gehalten: 0171 5550101".
QString waitingTitle(const Call& call);
QString heldTitle(const Call& call);
// What a notification of a knocking caller adds: "„Annehmen“ hält dein aktuelles Gespräch".
QString waitingHint();
// A call that rings: "Eingehender Anruf".
QString incomingCall();
// The status line of a greeting that answered a call: "Ansage läuft …", with its reason
// before it ("Urlaub – Ansage läuft …").
QString announcementRunning(const std::optional<QString>& reason = std::nullopt);
// What a notification of a call a greeting answered says: "Ansage läuft (Anrufbeantworter)
// – „Annehmen“ übernimmt das Gespräch".
QString announcementAnswered(AnnouncementAction action);

} // namespace CallTexts

} // namespace rz
