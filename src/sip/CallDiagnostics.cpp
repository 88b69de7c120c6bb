#include "sip/CallDiagnostics.h"

namespace rz {

std::string CallDiagnostics::codecName(std::uint8_t payloadType)
{
    switch (payloadType) {
    case 9:
        return "G.722 HD (16 kHz)";
    case 8:
        return "G.711 A-law (PCMA)";
    case 0:
        return "G.711 \u00B5-law (PCMU)";
    default:
        return "Typ " + std::to_string(payloadType);
    }
}

std::string CallDiagnostics::microphonePermissionText(MicrophoneAuthorization authorization)
{
    switch (authorization) {
    case MicrophoneAuthorization::notDetermined:
        return "noch nicht gefragt";
    case MicrophoneAuthorization::restricted:
        return "gesperrt";
    case MicrophoneAuthorization::denied:
        return "VERWEIGERT";
    case MicrophoneAuthorization::authorized:
        return "erlaubt";
    }
    return "unbekannt";
}

} // namespace rz
