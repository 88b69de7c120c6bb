// The receive half of RTPStream: datagrams into the jitter buffer, and the playout clock
// that decodes or conceals one frame every 20 ms as the buffer decides.
#include "media/rtp/RTPStream.h"

#include "media/rtp/RTPPacket.h"

#include <algorithm>
#include <cmath>

namespace rz {

namespace {

// Packets this far behind the highest sequence number mean the peer started over.
constexpr int restartDistance = -51;

} // namespace

void RTPStream::handle(std::span<const std::uint8_t> datagram, const IPv4Address& from)
{
    const std::optional<RTPPacket> packet = RTPPacket::parse(datagram);
    if (!packet) {
        std::lock_guard guard(lock_);
        ++packetsMalformed_;
        return;
    }
    std::vector<std::uint8_t> payload(packet->payload.begin(), packet->payload.end());
    const SteadyTime arrived = socketQueue_->now();
    const double uptime = std::chrono::duration<double>(arrived.time_since_epoch()).count();

    std::lock_guard guard(lock_);
    lastSource_ = from;
    if (packet->payloadType != codec_->payloadType) {
        // Also the peer's own telephone events end here.
        ++packetsIgnored_;
        lastIgnoredType_ = packet->payloadType;
        return;
    }
    // Symmetric latching follows a peer behind NAT to a new port, but only at the address
    // its SDP named: anyone else could otherwise redirect the call's audio to themselves.
    if (!configuredRemote_ || !from.sameHost(*configuredRemote_)) {
        ++packetsIgnored_;
        return;
    }
    if (remote_ != from)
        remote_ = from;

    int distance = static_cast<std::int16_t>(static_cast<std::uint16_t>(packet->sequence - static_cast<std::uint16_t>(highestSequence_)));
    if (!remoteSSRC_ || packet->ssrc != *remoteSSRC_ || (sequenceReceived_ > 0 && distance <= restartDistance)) {
        remoteSSRC_ = packet->ssrc;
        baseSequence_ = packet->sequence;
        highestSequence_ = packet->sequence;
        sequenceReceived_ = 0;
        resetReceiveBufferLocked(true);
        distance = 0;
    }
    const std::int64_t extended = highestSequence_ + distance;

    switch (jitterBuffer_.insert(extended, std::move(payload))) {
    case JitterBuffer::Arrival::late: ++packetsLate_; return;
    case JitterBuffer::Arrival::duplicate: ++packetsDuplicate_; return;
    case JitterBuffer::Arrival::stored: break;
    }

    if (sequenceReceived_ == 0) {
        baseSequence_ = extended;
        highestSequence_ = extended;
    } else if (extended > highestSequence_) {
        highestSequence_ = extended;
    } else {
        ++packetsReordered_;
    }
    ++sequenceReceived_;
    ++packetsReceived_;
    arrivals_[extended] = arrived;
    // As the buffer keeps only the newest packets, so do their arrival times.
    while (arrivals_.size() > JitterBuffer::maxPackets)
        arrivals_.erase(arrivals_.begin());

    // Interarrival jitter (RFC 3550) at the 8000 Hz clock, kept in milliseconds.
    const double transit = uptime * 8000.0 - static_cast<double>(packet->timestamp);
    if (lastTransit_)
        jitterMs_ += (std::abs(transit - *lastTransit_) * 0.125 - jitterMs_) * 0.0625;
    lastTransit_ = transit;

}

void RTPStream::playoutTick()
{
    std::unique_lock guard(lock_);
    nextPlayoutTick_ += framePeriod;
    if (!receiveEnabled_ || !onAudio_)
        return;
    JitterBuffer::Playout next = jitterBuffer_.tick();
    Frame frame;
    switch (next.kind) {
    case JitterBuffer::Playout::Kind::wait: playoutTicksCounted_ = 0; return;
    case JitterBuffer::Playout::Kind::giveUp:
        lastPlayoutFrame_ = AudioFrame::silence(codec_->sampleRate);
        playoutTicksCounted_ = 0;
        return;
    case JitterBuffer::Playout::Kind::play:
        frame = {codec_->sampleRate, decoder_->decode(next.payload)};
        lastPlayoutFrame_ = frame;
        break;
    case JitterBuffer::Playout::Kind::conceal:
        frame = conceal(lastPlayoutFrame_);
        lastPlayoutFrame_ = frame;
        ++packetsConcealed_;
        break;
    }
    const Duration earlier = next.kind == JitterBuffer::Playout::Kind::play ? tunePlayoutClockLocked(next.sequence)
                                                                            : Duration::zero();
    AudioHandler handler = onAudio_;
    guard.unlock();
    if (earlier != Duration::zero())
        moveClock(Clock::playout, earlier);
    handler(frame);
}

Duration RTPStream::tunePlayoutClockLocked(std::int64_t sequence)
{
    // The jitter buffer's depth is what rides out late packets: the priming leaves two
    // packets waiting ahead of each one that comes. Where the clock ticks between two
    // arrivals is chance, and every packet waits that long on top; and when the sender's
    // clock shifts, the packets come later against our ticks and the depth shrinks. Every
    // half second the shortest wait of the packets played (that of the latest packet)
    // decides: the clock moves so that it is two packets' time and 2 ms. A tick that comes
    // early plays a packet that was waiting anyway; one that comes late lets the buffer
    // fill up to its depth again.
    static constexpr Duration margin = std::chrono::milliseconds(2);
    static constexpr Duration depth = framePeriod * std::int64_t(JitterBuffer::targetPackets - 1);
    const auto arrival = arrivals_.find(sequence);
    if (arrival == arrivals_.end())
        return Duration::zero();
    const Duration waited = playoutQueue_->now() - arrival->second;
    arrivals_.erase(arrivals_.begin(), std::next(arrival));
    shortestPlayoutWait_ = playoutTicksCounted_ == 0 ? waited : std::min(shortestPlayoutWait_, waited);
    if (++playoutTicksCounted_ < JitterBuffer::backlogTicks)
        return Duration::zero();
    playoutTicksCounted_ = 0;
    const Duration excess = shortestPlayoutWait_ - depth - margin;
    // A millisecond either way is the clocks' noise, not worth a move.
    if (excess > -std::chrono::milliseconds(1) && excess < std::chrono::milliseconds(1))
        return Duration::zero();
    const Duration most = framePeriod - std::chrono::milliseconds(1);
    return std::clamp<Duration>(excess, -most, most);
}

void RTPStream::resetReceiveBufferLocked(bool keepSequenceState)
{
    jitterBuffer_.reset();
    arrivals_.clear();
    playoutTicksCounted_ = 0;
    lastPlayoutFrame_ = AudioFrame::silence(codec_->sampleRate);
    lastTransit_.reset();
    jitterMs_ = 0;
    if (!keepSequenceState) {
        remoteSSRC_.reset();
        baseSequence_ = 0;
        highestSequence_ = 0;
        sequenceReceived_ = 0;
    }
}

RTPStream::Frame RTPStream::conceal(const Frame& lastFrame) const
{
    const int rate = codec_->sampleRate;
    if (lastFrame.sampleRate != rate || lastFrame.samples.size() != codec_->samplesPerFrame)
        return AudioFrame::silence(rate);
    Frame faded{rate, std::vector<std::int16_t>(lastFrame.samples.size())};
    for (std::size_t i = 0; i < faded.samples.size(); ++i) {
        const float value = std::clamp(static_cast<float>(lastFrame.samples[i]) * 0.94f, -32768.0f, 32767.0f);
        faded.samples[i] = static_cast<std::int16_t>(value);
    }
    return faded;
}

} // namespace rz
