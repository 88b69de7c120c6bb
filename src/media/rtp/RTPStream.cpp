#include "media/rtp/RTPStream.h"

#include "media/MediaTexts.h"
#include "media/net/NetUtil.h"
#include "media/rtp/RTPPacket.h"

#include <algorithm>

namespace rz {

namespace {

// The largest payload of a 20 ms frame: G.722 and G.711 both send 160 bytes.
constexpr std::size_t framePayloadBytes = 160;

std::string addressText(const IPv4Address& address)
{
    return NetUtil::ipString(address) + ":" + std::to_string(address.port);
}

} // namespace

std::shared_ptr<RTPStream> RTPStream::create(const std::shared_ptr<QueueFactory>& queues, std::shared_ptr<RandomSource> random)
{
    return std::shared_ptr<RTPStream>(new RTPStream(queues, std::move(random)));
}

RTPStream::RTPStream(const std::shared_ptr<QueueFactory>& queues, std::shared_ptr<RandomSource> random)
    : random_(std::move(random))
    , queue_(queues->makeAudioQueue("reziziriza.rtp"))
    , clockQueue_(queue_)
    , takesArrivalsOnTicks_(queue_->ioContext() != nullptr)
    , encoder_(codec_->makeEncoder())
    , decoder_(codec_->makeDecoder())
{
    sequence_ = random_->nextUInt16();
    timestamp_ = random_->nextUInt32();
    ssrc_ = random_->uniform(1, 0xFFFFFFFFu);
    socket_ = std::make_unique<UDPSocket>(0, queue_);
    if (takesArrivalsOnTicks_)
        socket_->timeArrivals();
}

RTPStream::~RTPStream()
{
    // Timers and handlers hold the stream weakly and have stopped reacting already; this
    // only releases the clocks early when the owner forgot stop().
    if (paceTimer_)
        paceTimer_->cancel();
    if (playoutTimer_)
        playoutTimer_->cancel();
}

std::uint16_t RTPStream::localPort() const
{
    return socket_->localPort();
}

void RTPStream::configure(const IPv4Address& remote, std::uint8_t payloadType, std::optional<std::uint8_t> dtmfPayloadType)
{
    std::lock_guard guard(lock_);
    remote_ = remote;
    configuredRemote_ = remote;
    const AudioCodec& codec = AudioCodec::of(payloadType);
    if (&codec != codec_) {
        codec_ = &codec;
        encoder_ = codec.makeEncoder();
        decoder_ = codec.makeDecoder();
    }
    if (dtmfPayloadType)
        dtmfPayloadType_ = *dtmfPayloadType;
    resetReceiveBufferLocked(false);
}

void RTPStream::setDirection(bool send, bool receive)
{
    std::lock_guard guard(lock_);
    sendEnabled_ = send;
    receiveEnabled_ = receive;
    if (!send) {
        outQueue_.clear();
        primed_ = false;
    }
    if (!receive)
        resetReceiveBufferLocked(false);
}

void RTPStream::start()
{
    {
        std::lock_guard guard(lock_);
        if (started_)
            return;
        started_ = true;
    }
    std::weak_ptr<RTPStream> weak = weak_from_this();
    if (!takesArrivalsOnTicks_) {
        socket_->startReceiving(
            [weak](std::vector<std::uint8_t> datagram, IPv4Address from) {
                if (auto self = weak.lock())
                    self->handle(datagram, from);
            },
            [weak](std::size_t, IPv4Address) {
                // Too long to be read whole: a packet that cannot be parsed, like any other.
                if (auto self = weak.lock()) {
                    std::lock_guard guard(self->lock_);
                    ++self->packetsMalformed_;
                }
            });
    }
    std::shared_ptr<SerialQueue> clockQueue;
    {
        std::lock_guard guard(lock_);
        clockQueue = clockQueue_;
    }
    const SteadyTime firstPaceTick = clockQueue->now() + framePeriod;
    const SteadyTime firstPlayoutTick = clockQueue->now() + framePeriod;
    auto pace = clock(*clockQueue, firstPaceTick, &RTPStream::paceTick);
    auto playout = clock(*clockQueue, firstPlayoutTick, &RTPStream::playoutTick);
    std::unique_lock guard(lock_);
    if (!stopped_) {
        paceTimer_ = std::move(pace);
        playoutTimer_ = std::move(playout);
        nextPaceTick_ = firstPaceTick;
        nextPlayoutTick_ = firstPlayoutTick;
        return;
    }
    // stop() came in between: the clocks must not outlive it.
    guard.unlock();
    pace->cancel();
    playout->cancel();
}

void RTPStream::setClockQueue(std::shared_ptr<SerialQueue> queue)
{
    std::lock_guard guard(lock_);
    if (!started_)
        clockQueue_ = queue ? std::move(queue) : queue_;
}

void RTPStream::stop()
{
    std::shared_ptr<Timer> pace;
    std::shared_ptr<Timer> playout;
    AudioHandler onAudio;
    FrameSource frameSource;
    {
        std::lock_guard guard(lock_);
        stopped_ = true;
        pace = std::move(paceTimer_);
        playout = std::move(playoutTimer_);
        outQueue_.clear();
        primed_ = false;
        resetReceiveBufferLocked(false);
        // Released after unlocking: what the callbacks hold may call back into the stream
        // when it goes.
        onAudio = std::move(onAudio_);
        frameSource = std::move(frameSource_);
        onAudio_ = nullptr;
        frameSource_ = nullptr;
    }
    if (pace)
        pace->cancel();
    if (playout)
        playout->cancel();
    socket_->close();
}

void RTPStream::enqueue(Frame frame)
{
    std::unique_lock guard(lock_);
    if (!sendEnabled_)
        return;
    std::shared_ptr<SerialQueue> clockQueue = clockQueue_;
    const SteadyTime now = clockQueue->now();
    outQueue_.push_back(QueuedFrame{std::move(frame), now});
    while (outQueue_.size() > maxQueuedFrames)
        outQueue_.pop_front();
    // A tick that would take a frame, due within the margin the clock keeps after the
    // microphone: it is what the frame waits for anyway.
    const SteadyTime due = nextPaceTick_;
    const bool takesFrame = !frameSource_ && (primed_ || outQueue_.size() >= 2);
    if (!started_ || stopped_ || !paceTimer_ || !takesFrame || due - now > sendMargin_ + earlyTickSlack)
        return;
    guard.unlock();
    // Only on the clock's own thread: there the tick cannot run meanwhile.
    if (!clockQueue->isCurrent())
        return;
    const Duration earlier = sendTick(due);
    // The clock's pending tick was this one: it comes next a period on.
    moveClock(Clock::pace, earlier);
}

void RTPStream::setFrameSource(FrameSource source)
{
    std::unique_lock guard(lock_);
    std::swap(frameSource_, source);
    outQueue_.clear();
    primed_ = false;
    guard.unlock();
    // The previous source is destroyed here, outside the lock.
}

RTPStream::FrameSource RTPStream::frameSource() const
{
    std::lock_guard guard(lock_);
    return frameSource_;
}

void RTPStream::setOnAudio(AudioHandler handler)
{
    std::unique_lock guard(lock_);
    std::swap(onAudio_, handler);
    guard.unlock();
}

RTPStream::AudioHandler RTPStream::onAudio() const
{
    std::lock_guard guard(lock_);
    return onAudio_;
}

std::vector<std::uint8_t> RTPStream::makeHeaderLocked(std::uint8_t payloadType, bool marker, std::optional<std::uint32_t> fixedTimestamp)
{
    std::vector<std::uint8_t> packet;
    packet.reserve(RTPPacket::headerSize + framePayloadBytes);
    RTPPacket::writeHeader(packet, marker, payloadType, sequence_, fixedTimestamp.value_or(timestamp_), ssrc_);
    ++sequence_;
    return packet;
}

std::shared_ptr<Timer> RTPStream::clock(SerialQueue& queue, SteadyTime first, void (RTPStream::*tick)())
{
    return queue.repeatStrict(first, framePeriod, [weak = weak_from_this(), tick] {
        if (auto self = weak.lock())
            ((*self).*tick)();
    });
}

void RTPStream::moveClock(Clock which, Duration earlier)
{
    const bool pace = which == Clock::pace;
    std::shared_ptr<Timer>& timer = pace ? paceTimer_ : playoutTimer_;
    SteadyTime& next = pace ? nextPaceTick_ : nextPlayoutTick_;
    std::shared_ptr<Timer> previous;
    SteadyTime first;
    std::shared_ptr<SerialQueue> queue;
    {
        std::lock_guard guard(lock_);
        if (stopped_ || !timer)
            return;
        next -= earlier;
        first = next;
        previous = timer;
        queue = clockQueue_;
    }
    // Runs on the clock's queue, inside a tick of the clock it replaces.
    previous->cancel();
    auto replacement = clock(*queue, first, pace ? &RTPStream::paceTick : &RTPStream::playoutTick);
    std::unique_lock guard(lock_);
    if (!stopped_) {
        timer = std::move(replacement);
        return;
    }
    guard.unlock();
    replacement->cancel();
}

void RTPStream::takeArrivals()
{
    if (!takesArrivalsOnTicks_)
        return;
    socket_->readWaiting(
        [this](std::span<const std::uint8_t> datagram, const IPv4Address& from, SteadyTime arrived) {
            receive(datagram, from, arrived);
        },
        [this](std::size_t, IPv4Address) {
            // Too long to be read whole: a packet that cannot be parsed, like any other.
            std::lock_guard guard(lock_);
            ++packetsMalformed_;
        });
}

void RTPStream::paceTick()
{
    std::shared_ptr<SerialQueue> clockQueue;
    {
        std::lock_guard guard(lock_);
        clockQueue = clockQueue_;
    }
    const Duration earlier = sendTick(clockQueue->now());
    if (earlier != Duration::zero())
        moveClock(Clock::pace, earlier);
}

Duration RTPStream::sendTick(SteadyTime at)
{
    takeArrivals();
    std::unique_lock guard(lock_);
    nextPaceTick_ += framePeriod;
    const std::uint32_t step = codec_->timestampsPerFrame();
    if (!sendEnabled_) {
        timestamp_ += step;
        return Duration::zero();
    }
    if (frameSource_) {
        FrameSource source = frameSource_;
        const int rate = codec_->sampleRate;
        guard.unlock();
        Frame frame = source();
        if (!frame.isWhole())
            frame = AudioFrame::silence(rate);
        send(std::move(frame));
        return Duration::zero();
    }
    // A tick the microphone cannot serve (none at all, its first frames still on their way,
    // or its sound server delivering in large blocks) sends silence: the peer, its routers and
    // NATs see a packet every 20 ms for the whole call, never a hole in the stream.
    const int rate = codec_->sampleRate;
    // Taking frames starts only with two in hand, so that one late microphone delivery does
    // not at once starve the clock.
    if (!primed_) {
        if (outQueue_.size() < 2) {
            guard.unlock();
            send(AudioFrame::silence(rate));
            return Duration::zero();
        }
        primed_ = true;
        sendBacklogTicks_ = 0;
    }
    if (outQueue_.empty()) {
        // The clock came too soon after the microphone: for a while it keeps a wider margin.
        primed_ = false;
        sendMargin_ = std::min<Duration>(sendMargin_ + sendMarginStep, framePeriod);
        sendWindowsSinceShortfall_ = 0;
        guard.unlock();
        send(AudioFrame::silence(rate));
        return Duration::zero();
    }
    Frame frame = std::move(outQueue_.front().frame);
    const Duration waited = at - outQueue_.front().arrived;
    outQueue_.pop_front();
    const Duration earlier = tuneSendClockLocked(waited);
    guard.unlock();
    send(std::move(frame));
    return earlier;
}

Duration RTPStream::tuneSendClockLocked(Duration waited)
{
    // Sending starts with two frames in hand, so from then on every frame waits a whole tick
    // longer than it must; frames that piled up (the sound server handed over a burst, the
    // capture thread was held up) would wait for good, since the microphone delivers exactly
    // as fast as the clock sends. And the clock's phase is chance: a frame that comes just
    // after a tick waits almost a whole period for the next. Every half second, the
    // shortest wait of the frames sent meanwhile (that of the latest frame) decides: more
    // than a frame over the margin lets the oldest waiting frame go unsent, and what is left
    // over (or missing) moves the clock, so that the latest frame waits the margin and no
    // longer. A packet then leaves a little early (or late) once; the stream stays whole.
    shortestSendWait_ = sendBacklogTicks_ == 0 ? waited : std::min(shortestSendWait_, waited);
    if (++sendBacklogTicks_ < JitterBuffer::backlogTicks)
        return Duration::zero();
    sendBacklogTicks_ = 0;
    // A margin widened by a late microphone frame narrows again by a step once the clock has
    // found a frame in hand at every tick for five seconds: a moment of load early in the
    // call is not paid for in delay until its end.
    if (++sendWindowsSinceShortfall_ >= sendMemoryWindows && sendMargin_ > sendMarginStep) {
        sendMargin_ -= sendMarginStep;
        sendWindowsSinceShortfall_ = 0;
    }
    Duration excess = shortestSendWait_ - sendMargin_;
    if (excess > framePeriod && !outQueue_.empty()) {
        outQueue_.pop_front();
        excess -= framePeriod;
    }
    // A millisecond either way is the clocks' noise, not worth a move.
    if (excess > -std::chrono::milliseconds(1) && excess < std::chrono::milliseconds(1))
        return Duration::zero();
    return std::clamp<Duration>(excess, -(framePeriod / 2), framePeriod - std::chrono::milliseconds(1));
}

void RTPStream::send(Frame frame)
{
    std::unique_lock guard(lock_);
    if (!remote_ || !sendEnabled_)
        return;
    std::vector<std::uint8_t> packet = makeHeaderLocked(codec_->payloadType, false, std::nullopt);
    timestamp_ += codec_->timestampsPerFrame();
    ++packetsSent_;
    const int rate = codec_->sampleRate;
    const IPv4Address to = *remote_;
    // Only this queue encodes; the encoder is taken out so that encoding runs unlocked.
    std::shared_ptr<AudioEncoder> encoder = encoder_;
    guard.unlock();

    const std::vector<std::uint8_t> payload = encoder->encode(atCodecRate(std::move(frame), rate).samples);
    packet.insert(packet.end(), payload.begin(), payload.end());
    socket_->send(packet, to);
}

AudioFrame RTPStream::atCodecRate(AudioFrame frame, int rate)
{
    if (frame.sampleRate == rate) {
        // A run of frames at another rate has ended (hold music gave way to the microphone):
        // the next one starts with a fresh filter, not with the old run's tail.
        sendResampler_.reset();
        return frame;
    }
    if (!sendResampler_ || sendResampler_->inputRate() != frame.sampleRate || sendResampler_->outputRate() != rate)
        sendResampler_ = std::make_unique<FrameResampler>(frame.sampleRate, rate);
    return sendResampler_->convert(frame);
}

void RTPStream::sendDTMF(char digit)
{
    std::uint8_t event;
    if (digit >= '0' && digit <= '9')
        event = static_cast<std::uint8_t>(digit - '0');
    else if (digit == '*')
        event = 10;
    else if (digit == '#')
        event = 11;
    else
        return;

    IPv4Address to;
    std::uint32_t timestamp;
    std::uint8_t payloadType;
    {
        std::lock_guard guard(lock_);
        if (!remote_ || !sendEnabled_)
            return;
        to = *remote_;
        timestamp = timestamp_;
        payloadType = dtmfPayloadType_;
    }
    // The seven packets leave 20 ms apart on the stream's queue. Each takes its sequence
    // number when it leaves, so none can carry a lower number than audio sent before it.
    std::weak_ptr<RTPStream> weak = weak_from_this();
    for (int i = 0; i < 7; ++i) {
        queue_->postAfter(framePeriod * i, [weak, to, payloadType, timestamp, event, i] {
            if (auto self = weak.lock())
                self->sendDTMFPacket(to, payloadType, timestamp, event, i);
        });
    }
}

void RTPStream::sendDTMFPacket(const IPv4Address& to, std::uint8_t payloadType, std::uint32_t timestamp, std::uint8_t event, int index)
{
    static constexpr std::uint16_t durations[7] = {160, 320, 480, 640, 800, 800, 800};
    std::vector<std::uint8_t> packet;
    {
        std::lock_guard guard(lock_);
        packet = makeHeaderLocked(payloadType, index == 0, timestamp);
    }
    const std::uint16_t duration = durations[index];
    packet.push_back(event);
    // The end bit on the last three packets, volume 10 on all.
    packet.push_back(index >= 4 ? 0x8A : 0x0A);
    packet.push_back(static_cast<std::uint8_t>(duration >> 8));
    packet.push_back(static_cast<std::uint8_t>(duration));
    socket_->send(packet, to);
}

RTPStream::Stats RTPStream::stats() const
{
    std::lock_guard guard(lock_);
    Stats stats;
    stats.payloadType = codec_->payloadType;
    stats.remote = remote_ ? addressText(*remote_) : std::string(MediaTexts::remoteUnknown);
    stats.lastSource = lastSource_ ? addressText(*lastSource_) : std::string(MediaTexts::none);
    stats.sent = packetsSent_;
    stats.received = packetsReceived_;
    stats.ignored = packetsIgnored_;
    const std::int64_t expected = sequenceReceived_ > 0 ? highestSequence_ - baseSequence_ + 1 : 0;
    stats.lost = std::max<std::int64_t>(0, expected - sequenceReceived_);
    stats.late = packetsLate_;
    stats.duplicate = packetsDuplicate_;
    stats.malformed = packetsMalformed_;
    stats.concealed = packetsConcealed_;
    stats.reordered = packetsReordered_;
    stats.jitterMs = jitterMs_;
    stats.bufferedPackets = static_cast<std::int64_t>(jitterBuffer_.size());
    stats.lastIgnoredType = lastIgnoredType_;
    stats.direction = mediaDirection(sendEnabled_, receiveEnabled_);
    return stats;
}

} // namespace rz
