#pragma once

#include "media/audio/AudioIO.h"
#include "media/rtp/MediaDirection.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rz {

// Whether this program may use the microphone, as the system sees it.
enum class MicrophoneAuthorization { notDetermined, restricted, denied, authorized };

// A snapshot of the current call's media for the diagnostics panels: codec, RTP addresses
// and counters, the audio engine's statistics, the microphone permission and the state of automatic headset switching,
// all texts ready to show.
struct CallDiagnostics {
    std::string codec;
    std::string localRTP;
    std::string remoteRTP;
    std::string lastSource;
    std::int64_t packetsSent = 0;
    std::int64_t packetsReceived = 0;
    std::int64_t packetsIgnored = 0;
    std::optional<std::uint8_t> ignoredType;
    std::int64_t packetsLost = 0;
    std::int64_t packetsLate = 0;
    std::int64_t packetsMalformed = 0;
    std::int64_t packetsConcealed = 0;
    std::int64_t packetsReordered = 0;
    double jitterMs = 0;
    std::int64_t bufferedPackets = 0;
    MediaDirection direction = MediaDirection::sendrecv;
    // The audio engine's statistics (default values when there is no engine).
    AudioIO::Stats audio;
    std::string microphonePermission;
    std::string automaticSwitching;

    // "G.722 HD (16 kHz)", "G.711 A-law (PCMA)", "G.711 µ-law (PCMU)", else "Typ " + number.
    static std::string codecName(std::uint8_t payloadType);
    static std::string microphonePermissionText(MicrophoneAuthorization authorization);

    friend bool operator==(const CallDiagnostics&, const CallDiagnostics&) = default;
};

} // namespace rz
