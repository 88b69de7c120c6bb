#include "media/rtp/JitterBuffer.h"

#include <algorithm>

namespace rz {

JitterBuffer::Arrival JitterBuffer::insert(std::int64_t sequence, Payload payload)
{
    if (playoutSequence_ && sequence < *playoutSequence_) {
        if (!packets_.empty() || consecutiveMissing_ == 0)
            return Arrival::late;
        if (sequence >= *playoutSequence_ - consecutiveMissing_) {
            // One of the packets just concealed, with nothing after it here yet: it came late,
            // not lost. It plays at the next tick and the stream goes on after it, so the
            // concealed frames stand in for a wait and the buffer is that much deeper from now
            // on: it grows by what the network took, without a pause.
            playoutSequence_ = sequence;
            consecutiveMissing_ = 0;
        } else {
            // Older than the gap: the peer is back after a pause that outlasted the buffer, so
            // start over from this packet instead of dropping it.
            stopPlayout();
        }
    }
    if (packets_.contains(sequence))
        return Arrival::duplicate;
    packets_[sequence] = std::move(payload);
    while (packets_.size() > maxPackets) {
        const std::int64_t dropped = packets_.begin()->first;
        packets_.erase(packets_.begin());
        if (playoutSequence_ && dropped >= *playoutSequence_)
            playoutSequence_ = dropped + 1;
    }
    return Arrival::stored;
}

JitterBuffer::Playout JitterBuffer::tick()
{
    if (!primed_) {
        if (packets_.size() < targetPackets)
            return {};
        playoutSequence_ = packets_.begin()->first;
        primed_ = true;
        consecutiveMissing_ = 0;
        backlogTicksCounted_ = 0;
    } else if (!playoutSequence_) {
        return {};
    }

    Playout playout;
    playout.sequence = *playoutSequence_;
    auto entry = packets_.find(*playoutSequence_);
    if (entry != packets_.end()) {
        playout.kind = Playout::Kind::play;
        playout.payload = std::move(entry->second);
        packets_.erase(entry);
        consecutiveMissing_ = 0;
    } else if (++consecutiveMissing_ > maxConcealedInARow) {
        // Too long a gap to paper over: go quiet and collect a new start.
        stopPlayout();
        playout.kind = Playout::Kind::giveUp;
        return playout;
    } else {
        playout.kind = Playout::Kind::conceal;
    }
    ++*playoutSequence_;
    watchBacklog();
    return playout;
}

void JitterBuffer::watchBacklog()
{
    // Packets arriving late and bunched drain again by themselves; a backlog that stays has
    // nothing to drain it, since packets come exactly as fast as they are played.
    const std::size_t waiting = packets_.size();
    lowestBacklog_ = backlogTicksCounted_ == 0 ? waiting : std::min(lowestBacklog_, waiting);
    if (++backlogTicksCounted_ < backlogTicks)
        return;
    backlogTicksCounted_ = 0;
    if (lowestBacklog_ <= maxBacklog)
        return;
    // The oldest waiting packet goes unplayed; the next tick plays the one after it.
    auto oldest = packets_.lower_bound(*playoutSequence_);
    if (oldest == packets_.end())
        return;
    playoutSequence_ = oldest->first + 1;
    packets_.erase(oldest);
    ++trimmed_;
}

void JitterBuffer::reset()
{
    packets_.clear();
    stopPlayout();
}

void JitterBuffer::stopPlayout()
{
    playoutSequence_.reset();
    primed_ = false;
    consecutiveMissing_ = 0;
    backlogTicksCounted_ = 0;
}

} // namespace rz
