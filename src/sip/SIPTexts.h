#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Every German sentence the SIP client hands up: events carry these texts as they stand.
// Nothing else in sip/ writes German.
namespace rz::SIPTexts {

// ---- Registration.
inline constexpr std::string_view registrarSilent = "Die FRITZ!Box antwortet nicht. Registrar-Adresse und Netzwerk prüfen.";
inline constexpr std::string_view badCredentials = "Benutzername oder Passwort falsch.";
inline constexpr std::string_view forbidden = "Zugang verweigert (403). Benutzername und Passwort prüfen.";
inline constexpr std::string_view noRoute = "Keine Netzwerkverbindung zur FRITZ!Box.";
std::string registrationRefused(std::int64_t status, std::string_view phrase);

// ---- The account's fields.
inline constexpr std::string_view usernameLabel = "Benutzername";
inline constexpr std::string_view authNameLabel = "Authentifizierungsname";
inline constexpr std::string_view registrarLabel = "Registrar";
inline constexpr std::string_view displayNameLabel = "Anzeigename";
// The field may not break a header line (nor, unless `quotesAllowed`, a quoted value).
std::string unsafeField(std::string_view label, bool quotesAllowed);
inline constexpr std::string_view badPort = "Der Port des Registrars muss zwischen 1 und 65535 liegen.";

// ---- Numbers the user dials, forwards or transfers to.
inline constexpr std::string_view allowedDialString = "Erlaubt sind nur Ziffern, „*“, „#“ und „+“.";
std::string badNumber();
std::string badForwardTarget();
std::string badTransferTarget();

// ---- Calls.
inline constexpr std::string_view unknownCaller = "Unbekannt";
inline constexpr std::string_view notConnected = "Nicht mit der FRITZ!Box verbunden.";
inline constexpr std::string_view routerSilent = "Die FRITZ!Box antwortet nicht.";
inline constexpr std::string_view callAuthRefused = "Anruf wurde von der FRITZ!Box abgelehnt (Anmeldung).";
// Why our call failed, by the final status; nothing for 487 (we cancelled it).
std::optional<std::string> callFailed(std::int64_t status, std::string_view phrase);
inline constexpr std::string_view endedByPeer = "Das Gespräch wurde von der Gegenseite beendet.";

// ---- Hold.
inline constexpr std::string_view holdOnlyDuringCall = "Halten ist nur während eines laufenden Gesprächs möglich.";
inline constexpr std::string_view holdRouterSilent = "Die FRITZ!Box hat nicht geantwortet.";
inline constexpr std::string_view holdAuthRefused = "Die FRITZ!Box hat die Anmeldung abgelehnt.";
std::string holdRefused(std::int64_t status, std::string_view phrase);

// ---- Announcements.
inline constexpr std::string_view announcementPlaying = "Ansage läuft …";
inline constexpr std::string_view recordingMessage = "Nachricht wird aufgenommen …";
inline constexpr std::string_view callerWaits = "Ansage beendet – Anrufer wartet auf dich";

// ---- Transfer: every failure ends with the sentence that the call goes on.
inline constexpr std::string_view transferring = "Wird vermittelt …";
std::string transferFailed(std::string_view why);
inline constexpr std::string_view transferRouterSilent = "Die FRITZ!Box hat auf das Vermitteln nicht geantwortet.";
std::string transferRefused(std::int64_t status);
std::string transferTargetRefused(std::int64_t status);

// ---- The SIP log and the diagnostics.
std::string droppedStranger(std::string_view address);
inline constexpr std::string_view credentialsHidden = "Digest (Anmeldedaten ausgeblendet)";
inline constexpr std::string_view switchingOff = "AUS";
inline constexpr std::string_view switchingRequested = "wird angefordert …";
inline constexpr std::string_view switchingOn = "AN";
inline constexpr std::string_view switchingTookHeadset = "AN – Kopfhörer übernommen";
inline constexpr std::string_view switchingUnavailable = "nicht verfügbar";
inline constexpr std::string_view microphoneNotAsked = "noch nicht gefragt";
inline constexpr std::string_view microphoneRestricted = "gesperrt";
inline constexpr std::string_view microphoneDenied = "VERWEIGERT";
inline constexpr std::string_view microphoneAllowed = "erlaubt";
inline constexpr std::string_view microphoneUnknown = "unbekannt";

} // namespace rz::SIPTexts
