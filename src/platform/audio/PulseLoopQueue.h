#pragma once

#include "platform/audio/PulseConnection.h"
#include "platform/engine/SerialQueue.h"

#include <deque>
#include <memory>
#include <string>

namespace rz {

// A serial queue on the loop thread of a PulseAudio connection, for work that hands frames to
// that connection's streams or takes them from there. A frame written from another thread
// reaches the server only once the loop thread has been woken to send it; written from here,
// it goes out in the same wake-up, and no other thread wakes for it. Waking a thread can cost
// more than all the work a call's frame needs.
//
// Work runs with the loop's lock held, like the streams' own callbacks: it must not wait, and
// whatever it locks must never be held by a thread that then takes the loop's lock. Deadlines
// are kept to the millisecond the loop's poll() counts in.
class PulseLoopQueue : public SerialQueue, public std::enable_shared_from_this<PulseLoopQueue> {
public:
    // Null when the connection has no loop (PulseAudio could not make one).
    static std::shared_ptr<PulseLoopQueue> on(std::shared_ptr<PulseConnection> connection, std::string label);

    void post(std::function<void()> work) override;
    std::shared_ptr<Timer> postAt(SteadyTime deadline, std::function<void()> work) override;
    SteadyTime now() const override { return SteadyClock::now(); }
    bool isCurrent() const override { return connection_->inLoopThread(); }
    const std::string& label() const override { return label_; }

private:
    PulseLoopQueue(std::shared_ptr<PulseConnection> connection, std::string label);
    // On the loop: the posted work, oldest first.
    void runPosted();

    const std::shared_ptr<PulseConnection> connection_;
    const std::string label_;
    std::deque<std::function<void()>> posted_; // with the loop's lock
};

} // namespace rz
