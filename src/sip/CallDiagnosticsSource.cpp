/*
 * Builds the diagnostics snapshot by copying the current source under the lock and then asking the
 * stream, the engine and the permission callback with the lock released. The switching text
 * follows the arbitration: requested at the start, then the outcome once the answer arrives, and
 * off at the end. The flag that decides whether an answer still counts is not covered by the lock,
 * so it must stay on the SIP queue.
 */
#include "sip/CallDiagnosticsSource.h"

#include "sip/SIPCore.h"
#include "sip/SIPTexts.h"

namespace rz {

CallDiagnosticsSource::CallDiagnosticsSource(SIPCore& core, std::shared_ptr<AudioRoutingArbiter> arbiter, std::shared_ptr<AudioIO> audio,
                                             std::function<MicrophoneAuthorization()> microphoneAuthorization)
    : core_(core), arbiter_(std::move(arbiter)), audio_(std::move(audio)), microphoneAuthorization_(std::move(microphoneAuthorization)),
      switching_(SIPTexts::switchingOff)
{
}

void CallDiagnosticsSource::setStream(const std::shared_ptr<RTPStream>& stream, const std::string& localIP)
{
    // Put together before locking, so that the lock covers only the assignment; for a null stream
    // it stays empty, which clears the source.
    std::optional<Source> source;
    if (stream)
        source = Source{stream, localIP + ":" + std::to_string(stream->localPort())};
    std::lock_guard guard(lock_);
    source_ = std::move(source);
}

std::optional<CallDiagnostics> CallDiagnosticsSource::snapshot() const
{
    // The copy shares ownership of the stream, so the stream outlives the reads below even when
    // setStream() replaces the source meanwhile.
    std::optional<Source> source;
    {
        std::lock_guard guard(lock_);
        source = source_;
    }
    if (!source)
        return std::nullopt;
    // The stream and the engine are read through their own locks, one after the other.
    const RTPStream::Stats stream = source->stream->stats();
    const AudioIO::Stats audio = audio_ ? audio_->stats() : AudioIO::Stats{};
    const MicrophoneAuthorization microphone = microphoneAuthorization_ ? microphoneAuthorization_() : MicrophoneAuthorization::authorized;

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
    // switching() takes the same non-recursive mutex, so this call must stay outside any scope
    // that holds it.
    result.automaticSwitching = switching();
    return result;
}

std::string CallDiagnosticsSource::switching() const
{
    std::lock_guard guard(lock_);
    return switching_;
}

void CallDiagnosticsSource::beginRoutingArbitration()
{
    if (arbitrating_)
        return;
    arbitrating_ = true;
    {
        std::lock_guard guard(lock_);
        switching_ = SIPTexts::switchingRequested;
    }
    // The answer may come on any thread; it is taken on the SIP queue, and only while the
    // client exists (the core's work is guarded by it).
    arbiter_->beginArbitration([this, post = core_.poster()](bool defaultDeviceChanged, std::optional<std::string> error) {
        post([this, defaultDeviceChanged, failed = error.has_value()] {
            // The call's audio may have stopped while the system was deciding.
            if (!arbitrating_)
                return;
            // An error outranks a changed device: with both set, the text says unavailable and the
            // engine is not told to follow.
            const std::string_view status = failed                 ? SIPTexts::switchingUnavailable
                                          : defaultDeviceChanged ? SIPTexts::switchingTookHeadset
                                                                 : SIPTexts::switchingOn;
            {
                std::lock_guard guard(lock_);
                switching_ = status;
            }
            // The system handed a headset over to us: the engine follows the new defaults.
            if (defaultDeviceChanged && !failed && audio_)
                audio_->followSystemDevices();
        });
    });
}

void CallDiagnosticsSource::endRoutingArbitration()
{
    if (!arbitrating_)
        return;
    // While this is false, an answer that comes late returns early and leaves the switching text
    // alone.
    arbitrating_ = false;
    arbiter_->leaveArbitration();
    std::lock_guard guard(lock_);
    switching_ = SIPTexts::switchingOff;
}

} // namespace rz
