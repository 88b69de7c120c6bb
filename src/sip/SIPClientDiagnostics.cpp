/*
 * Gathers a snapshot of the call's media for display and follows the system's arbitration over
 * audio routing. `setDiagnosticsSource` publishes the stream to watch and `diagnostics` reads it,
 * possibly from another thread, so `diagnosticsLock_` guards the source and the arbitration status
 * text. The lock is held only to copy or replace these values, not while the stream, the audio
 * engine or the arbiter is called. `arbiterActive_` pairs each begin with one end.
 */
#include "sip/SIPClient.h"

#include "media/audio/AudioIO.h"

namespace rz {

void SIPClient::setDiagnosticsSource(const std::shared_ptr<RTPStream>& stream)
{
    // Built before the lock is taken. A null stream leaves it empty, which makes `diagnostics`
    // return nothing.
    std::optional<DiagnosticsSource> source;
    if (stream)
        source = DiagnosticsSource{stream, localIP_ + ":" + std::to_string(stream->localPort())};
    std::lock_guard guard(diagnosticsLock_);
    diagnosticsSource_ = std::move(source);
}

std::optional<CallDiagnostics> SIPClient::diagnostics() const
{
    std::optional<DiagnosticsSource> source;
    {
        std::lock_guard guard(diagnosticsLock_);
        // The copy shares ownership of the stream, so it survives the calls below even if the call
        // ends meanwhile.
        source = diagnosticsSource_;
    }
    if (!source)
        return std::nullopt;
    const RTPStream::Stats stream = source->stream->stats();
    // Without an audio engine the figures stay at their defaults, and without a permission query
    // the microphone counts as authorized.
    const AudioIO::Stats audio = audio_ ? audio_->stats() : AudioIO::Stats{};
    const MicrophoneAuthorization microphone =
        microphoneAuthorization_ ? microphoneAuthorization_() : MicrophoneAuthorization::authorized;
    std::string switching;
    {
        std::lock_guard guard(diagnosticsLock_);
        switching = arbiterStatus_;
    }

    CallDiagnostics result;
    result.codec = CallDiagnostics::codecName(stream.payloadType);
    result.localRTP = source->localAddress;
    result.remoteRTP = stream.remote;
    result.lastSource = stream.lastSource;
    result.packetsSent = stream.sent;
    result.packetsReceived = stream.received;
    result.packetsIgnored = stream.ignored;
    result.ignoredType = stream.lastIgnoredType;
    result.packetsLost = stream.lost;
    result.packetsLate = stream.late;
    result.packetsMalformed = stream.malformed;
    result.packetsConcealed = stream.concealed;
    result.packetsReordered = stream.reordered;
    result.jitterMs = stream.jitterMs;
    result.bufferedPackets = stream.bufferedPackets;
    result.direction = stream.direction;
    result.audio = audio;
    result.microphonePermission = CallDiagnostics::microphonePermissionText(microphone);
    result.automaticSwitching = std::move(switching);
    return result;
}

void SIPClient::beginRoutingArbitration()
{
    // A repeated begin must not ask the system twice, as there would be only one matching leave.
    if (arbiterActive_)
        return;
    arbiterActive_ = true;
    {
        std::lock_guard guard(diagnosticsLock_);
        // Set before the request goes out, so that a quick answer is not overwritten by this
        // interim text.
        arbiterStatus_ = "wird angefordert …";
    }
    // The answer may come after the client is gone, hence the weak reference; the state is touched
    // only inside `perform`.
    arbiter_->beginArbitration([weak = weak_from_this()](bool defaultDeviceChanged, std::optional<std::string> error) {
        auto self = weak.lock();
        if (!self)
            return;
        self->perform([defaultDeviceChanged, failed = error.has_value()](SIPClient& client) {
            // The call's audio may have stopped while the system was deciding.
            if (!client.arbiterActive_)
                return;
            // A failure outranks a reported device change, so an error with `defaultDeviceChanged`
            // set still reads as unavailable.
            std::string status = failed ? "nicht verfügbar" : defaultDeviceChanged ? "AN – Kopfhörer übernommen" : "AN";
            {
                std::lock_guard guard(client.diagnosticsLock_);
                client.arbiterStatus_ = std::move(status);
            }
            // The system handed a headset over to us: the engine follows the new defaults.
            if (defaultDeviceChanged && !failed && client.audio_)
                client.audio_->followSystemDevices();
        });
    });
}

void SIPClient::endRoutingArbitration()
{
    if (!arbiterActive_)
        return;
    // Cleared first: an answer that arrives after this finds the flag off and leaves the status
    // alone.
    arbiterActive_ = false;
    arbiter_->leaveArbitration();
    std::lock_guard guard(diagnosticsLock_);
    arbiterStatus_ = "AUS";
}

} // namespace rz
