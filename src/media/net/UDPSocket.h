#pragma once

#include "media/net/IPv4Address.h"
#include "platform/engine/SerialQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace rz {

// A bound IPv4 UDP socket that hands every received datagram to its owner's serial queue.
// Sending may happen from any thread, also while another thread closes the socket.
// The owner calls close() when done; releasing the object alone also closes it.
class UDPSocket {
public:
    using Handler = std::function<void(std::vector<std::uint8_t> datagram, IPv4Address from)>;
    // A datagram that did not fit the receive buffer: its real size and its sender.
    using DropHandler = std::function<void(std::size_t size, IPv4Address from)>;
    // The largest UDP payload a 16-bit length allows; no IPv4 datagram is longer.
    static constexpr std::size_t maxDatagram = 65535;

    // Binds 0.0.0.0:port (0 for an ephemeral port) and receives datagrams of up to
    // `receiveBuffer` bytes whole. Throws SIPError.
    UDPSocket(std::uint16_t port, std::shared_ptr<SerialQueue> queue, std::size_t receiveBuffer = maxDatagram);
    ~UDPSocket();
    UDPSocket(const UDPSocket&) = delete;
    UDPSocket& operator=(const UDPSocket&) = delete;

    std::uint16_t localPort() const { return localPort_; }
    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

    // Call once. Every datagram arrives whole, on the owner's queue; empty ones never. One
    // longer than the receive buffer is never handed on cut short: it is dropped, written to
    // the standard error and told to `onDropped` (on the owner's queue) when given.
    void startReceiving(Handler handler, DropHandler onDropped = nullptr);
    // Asks the system to note when each datagram comes, for readWaiting(). Call it early: the
    // system may need a moment before it starts, and a datagram that came before counts as
    // arrived when it is read.
    void timeArrivals();
    // For an owner that takes datagrams on its own clock instead of being woken for each one:
    // hands every datagram waiting now, at most `limit`, to `handler` with the moment it came
    // (on the steady clock; see timeArrivals()), and returns how many. Never blocks. Call on
    // the owner's queue, and not on a socket that startReceiving() started. A datagram longer
    // than the receive buffer goes to `onDropped` instead, as there.
    using TimedHandler =
        std::function<void(std::span<const std::uint8_t> datagram, const IPv4Address& from, SteadyTime arrived)>;
    std::size_t readWaiting(const TimedHandler& handler, const DropHandler& onDropped = nullptr, std::size_t limit = 64);
    // Errors are neither reported nor retried.
    void send(std::span<const std::uint8_t> bytes, const IPv4Address& to);
    // Closes the descriptor exactly once; no datagram is handed over afterwards.
    void close();

private:
    struct State;
    std::uint16_t localPort_ = 0;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<State> state_;
};

} // namespace rz
