#pragma once

#include "media/audio/AudioIO.h"
#include "media/rtp/RTPStream.h"
#include "platform/engine/AudioRoutingArbiter.h"
#include "sip/CallDiagnostics.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace rz {

class SIPCore;

// Where the diagnostics panels' snapshot comes from: the current call's stream with its
// local address, the audio engine, the microphone permission, and the automatic headset
// switching (the system's audio routing arbitration, which the client joins while a call's
// audio runs). The SIP queue sets the source and runs the arbitration; the main thread takes
// snapshots. The lock guards the source and the switching state only, and is held only for
// a copy.
class CallDiagnosticsSource {
public:
    CallDiagnosticsSource(SIPCore& core, std::shared_ptr<AudioRoutingArbiter> arbiter, std::shared_ptr<AudioIO> audio,
                          std::function<MicrophoneAuthorization()> microphoneAuthorization);

    // SIP queue: every assignment of the current call sets this; null for no call.
    void setStream(const std::shared_ptr<RTPStream>& stream, const std::string& localIP);
    // Any thread: nothing without a current call.
    std::optional<CallDiagnostics> snapshot() const;

    // SIP queue: asks the arbiter once until ended; its answer is taken on the SIP queue.
    void beginRoutingArbitration();
    void endRoutingArbitration();
    std::string switching() const;

private:
    struct Source {
        std::shared_ptr<RTPStream> stream;
        std::string localAddress; // "ip:port" of the stream's socket
    };

    SIPCore& core_;
    const std::shared_ptr<AudioRoutingArbiter> arbiter_;
    const std::shared_ptr<AudioIO> audio_;
    const std::function<MicrophoneAuthorization()> microphoneAuthorization_;
    // SIP queue only.
    bool arbitrating_ = false;
    mutable std::mutex lock_;
    std::optional<Source> source_;
    std::string switching_;
};

} // namespace rz
