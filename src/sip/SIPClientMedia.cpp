#include "sip/SIPClient.h"

#include "media/audio/AudioIO.h"
#include "media/codec/AudioCodec.h"
#include "media/sound/LoopPlayer.h"
#include "sip/SIPTexts.h"

namespace rz {

namespace {

// Frames pass between microphone, stream and speaker directly, never through the SIP queue;
// each side holds the other weakly.
void connectEngine(const std::shared_ptr<AudioIO>& audio, CallDialog& dialog)
{
    if (!audio)
        return;
    audio->setOnFrame([rtp = std::weak_ptr<RTPStream>(dialog.rtp)](AudioIO::Frame frame) {
        if (auto stream = rtp.lock())
            stream->enqueue(std::move(frame));
    });
    dialog.rtp->setOnAudio([engine = std::weak_ptr<AudioIO>(audio)](const RTPStream::Frame& frame) {
        if (auto audio = engine.lock())
            audio->play(frame);
    });
}

} // namespace

void SIPClient::setLocalHold(bool on)
{
    perform([on](SIPClient& client) { client.applyLocalHold(on); });
}

void SIPClient::setHold(bool on)
{
    perform([on](SIPClient& client) { client.requestHold(on); });
}

void SIPClient::startStream(RTPStream& rtp)
{
    if (audio_)
        rtp.setClockQueue(audio_->callClockQueue());
    rtp.start();
}

void SIPClient::startAudio(CallDialog& dialog)
{
    if (dialog.audioRunning || !dialog.hasRemoteMedia)
        return;
    const bool wideband = AudioCodec::of(dialog.payloadType).wideband();
    if (audio_)
        audio_->setWideband(wideband);
    connectEngine(audio_, dialog);
    if (isCurrent(dialog))
        core_.emit(SIPEvent::codecInfo(wideband));
    diagnostics_.beginRoutingArbitration();
    if (audio_)
        audio_->start();
    dialog.audioRunning = true;
}

void SIPClient::stopAudio(CallDialog& dialog)
{
    dialog.rtp->setOnAudio(nullptr);
    if (audio_)
        audio_->setOnFrame(nullptr);
    if (dialog.audioRunning) {
        if (audio_)
            audio_->stop();
        dialog.audioRunning = false;
    }
    // Mute and local hold end with the audio.
    if (audio_) {
        audio_->setInputMuted(false);
        audio_->setOutputMuted(false);
    }
    diagnostics_.endRoutingArbitration();
}

void SIPClient::codecRateChanged(CallDialog&, bool wideband)
{
    if (!audio_ || wideband == audio_->wideband())
        return;
    // The engine runs at the codec's rate; a failed restart reports itself as a notice.
    audio_->stop();
    audio_->setWideband(wideband);
    audio_->start();
    core_.emit(SIPEvent::codecInfo(wideband));
}

// Hands the audio engine from one call's stream to the other's.
void SIPClient::moveAudio(CallDialog& from, CallDialog& to)
{
    const bool wasRunning = from.audioRunning;
    from.audioRunning = false;
    from.rtp->setOnAudio(nullptr);
    // A mute of the user does not carry over to the other call.
    if (audio_) {
        audio_->setInputMuted(false);
        audio_->setOutputMuted(false);
    }
    if (!wasRunning) {
        startAudio(to);
        return;
    }
    const bool wideband = AudioCodec::of(to.payloadType).wideband();
    if (!audio_ || wideband == audio_->wideband()) {
        // Same rate: the engine keeps running and feeds the other stream from the next frame.
        connectEngine(audio_, to);
        to.audioRunning = true;
        core_.emit(SIPEvent::codecInfo(wideband));
        return;
    }
    audio_->setOnFrame(nullptr);
    audio_->stop();
    startAudio(to);
}

void SIPClient::applyLocalHold(bool on)
{
    const DialogPtr dialog = call_;
    if (!dialog || dialog->state != CallDialog::State::confirmed || dialog->announcement) {
        core_.emit(SIPEvent::holdFailed(std::string(SIPTexts::holdOnlyDuringCall)));
        return;
    }
    if (on) {
        auto player = holdMusicPlayer(false);
        if (!player) {
            // Without music the peer would hear nothing it could tell from a dead line.
            requestHold(true);
            return;
        }
        dialog->startLocalHold(std::move(player));
        if (audio_)
            audio_->setOutputMuted(true);
        core_.emit(SIPEvent::holdChanged(true, dialog->remoteHolding));
        return;
    }
    const bool wasLocal = dialog->localHold;
    dialog->endLocalHold();
    if (audio_)
        audio_->setOutputMuted(false);
    if (!wasLocal || dialog->localDirection != MediaDirection::sendrecv) {
        requestHold(false);
        return;
    }
    dialog->applyMediaDirection();
    core_.emit(SIPEvent::holdChanged(dialog->heldLocally(), dialog->remoteHolding));
}

void SIPClient::requestHold(bool on)
{
    if (!call_) {
        core_.emit(SIPEvent::holdFailed(std::string(SIPTexts::holdOnlyDuringCall)));
        return;
    }
    call_->requestHold(on);
}

void SIPClient::lostByPeer(CallDialog& dialog)
{
    if (isCurrent(dialog))
        endCall(std::string(SIPTexts::endedByPeer), true);
}

} // namespace rz
