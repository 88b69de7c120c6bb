#pragma once

#include "media/base/AudioFrame.h"
#include "media/rtp/JitterBuffer.h"
#include "media/codec/AudioCodec.h"
#include "media/net/IPv4Address.h"
#include "media/resample/FrameResampler.h"
#include "media/rtp/MediaDirection.h"
#include "media/net/UDPSocket.h"
#include "platform/engine/Random.h"
#include "platform/engine/SerialQueue.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rz {

// The voice of one call leg over its own UDP port: one RTP packet every 20 ms from a strict
// send clock, a small jitter buffer played out on a second strict 20 ms clock with short
// gaps concealed, the codecs of AudioCodec, RFC 4733 DTMF and counters for the diagnostics.
// No RTCP.
//
// Frames are 20 ms of signed 16-bit mono at the rate they carry. Frames to send are brought
// to the codec's rate by a FrameResampler; played frames come at the codec's rate (8 kHz for G.711, 16 kHz for
// G.722). Everything may be called from any thread; one lock guards the state and is never
// held while calling the frame source or the audio handler.
class RTPStream : public std::enable_shared_from_this<RTPStream> {
public:
    using Frame = AudioFrame;
    // Yields the next frame to send; one that is not 20 ms long at its rate sends silence.
    using FrameSource = std::function<Frame()>;
    using AudioHandler = std::function<void(const Frame&)>;

    static constexpr std::uint8_t defaultPayloadType = AudioCodec::standardPayloadType;
    static constexpr std::uint8_t defaultDTMFPayloadType = 101;
    static constexpr std::size_t targetJitterPackets = JitterBuffer::targetPackets;
    static constexpr std::size_t maxJitterPackets = JitterBuffer::maxPackets;
    static constexpr int maxConcealedInARow = JitterBuffer::maxConcealedInARow;
    static constexpr std::size_t maxQueuedFrames = 6;
    static constexpr std::chrono::milliseconds framePeriod{20};

    struct Stats {
        std::uint8_t payloadType = defaultPayloadType;
        std::string remote;     // "address:port", or "– (noch unbekannt)"
        std::string lastSource; // "address:port", or "–"
        std::int64_t sent = 0;
        std::int64_t received = 0;
        std::int64_t ignored = 0;
        std::int64_t lost = 0;
        std::int64_t late = 0;
        std::int64_t duplicate = 0;
        std::int64_t malformed = 0;
        std::int64_t concealed = 0;
        std::int64_t reordered = 0;
        double jitterMs = 0;
        std::int64_t bufferedPackets = 0;
        std::optional<std::uint8_t> lastIgnoredType;
        MediaDirection direction = MediaDirection::sendrecv;
    };

    // Makes the queue "reziziriza.rtp", draws sequence, timestamp and SSRC, and binds an
    // ephemeral port. Throws SIPError when the socket cannot be opened. Nothing moves before
    // start().
    //
    // One queue, and so one thread, runs both clocks and reads the socket: the stream's own,
    // or the one that reads the microphone and feeds the speaker (setClockQueue). Waking is
    // most of what a call costs the processor, so a received packet wakes nobody: each tick of
    // either clock first takes the datagrams that have come, timed by the system as they came.
    // The playout clock plays only at its ticks anyway, so a packet is never heard later for
    // it, and the jitter buffer reads the system's arrival times as if it had been woken for
    // each packet. On a queue of a VirtualTime (tests) the socket hands each datagram over as
    // it comes, timed by the queue's clock.
    static std::shared_ptr<RTPStream> create(const std::shared_ptr<QueueFactory>& queues,
                                             std::shared_ptr<RandomSource> random);
    ~RTPStream();
    RTPStream(const RTPStream&) = delete;
    RTPStream& operator=(const RTPStream&) = delete;

    std::uint16_t localPort() const;

