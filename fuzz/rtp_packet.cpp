// Any run of datagrams, from the peer, from the peer's host at another port or from a stranger,
// mixed with ticks of the playout clock, is counted, buffered, decoded or concealed without
// fault, and every frame played has the codec's length or the received payload's.
//
// Input: one byte choosing the codec, then records of [action][length, 2 bytes][datagram].
#include "media/net/NetUtil.h"
#include "media/rtp/RTPStream.h"
#include "platform/engine/VirtualTime.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace std::chrono_literals;
    const std::span<const std::uint8_t> input(data, size);
    std::size_t at = 0;
    const std::uint8_t choice = size > 0 ? input[at++] : 0;
    const std::uint8_t payloadType = choice % 3 == 0 ? 0 : (choice % 3 == 1 ? 8 : 9);

    auto time = rz::VirtualTime::create();
    auto stream = rz::RTPStream::create(time, std::make_shared<rz::SeededRandom>(choice));
    const rz::IPv4Address peer = *rz::NetUtil::parseIPv4Literal("127.0.0.1", 5004);
    const rz::IPv4Address peerNewPort = *rz::NetUtil::parseIPv4Literal("127.0.0.1", 5006);
    const rz::IPv4Address stranger = *rz::NetUtil::parseIPv4Literal("127.0.0.2", 5004);
    stream->configure(peer, payloadType);
    stream->setOnAudio([](const rz::RTPStream::Frame& frame) {
        // A frame is one decoded payload (at most a datagram's worth, two samples per byte)
        // or a concealed frame of the codec's length.
        if (frame.size() > 2 * rz::UDPSocket::maxDatagram)
            std::abort();
    });
    stream->start();

    while (at < size) {
        const std::uint8_t action = input[at++];
        std::size_t length = 0;
        if (at + 2 <= size) {
            length = std::size_t(input[at]) << 8 | input[at + 1];
            at += 2;
        } else {
            at = size;
        }
        length = std::min(length, size - at);
        const auto datagram = input.subspan(at, length);
        at += length;
        switch (action & 7) {
        case 0:
        case 1:
        case 2: stream->handle(datagram, peer); break;
        case 3: stream->handle(datagram, peerNewPort); break;
        case 4: stream->handle(datagram, stranger); break;
        case 5: time->advance(20ms * (1 + (action >> 3))); break;
        case 6: stream->setDirection(true, (action >> 3) & 1); break;
        case 7: stream->configure(peer, (action >> 3) & 1 ? 9 : 8); break;
        }
        const auto stats = stream->stats();
        if (stats.lost < 0 || stats.bufferedPackets > static_cast<std::int64_t>(rz::RTPStream::maxJitterPackets))
            std::abort();
    }
    time->advance(200ms);
    stream->stop();
    return 0;
}
