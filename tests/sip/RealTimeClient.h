#pragma once

#include "platform/audio/AudioBackend.h"
#include "sip/SIPClient.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rz::test {

// A SIP client on real queues, as in production, for calls with real peers and real sound:
// its events arrive on a thread standing in for the main thread and are kept in order.
class RealTimeClient {
public:
    // With an audio engine on `sound` when given; on `queues` when given, else on the
    // production queues, whose audio threads are raised.
    explicit RealTimeClient(std::shared_ptr<AudioBackend> sound = nullptr, std::shared_ptr<QueueFactory> queues = nullptr);
    ~RealTimeClient();

    std::shared_ptr<SIPClient> client;

    std::vector<SIPEvent> events() const;
    bool has(const SIPEvent& event) const;
    // Waits until `event` has arrived, at most `limit`.
    bool waitFor(const SIPEvent& event, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
    bool waitFor(const std::function<bool(const std::vector<SIPEvent>&)>& done, std::chrono::milliseconds limit);
    // The signalling port, as our first logged message shows it; 0 before anything was sent.
    std::uint16_t signallingPort() const;
    // The SIP log's summaries, "> " before what we sent and "< " before what we received.
    std::vector<std::string> signalling() const;

    // The registration has come to an end, whatever it was.
    static bool registrationSettled(const std::vector<SIPEvent>& events);

private:
    std::shared_ptr<SerialQueue> main_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<SIPEvent> events_;
};

} // namespace rz::test
