// Whatever the registrar (or anyone else) sends while we register or unregister is logged,
// answered or dropped, and never crashes the client: challenges with any parameters,
// answers with any expiry, requests of any method.
#include "platform/engine/VirtualTime.h"
#include "sip/SIPClient.h"
#include "sip/SIPClientTestPeer.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // First byte: bit 0 unregistering, bit 1 sent by a stranger; the rest is the datagram.
    const std::uint8_t mode = data[0];
    auto time = rz::VirtualTime::create();
    auto client = rz::SIPClient::create([](const rz::SIPEvent&) {},
                                        {.mainThread = [](std::function<void()> work) { work(); },
                                         .queues = time,
                                         .random = std::make_shared<rz::SeededRandom>(1)});
    rz::SIPClientTestPeer peer(*client);
    rz::SIPConfig config;
    config.username = "620";
    config.password = "secret";
    config.displayName = "Fuzz";
    config.domain = "fritz.box";
    rz::IPv4Address registrar{{192, 168, 178, 1}, 5060};
    peer.pretendRegistering(config, registrar, "fuzzcallid@127.0.0.1", (mode & 1) != 0);
    const rz::IPv4Address from = (mode & 2) ? rz::IPv4Address{{192, 168, 178, 66}, 5060} : registrar;
    peer.receive({data + 1, size - 1}, from);
    // Let every timer the datagram started run out.
    time->advance(std::chrono::hours(24));
    (void)client->logEntries();
    return 0;
}
