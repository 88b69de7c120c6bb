#include "sip/CallDiagnostics.h"

#include "media/codec/AudioCodec.h"

namespace rz {

std::string CallDiagnostics::codecName(std::uint8_t payloadType)
{
    return AudioCodec::displayNameOf(payloadType);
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
