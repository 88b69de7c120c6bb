#include "sip/CallDialog.h"

#include "media/sound/LoopPlayer.h"
#include "media/codec/AudioCodec.h"
#include "media/net/NetUtil.h"
#include "sip/AnnouncementRun.h"
#include "sip/SIPCore.h"

namespace rz {

namespace {

RTPStream::FrameSource framesOf(std::shared_ptr<LoopPlayer> player)
{
    return [player = std::move(player)] { return player->nextFrame(); };
}

} // namespace

std::string CallDialog::makeSDP(bool offer, MediaDirection direction) const
{
    std::vector<std::uint8_t> types;
    std::uint8_t event = RTPStream::defaultDTMFPayloadType;
    if (offer) {
        types = AudioCodec::offer(owner_.hdEnabled());
        if (codecAgreed) {
            // A re-offer keeps the codec in use first (and offers it even when HD was switched
            // off since), so a hold or a refresh changes nothing but the direction.
            std::erase(types, payloadType);
            types.insert(types.begin(), payloadType);
        }
    } else {
        types = {payloadType};
        event = telephoneEvent;
    }
    const std::string eventType = std::to_string(event);
    std::string media = "m=audio " + std::to_string(rtp->localPort()) + " RTP/AVP";
    std::string maps;
    for (std::uint8_t type : types) {
        media += " " + std::to_string(type);
        maps += "a=rtpmap:" + std::to_string(type) + " " + AudioCodec::of(type).rtpmap() + "\r\n";
    }
    media += " " + eventType;

    const std::string& localIP = core_.writer.localIP;
    std::string sdp;
    sdp += "v=0\r\n";
    sdp += "o=- " + std::to_string(sdpSessionID) + " " + std::to_string(sdpVersion) + " IN IP4 " + localIP + "\r\n";
    sdp += "s=ReziziRiza\r\n";
    sdp += "c=IN IP4 " + localIP + "\r\n";
    sdp += "t=0 0\r\n";
    sdp += media + "\r\n";
    sdp += maps;
    sdp += "a=rtpmap:" + eventType + " telephone-event/8000\r\n";
    sdp += "a=fmtp:" + eventType + " 0-16\r\n";
    sdp += "a=ptime:20\r\n";
    sdp += "a=" + std::string(rawValue(direction)) + "\r\n";
    return sdp;
}

bool CallDialog::updateMedia(const SDPInfo& sdp)
{
    if (sdp.port == 0)
        return false;
    const auto codec = sdp.preferredPayload(owner_.hdEnabled());
    if (!codec)
        return false;
    payloadType = *codec;
    codecAgreed = true;
    if (sdp.telephoneEventPayload)
        telephoneEvent = *sdp.telephoneEventPayload;
    if (sdp.address != "0.0.0.0") {
        // Only an address literal: a name would need a blocking lookup on the SIP queue, and
        // the router always writes its address.
        if (auto remote = NetUtil::parseIPv4Literal(sdp.address, sdp.port)) {
            rtp->configure(*remote, *codec, sdp.telephoneEventPayload);
            hasRemoteMedia = true;
        }
    }
    if (audioRunning && owner_.isCurrent(*this))
        owner_.codecRateChanged(*this, AudioCodec::of(*codec).wideband());
    return true;
}

bool CallDialog::takeRemoteSDP(std::string_view body)
{
    const auto sdp = SDPInfo::parse(body);
    if (!sdp || !updateMedia(*sdp))
        return false;
    mediaDirection = negotiatedDirection(sdp->direction, localDirection);
    remoteHolding = sdp->isOnHold();
    return true;
}

MediaDirection CallDialog::negotiatedDirection(MediaDirection remote, MediaDirection local)
{
    // The peer's "sendonly" lets us receive only, its "recvonly" lets us send only.
    const bool mayReceive = sends(remote);
    const bool maySend = receives(remote);
    return rz::mediaDirection(maySend && sends(local), mayReceive && receives(local));
}

void CallDialog::applyMediaDirection()
{
    if (localDirection == MediaDirection::sendrecv && !localHold && holdMusic) {
        holdMusic.reset();
        if (!announcement)
            rtp->setFrameSource(nullptr);
    }
    // While we hold by re-INVITE only hold music goes out, and nothing is played. A caller
    // hears nothing from us before we answer (the send clock would send silence).
    const bool send = state != State::incomingRinging && sends(mediaDirection)
                      && (localDirection == MediaDirection::sendrecv || holdMusic);
    const bool receive = receives(mediaDirection) && localDirection == MediaDirection::sendrecv;
    rtp->setDirection(send, receive);
}

void CallDialog::startLocalHold(std::shared_ptr<LoopPlayer> player)
{
    holdMusic = player;
    localHold = true;
    rtp->setFrameSource(framesOf(std::move(player)));
    applyMediaDirection();
}

void CallDialog::endLocalHold()
{
    localHold = false;
    holdMusic.reset();
    rtp->setFrameSource(nullptr);
}

void CallDialog::placeOnLocalHold()
{
    startLocalHold(owner_.holdMusicPlayer(true));
    rtp->setOnAudio(nullptr);
}

void CallDialog::releaseLocalHold()
{
    localHold = false;
    holdMusic.reset();
    if (!announcement)
        rtp->setFrameSource(nullptr);
    applyMediaDirection();
}

} // namespace rz