    // Where the peer's SDP says to send, and the negotiated codec (a type outside AudioCodec's
    // table counts as the standard codec); absent DTMF type keeps the current one. A new codec
    // gets a fresh encoder and decoder. Resets the receive side.
    void configure(const IPv4Address& remote, std::uint8_t payloadType,
                   std::optional<std::uint8_t> dtmfPayloadType = std::nullopt);
    void setDirection(bool send, bool receive);
    // Runs both clocks on `queue` instead of the stream's own: the thread that reads the
    // microphone and feeds the speaker. A frame played there reaches the sound server in the
    // same wake-up, and a microphone frame that comes within the send margin before its tick
    // is sent at once, as if at the tick, instead of waking the thread again for it. Before
    // start(); nothing keeps the stream's own queue.
    void setClockQueue(std::shared_ptr<SerialQueue> queue);
    // Starts receiving and both clocks (first ticks 20 ms from now). Once per stream.
    void start();
    // Stops both clocks, closes the socket and drops the callbacks; the statistics stay.
    void stop();

    // A microphone frame. Only the newest six wait for the send clock. Every half second the
    // clock follows the microphone: when every frame sent meanwhile had waited longer than a
    // frame and a margin, the oldest goes unsent, and the clock's next tick moves so that
    // the latest frame waits only the margin (4 ms, 4 ms more after each tick that found no
    // frame, at most a period, and 4 ms less again after each five seconds without one).
    // Handed over on the clocks' own thread, a frame due for the next tick within that margin
    // is sent at once.
    void enqueue(Frame frame);
    // Setting it, also to nothing, empties the microphone queue.
    void setFrameSource(FrameSource source);
    FrameSource frameSource() const;
    // Receives every played-out frame; while unset, playout does not run.
    void setOnAudio(AudioHandler handler);
    AudioHandler onAudio() const;

    // "0"-"9", "*" and "#" as seven RFC 4733 event packets over 120 ms; anything else sends
    // nothing.
    void sendDTMF(char digit);

    Stats stats() const;

    // One received datagram, arrived now. The socket of a stream on a virtual clock hands
    // every datagram here on the stream's queue; it is public so that crafted datagrams can be
    // fed in directly.
    void handle(std::span<const std::uint8_t> datagram, const IPv4Address& from);

private:
    RTPStream(const std::shared_ptr<QueueFactory>& queues, std::shared_ptr<RandomSource> random);

    enum class Clock { pace, playout };
    std::shared_ptr<Timer> clock(SerialQueue& queue, SteadyTime first, void (RTPStream::*tick)());
    // On the clocks' queue: the clock's ticks from the next one on come `earlier` than planned
    // (negative: later).
    void moveClock(Clock which, Duration earlier);
    void receive(std::span<const std::uint8_t> datagram, const IPv4Address& from, SteadyTime arrived);
    // At every tick on a real clock: the datagrams that came since the last one.
    void takeArrivals();
    void paceTick();
    // The send tick due at `at`, run now; returns how much earlier (negative: later) the clock's
    // next tick is to come.
    Duration sendTick(SteadyTime at);
    void playoutTick();
    void send(Frame frame);
    // On the clocks' queue only.
    AudioFrame atCodecRate(AudioFrame frame, int rate);
    // Every frame sent: returns how much earlier (negative: later) the clock's next tick is to come.
    Duration tuneSendClockLocked(Duration waited);
    // Every packet received (also one too late to play): how late it came against the
    // sender's 20 ms grid.
    void noteArrivalLocked(std::int64_t sequence, SteadyTime arrived);
    // Every tick that plays packet `sequence`: how much earlier (negative: later) the playout
    // clock's next tick is to come.
    Duration tunePlayoutClockLocked(std::int64_t sequence);
    void sendDTMFPacket(const IPv4Address& to, std::uint8_t payloadType, std::uint32_t timestamp,
                        std::uint8_t event, int index);
    std::vector<std::uint8_t> makeHeaderLocked(std::uint8_t payloadType, bool marker,
                                               std::optional<std::uint32_t> fixedTimestamp);
    void resetReceiveBufferLocked(bool keepSequenceState);
    Frame conceal(const Frame& lastFrame) const;

    std::shared_ptr<RandomSource> random_;
    std::shared_ptr<SerialQueue> queue_;
    // Where both clocks run: queue_ unless set otherwise before start().
    std::shared_ptr<SerialQueue> clockQueue_;
    std::unique_ptr<UDPSocket> socket_;
    // The queue runs on the steady clock that the system's arrival times are read against.
    const bool takesArrivalsOnTicks_;

