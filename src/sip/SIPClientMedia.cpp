#include "sip/SIPClient.h"

#include "media/audio/AudioIO.h"
#include "media/codec/AudioCodec.h"
#include "media/net/NetUtil.h"

namespace rz {

std::string SIPClient::makeSDP(const CallDialog& dialog, bool offer, MediaDirection direction) const
{
    std::vector<std::uint8_t> types;
    std::uint8_t telephoneEvent = RTPStream::defaultDTMFPayloadType;
    if (offer) {
        types = AudioCodec::offer(hdEnabled());
    } else {
        types = {dialog.payloadType};
        telephoneEvent = dialog.telephoneEvent;
    }
    const std::string event = std::to_string(telephoneEvent);
    std::string media = "m=audio " + std::to_string(dialog.rtp->localPort()) + " RTP/AVP";
    std::string maps;
    for (std::uint8_t type : types) {
        media += " " + std::to_string(type);
        maps += "a=rtpmap:" + std::to_string(type) + " " + AudioCodec::of(type).rtpmap() + "\r\n";
    }
    media += " " + event;

    std::string sdp;
    sdp += "v=0\r\n";
    sdp += "o=- " + std::to_string(dialog.sdpSessionID) + " " + std::to_string(dialog.sdpVersion) + " IN IP4 " + localIP_ + "\r\n";
    sdp += "s=ReziziRiza\r\n";
    sdp += "c=IN IP4 " + localIP_ + "\r\n";
    sdp += "t=0 0\r\n";
    sdp += media + "\r\n";
    sdp += maps;
    sdp += "a=rtpmap:" + event + " telephone-event/8000\r\n";
    sdp += "a=fmtp:" + event + " 0-16\r\n";
    sdp += "a=ptime:20\r\n";
    sdp += "a=" + std::string(rawValue(direction)) + "\r\n";
    return sdp;
}

bool SIPClient::updateMedia(const SDPInfo& sdp, CallDialog& dialog)
{
    if (sdp.port == 0)
        return false;
    const auto codec = sdp.preferredPayload(hdEnabled());
    if (!codec)
        return false;
    dialog.payloadType = *codec;
    if (sdp.telephoneEventPayload)
        dialog.telephoneEvent = *sdp.telephoneEventPayload;
    if (sdp.address != "0.0.0.0") {
        // Only an address literal: a name would need a blocking lookup on the SIP queue, and
        // the router always writes its address.
        if (auto remote = NetUtil::parseIPv4Literal(sdp.address, sdp.port)) {
            dialog.rtp->configure(*remote, *codec, sdp.telephoneEventPayload);
            dialog.hasRemoteMedia = true;
        }
    }
    const bool wideband = AudioCodec::of(*codec).wideband();
    if (call_.get() == &dialog && dialog.audioRunning && audio_ && wideband != audio_->wideband()) {
        // The engine runs at the codec's rate; a failed restart reports itself as a notice.
        audio_->stop();
        audio_->setWideband(wideband);
        audio_->start();
        emit(SIPEvent::codecInfo(wideband));
    }
    return true;
}

bool SIPClient::takeRemoteSDP(std::string_view body, CallDialog& dialog)
{
    const auto sdp = SDPInfo::parse(body);
    if (!sdp || !updateMedia(*sdp, dialog))
        return false;
    dialog.mediaDirection = negotiatedDirection(sdp->direction, dialog.localDirection);
    dialog.remoteHolding = sdp->isOnHold();
    return true;
}

MediaDirection SIPClient::negotiatedDirection(MediaDirection remote, MediaDirection local)
{
    // The peer's "sendonly" lets us receive only, its "recvonly" lets us send only.
    const bool mayReceive = sends(remote);
    const bool maySend = receives(remote);
    return mediaDirection(maySend && sends(local), mayReceive && receives(local));
}

void SIPClient::applyMediaDirection(CallDialog& dialog)
{
    if (dialog.localDirection == MediaDirection::sendrecv && !dialog.localHold && dialog.holdMusic) {
        dialog.holdMusic.reset();
        if (!dialog.announcement)
            dialog.rtp->setFrameSource(nullptr);
    }
    // While we hold by re-INVITE only hold music goes out, and nothing is played.
    const bool send = sends(dialog.mediaDirection) && (dialog.localDirection == MediaDirection::sendrecv || dialog.holdMusic);
    const bool receive = receives(dialog.mediaDirection) && dialog.localDirection == MediaDirection::sendrecv;
    dialog.rtp->setDirection(send, receive);
}

bool SIPClient::heldLocally(const CallDialog& dialog)
{
    return dialog.localDirection != MediaDirection::sendrecv || dialog.localHold;
}

void SIPClient::connectEngine(CallDialog& dialog)
{
    if (!audio_)
        return;
    // Frames pass between microphone, stream and speaker directly, never through the SIP
    // queue; each side holds the other weakly.
    audio_->setOnFrame([rtp = std::weak_ptr<RTPStream>(dialog.rtp)](AudioIO::Frame frame) {
        if (auto stream = rtp.lock())
            stream->enqueue(std::move(frame));
    });
    dialog.rtp->setOnAudio([engine = std::weak_ptr<AudioIO>(audio_)](const RTPStream::Frame& frame) {
        if (auto audio = engine.lock())
            audio->play(frame);
    });
}

void SIPClient::startAudio(CallDialog& dialog)
{
    if (dialog.audioRunning || !dialog.hasRemoteMedia)
        return;
    const bool wideband = AudioCodec::of(dialog.payloadType).wideband();
    if (audio_)
        audio_->setWideband(wideband);
    connectEngine(dialog);
    if (call_.get() == &dialog)
        emit(SIPEvent::codecInfo(wideband));
    beginRoutingArbitration();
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
    endRoutingArbitration();
}

} // namespace rz
