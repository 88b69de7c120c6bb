#pragma once

#include "sip/CallDiagnostics.h"
#include "sip/RegistrationStatus.h"
#include "sip/SIPLogEntry.h"
#include "store/records/PhoneCallState.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace rz {

// One line of the call diagnostics panel: a label, its value and whether the value is in
// order (green tick) or deserves attention (orange triangle).
struct DiagnosticsRow {
    QString label;
    QString value;
    bool ok = false;

    friend bool operator==(const DiagnosticsRow&, const DiagnosticsRow&) = default;
};

// What the panel reads of the phone controller besides the diagnostics snapshot.
struct DiagnosticsCallState {
    RegistrationStatus registration;
    PhoneCallState state;
    bool remoteRinging = false;
    bool holdPending = false;
    bool isHeld = false;
    bool remoteHeld = false;
};

// The lines of the call diagnostics panel for one snapshot, in their order; lines that only
// appear with something to tell (audio error, reason, concealment, malformed and ignored
// packets, dropped buffers) are left out otherwise.
std::vector<DiagnosticsRow> diagnosticsRows(const CallDiagnostics& diagnostics, const DiagnosticsCallState& call);

// "Nicht verbunden", "Verbinde mit der FRITZ!Box …", "Verbunden – bereit zum Telefonieren", or
// the failure's own message.
QString registrationText(const RegistrationStatus& registration);
// "es klingelt", "wird gewählt", "eingehend, klingelt", "verbunden" and its hold variants,
// "kein Gespräch".
QString callStateText(const DiagnosticsCallState& call);
// A level in dBFS with one decimal, or "−∞" at −119 and below.
QString levelText(double dB);
// The newest `count` entries of a log kept oldest first, still oldest first.
std::vector<SIPLogEntry> lastLogEntries(const std::vector<SIPLogEntry>& log, std::size_t count = 8);

} // namespace rz
