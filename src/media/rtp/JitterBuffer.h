#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace rz {

// The playout buffer of one RTP stream and its decisions, apart from any clock, socket or
// codec: packets go in by extended sequence number as they arrive, and every tick of the
// playout clock asks what to hand out next. Payloads stay encoded; the stream decodes what it
// is told to play and fades the last frame where it is told to conceal.
//
// - Playout starts once 3 packets are buffered, with the smallest number, and then moves on by
//   one number per tick. A missing number is concealed, at most 5 in a row; the sixth gives
//   up: playout goes quiet and starts again once 3 packets are buffered.
// - A packet behind playout is late and dropped, unless playout is concealing a gap with
//   nothing buffered: a packet of that gap plays next (it came late, and the buffer is
//   deeper by the frames concealed from then on); an older one means the peer is back after a
//   pause, and playout starts over with it.
// - At most 12 packets are kept; the smallest goes first, and playout skips past it.
// - A backlog (packets still waiting after a tick took its own) above the 2 that the start
//   leaves, held for half a second, is cut by one packet at a time: after a stall of the
//   receiving thread or a burst from the network the delay comes back down instead of
//   staying.
//
// Not thread-safe: the stream calls it under its lock.
class JitterBuffer {
public:
    using Payload = std::vector<std::uint8_t>;

    static constexpr std::size_t targetPackets = 3;
    static constexpr std::size_t maxPackets = 12;
    static constexpr int maxConcealedInARow = 5;
    static constexpr std::size_t maxBacklog = targetPackets - 1;
    static constexpr int backlogTicks = 25;

    enum class Arrival { stored, late, duplicate };

    struct Playout {
        enum class Kind {
            wait,    // not playing (collecting packets, or stopped after a long gap): nothing to hand out
            play,    // decode `payload`, the packet numbered `sequence`
            conceal, // the packet numbered `sequence` is missing: fade the last frame
            giveUp,  // too long a gap: playout stops, hand out nothing and forget the last frame
        };
        Kind kind = Kind::wait;
        std::int64_t sequence = 0;
        Payload payload;
    };

    Arrival insert(std::int64_t sequence, Payload payload);
    // One tick of the playout clock.
    Playout tick();
    // Empties the buffer and stops playout.
    void reset();

    std::size_t size() const { return packets_.size(); }
    bool playing() const { return primed_; }
    std::optional<std::int64_t> nextSequence() const { return playoutSequence_; }
    // Packets dropped unplayed to cut a backlog, since the buffer was made.
    std::int64_t trimmed() const { return trimmed_; }

private:
    void stopPlayout();
    void watchBacklog();

    std::map<std::int64_t, Payload> packets_;
    std::optional<std::int64_t> playoutSequence_;
    bool primed_ = false;
    int consecutiveMissing_ = 0;
    // The fewest packets left waiting after a tick, over the ticks counted so far.
    std::size_t lowestBacklog_ = 0;
    int backlogTicksCounted_ = 0;
    std::int64_t trimmed_ = 0;
};

} // namespace rz
