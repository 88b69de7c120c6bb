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
    static constexpr std::size_t maxDatagram = 8192;

    // Binds 0.0.0.0:port (0 for an ephemeral port). Throws SIPError.
    UDPSocket(std::uint16_t port, std::shared_ptr<SerialQueue> queue);
    ~UDPSocket();
    UDPSocket(const UDPSocket&) = delete;
    UDPSocket& operator=(const UDPSocket&) = delete;

    std::uint16_t localPort() const { return localPort_; }
    const std::shared_ptr<SerialQueue>& queue() const { return queue_; }

    // Call once. Datagrams of more than 8192 bytes arrive cut to 8192; empty ones never.
    void startReceiving(Handler handler);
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
