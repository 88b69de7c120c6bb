#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace rz::test {

// The far end's media in a real call, on threads of its own, so that it speaks for the whole
// call whatever the test's own thread is blocked in (a screenshot, xdotool, a wait for a
// process). A UDP socket on 127.0.0.1 keeps the payload of every packet of `payloadType` that
// the phone sends; from the phone's first packet on, which tells where the phone listens (it
// answers only the address its own SDP named), it sends `voice` back in 160-byte packets
// every 20 ms, round and round.
//
// Listening and speaking are two threads: a far end on another machine sends on its own
// clock whatever reaches it, so the sends are never held up by reading the phone's packets
// (nor by the lock that keeps them). The speaking thread sleeps to each packet's due time on
// an absolute schedule, so that the time it takes to wake and send adds no drift.
class SpeakingFarEnd {
public:
    using Clock = std::chrono::steady_clock;

    // `onThread` runs first on each of the far end's threads: a benchmark on a loaded machine
    // raises them there, as the far end's own machine would keep its timing.
    SpeakingFarEnd(std::uint8_t payloadType, std::vector<std::uint8_t> voice, std::function<void()> onThread = {});
    ~SpeakingFarEnd();
    SpeakingFarEnd(const SpeakingFarEnd&) = delete;
    SpeakingFarEnd& operator=(const SpeakingFarEnd&) = delete;

    std::uint16_t port() const { return port_; }
    // Packets of the payload type received so far.
    int packets() const { return packets_.load(); }
    // Their payloads, one after the other.
    std::vector<std::uint8_t> received() const;
    // When the phone's first packet came.
    std::optional<Clock::time_point> firstPacket() const;
    // How punctual both directions were: the far end's own sends (a send that left more than
    // 40 ms after it was due is a hole the phone has to conceal, not the phone's fault), and
    // the phone's packets as they came in (a pause over 60 ms is a shortfall of its send clock).
    struct Timing {
        int lateSends = 0;
        std::chrono::milliseconds latestSend{0};
        int longPauses = 0;
        std::chrono::milliseconds longestPause{0};
        // When each late send and each pause over 40 ms ended, and how long it was (the
        // first hundred of each), to set beside what was heard at the same moment.
        struct Moment {
            Clock::time_point at;
            std::chrono::milliseconds length;
        };
        std::vector<Moment> lateSendsAt;
        std::vector<Moment> pausesAt;
    };
    Timing timing() const;
    // Speaks to the phone's `port` from now on, without waiting for its first packet (as a
    // far end that starts talking the moment its 200 OK is out). Before speaking started only.
    void speakTo(std::uint16_t port);

private:
    void listen();
    void readAll();
    void speakOnTime();
    void speak();

    const std::uint8_t payloadType_;
    const std::vector<std::uint8_t> voice_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<int> packets_{0};
    std::atomic<bool> running_{true};

    mutable std::mutex lock_;
    std::condition_variable speakingStarted_; // with lock_
    std::vector<std::uint8_t> received_;
    std::optional<Clock::time_point> firstPacket_;
    // Where and since when the far end speaks.
    std::uint16_t phonePort_ = 0;
    std::optional<Clock::time_point> speakingSince_;
    std::optional<Clock::time_point> lastPacket_;
    Timing timing_;
    // On the speaking thread only.
    std::uint16_t target_ = 0;
    std::uint16_t sequence_ = 0;
    std::size_t offset_ = 0;
    std::thread listening_;
    std::thread speaking_;
};

} // namespace rz::test
