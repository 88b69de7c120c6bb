/*
 * Turns an RTP payload type and a microphone permission into the texts the diagnostics snapshot
 * carries, without keeping any state.
 */
#include "sip/CallDiagnostics.h"

#include "media/codec/AudioCodec.h"
#include "sip/SIPTexts.h"

namespace rz {

std::string CallDiagnostics::codecName(std::uint8_t payloadType)
{
    return AudioCodec::displayNameOf(payloadType);
}

std::string CallDiagnostics::microphonePermissionText(MicrophoneAuthorization authorization)
{
    switch (authorization) {
    case MicrophoneAuthorization::notDetermined:
        return std::string(SIPTexts::microphoneNotAsked);
    case MicrophoneAuthorization::restricted:
        return std::string(SIPTexts::microphoneRestricted);
    case MicrophoneAuthorization::denied:
        return std::string(SIPTexts::microphoneDenied);
    case MicrophoneAuthorization::authorized:
        return std::string(SIPTexts::microphoneAllowed);
    }
    // Reached only by a value outside the enumerators; without a default label the compiler can
    // warn about one missing above.
    return std::string(SIPTexts::microphoneUnknown);
}

} // namespace rz