    mutable std::mutex lock_;
    // Where packets go; follows the peer's port when it changes (symmetric latching).
    std::optional<IPv4Address> remote_;
    // The address the peer's SDP named. Latching follows only senders at this IPv4 address.
    std::optional<IPv4Address> configuredRemote_;
    const AudioCodec* codec_ = &AudioCodec::of(defaultPayloadType);
    std::uint8_t dtmfPayloadType_ = defaultDTMFPayloadType;
    bool sendEnabled_ = true;
    bool receiveEnabled_ = true;
    std::uint16_t sequence_ = 0;
    std::uint32_t timestamp_ = 0;
    std::uint32_t ssrc_ = 0;
    struct QueuedFrame {
        Frame frame;
        SteadyTime arrived;
    };
    std::deque<QueuedFrame> outQueue_;
    bool primed_ = false;
    // The shortest wait of a frame sent, over the sends counted so far.
    Duration shortestSendWait_{};
    int sendBacklogTicks_ = 0;
    static constexpr Duration sendMarginStep = std::chrono::milliseconds(4);
    // A microphone frame this much earlier than its tick's margin still brings the tick forward.
    static constexpr Duration earlyTickSlack = std::chrono::milliseconds(2);
    // How long the latest microphone frame is meant to wait for its tick.
    Duration sendMargin_ = sendMarginStep;
    // Windows of sends since a tick last found no microphone frame in hand.
    int sendWindowsSinceShortfall_ = 0;
    // How long a wider margin is kept after a tick found no frame, in windows of sends (5 s).
    static constexpr int sendMemoryWindows = 10;
    // The deadlines of the two clocks' next ticks.
    SteadyTime nextPaceTick_{};
    SteadyTime nextPlayoutTick_{};
    // The sender's grid: when packet 0 would have come, had every packet come 20 ms after the
    // one before it, as the first one counted did. Absent until a packet is counted.
    std::optional<SteadyTime> gridStart_;
    // How late against the grid the latest packet came, over the current window of playout
    // ticks, and over each of the windows before it (newest last, at most
    // playoutMemoryWindows).
    std::optional<Duration> windowLateness_;
    std::deque<Duration> recentLateness_;
    int playoutTicksCounted_ = 0;
    // How long a late packet is remembered, in windows of playout ticks (2 s). Longer keeps
    // the delay of a rare late packet for longer; under load a late packet comes every few
    // seconds anyway, and one that comes after it was forgotten costs a concealed frame.
    static constexpr std::size_t playoutMemoryWindows = 4;
    // How long the latest packet remembered is to wait for its tick.
    static constexpr Duration playoutMargin = std::chrono::milliseconds(3);
    bool started_ = false;
    bool stopped_ = false;
    std::shared_ptr<Timer> paceTimer_;
    std::shared_ptr<Timer> playoutTimer_;
    AudioHandler onAudio_;
    FrameSource frameSource_;
    JitterBuffer jitterBuffer_;
    std::shared_ptr<AudioEncoder> encoder_;
    // Brings frames that come at another rate than the codec's (hold music and announcements
    // at 8 kHz in a G.722 call) to the codec's rate. Used on the clocks' queue only, unlocked.
    std::unique_ptr<FrameResampler> sendResampler_;
    std::unique_ptr<AudioDecoder> decoder_;
    Frame lastPlayoutFrame_ = AudioFrame::silence(codec_->sampleRate);

    std::int64_t packetsSent_ = 0;
    std::int64_t packetsReceived_ = 0;
    std::int64_t packetsIgnored_ = 0;
    std::int64_t packetsLate_ = 0;
    std::int64_t packetsDuplicate_ = 0;
    std::int64_t packetsMalformed_ = 0;
    std::int64_t packetsConcealed_ = 0;
    std::int64_t packetsReordered_ = 0;
    std::optional<std::uint8_t> lastIgnoredType_;
    std::optional<IPv4Address> lastSource_;
    double jitterMs_ = 0;
    std::optional<double> lastTransit_;
    std::optional<std::uint32_t> remoteSSRC_;
    std::int64_t baseSequence_ = 0;
    std::int64_t highestSequence_ = 0;
    std::int64_t sequenceReceived_ = 0;
};

} // namespace rz
