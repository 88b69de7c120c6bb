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
    receive(datagram, from, queue_->now());
}

void RTPStream::receive(std::span<const std::uint8_t> datagram, const IPv4Address& from, SteadyTime arrived)
{
    const std::optional<RTPPacket> packet = RTPPacket::parse(datagram);
    if (!packet) {
        std::lock_guard guard(lock_);
        ++packetsMalformed_;
        return;
    }
    std::vector<std::uint8_t> payload(packet->payload.begin(), packet->payload.end());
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
    case JitterBuffer::Arrival::late:
        ++packetsLate_;
        noteArrivalLocked(extended, arrived);
        return;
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
    noteArrivalLocked(extended, arrived);

    // Interarrival jitter (RFC 3550) at the 8000 Hz clock, kept in milliseconds.
    const double transit = uptime * 8000.0 - static_cast<double>(packet->timestamp);
    if (lastTransit_)
        jitterMs_ += (std::abs(transit - *lastTransit_) * 0.125 - jitterMs_) * 0.0625;
    lastTransit_ = transit;

}

void RTPStream::playoutTick()
{
    takeArrivals();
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

void RTPStream::noteArrivalLocked(std::int64_t sequence, SteadyTime arrived)
{
    if (!gridStart_)
        gridStart_ = arrived - sequence * framePeriod;
    const Duration lateness = arrived - (*gridStart_ + sequence * framePeriod);
    windowLateness_ = windowLateness_ ? std::max(*windowLateness_, lateness) : lateness;
}

Duration RTPStream::tunePlayoutClockLocked(std::int64_t sequence)
{
    // The priming leaves two packets waiting ahead of each one that comes, and where the
    // clock ticks between two arrivals is chance: held for the whole call, that is 40 to
    // 60 ms of delay that a network without jitter never needs. What a packet must wait is
    // what the packets come later than the earliest of them, and a little more. So every half
    // second the clock moves to tick a margin after the latest packet of the last two seconds
    // would have come (how late a packet comes is read against the sender's 20 ms grid, which
    // does not move when this clock does). On a clean stream the buffer drains to the margin;
    // a packet later than any before it misses its tick, is concealed and still plays next
    // (the buffer grows by the frames concealed, without a pause), and its lateness keeps the
    // clock that much later until it is forgotten.
    if (!gridStart_ || ++playoutTicksCounted_ < JitterBuffer::backlogTicks)
        return Duration::zero();
    playoutTicksCounted_ = 0;
    if (windowLateness_) {
        recentLateness_.push_back(*windowLateness_);
        windowLateness_.reset();
        if (recentLateness_.size() > playoutMemoryWindows)
            recentLateness_.pop_front();
    }
    if (recentLateness_.empty())
        return Duration::zero();
    const Duration latest = *std::max_element(recentLateness_.begin(), recentLateness_.end());
    // This tick's deadline, not when its thread got to run.
    const SteadyTime deadline = nextPlayoutTick_ - framePeriod;
    const Duration phase = deadline - (*gridStart_ + sequence * framePeriod);
    const Duration excess = phase - latest - playoutMargin;
    // A millisecond either way is the clocks' noise, not worth a move.
    if (excess > -std::chrono::milliseconds(1) && excess < std::chrono::milliseconds(1))
        return Duration::zero();
    const Duration most = framePeriod - std::chrono::milliseconds(1);
    return std::clamp<Duration>(excess, -most, most);
}

void RTPStream::resetReceiveBufferLocked(bool keepSequenceState)
{
    jitterBuffer_.reset();
    gridStart_.reset();
    windowLateness_.reset();
    recentLateness_.clear();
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
