#include "media/net/NetUtil.h"
#include "media/base/SIPError.h"
#include "media/net/UDPSocket.h"
#include "platform/engine/AsioQueue.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace rz {
namespace udp_socket_test {

int openDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

IPv4Address loopback(std::uint16_t port)
{
    return *NetUtil::parseIPv4Literal("127.0.0.1", port);
}

// Collects what a socket hands over, with a bounded wait.
struct Inbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<std::vector<std::uint8_t>, IPv4Address>> datagrams;
    std::atomic<bool> allOnQueue{true};

    UDPSocket::Handler handler(const std::shared_ptr<SerialQueue>& queue)
    {
        return [this, queue](std::vector<std::uint8_t> bytes, IPv4Address from) {
            allOnQueue = allOnQueue && queue->isCurrent();
            std::lock_guard guard(mutex);
            datagrams.emplace_back(std::move(bytes), from);
            arrived.notify_all();
        };
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, 3s, [&] { return datagrams.size() >= count; });
    }
};

TEST(UDPSocket, PortZeroBindsAnEphemeralPort)
{
    UDPSocket socket(0, std::make_shared<AsioQueue>("reziziriza.test"));
    EXPECT_NE(socket.localPort(), 0);
}

TEST(UDPSocket, BusyPortFailsWithGermanTextAndLeaksNoDescriptor)
{
    // Another program's socket holds the port, exclusively or with SO_REUSEADDR. On Linux a
    // second SO_REUSEADDR socket could bind the same port and take its datagrams away, so
    // ours must find the port busy either way.
    for (const bool holderAllowsSharing : {false, true}) {
        SCOPED_TRACE(holderAllowsSharing ? "holder allows sharing" : "exclusive holder");
        int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
        int one = 1;
        if (holderAllowsSharing) {
            ASSERT_EQ(::setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one), 0);
        }
        sockaddr_in any{};
        any.sin_family = AF_INET;
        ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
        socklen_t length = sizeof any;
        ::getsockname(holder, reinterpret_cast<sockaddr*>(&any), &length);
        const std::uint16_t port = ntohs(any.sin_port);

        const int before = openDescriptors();
        try {
            UDPSocket socket(port, std::make_shared<AsioQueue>("reziziriza.test"));
            ADD_FAILURE() << "bind should fail";
        } catch (const SIPError& error) {
            EXPECT_EQ(error.message(), "UDP-Port " + std::to_string(port) + " ist belegt. Ist noch ein anderes Telefonprogramm offen?");
        }
        EXPECT_EQ(openDescriptors(), before);
        ::close(holder);
    }
}

TEST(UDPSocket, DeliversDatagramsWholeOnItsQueueWithSender)
{
    auto queue = std::make_shared<AsioQueue>("reziziriza.test");
    UDPSocket receiver(0, queue);
    UDPSocket sender(0, std::make_shared<AsioQueue>("reziziriza.test2"));
    Inbox inbox;
    receiver.startReceiving(inbox.handler(queue));

    // 65,507 bytes: the longest payload an IPv4 UDP datagram can carry.
    std::vector<std::uint8_t> small{1, 2, 3};
    std::vector<std::uint8_t> empty;
    std::vector<std::uint8_t> large(9000, 0xAB);
    std::vector<std::uint8_t> largest(65507, 0xCD);
    sender.send(small, loopback(receiver.localPort()));
    sender.send(empty, loopback(receiver.localPort()));
    sender.send(large, loopback(receiver.localPort()));
    sender.send(largest, loopback(receiver.localPort()));
    sender.send(small, loopback(receiver.localPort()));
    ASSERT_TRUE(inbox.waitFor(4));

    std::lock_guard guard(inbox.mutex);
    ASSERT_EQ(inbox.datagrams.size(), 4u); // the empty datagram never arrives
    EXPECT_EQ(inbox.datagrams[0].first, small);
    EXPECT_EQ(inbox.datagrams[1].first, large);
    EXPECT_EQ(inbox.datagrams[2].first, largest);
    EXPECT_EQ(inbox.datagrams[3].first, small);
    EXPECT_EQ(inbox.datagrams[0].second, loopback(sender.localPort()));
    EXPECT_TRUE(inbox.allOnQueue);
}

TEST(UDPSocket, ADatagramLongerThanTheBufferIsDroppedAndReportedNeverHandedOnCut)
{
    auto queue = std::make_shared<AsioQueue>("reziziriza.test");
    UDPSocket receiver(0, queue, 64);
    UDPSocket sender(0, std::make_shared<AsioQueue>("reziziriza.test2"));
    Inbox inbox;
    std::mutex droppedMutex;
    std::vector<std::pair<std::size_t, IPv4Address>> dropped;
    std::atomic<bool> droppedOnQueue{true};
    receiver.startReceiving(inbox.handler(queue), [&](std::size_t size, IPv4Address from) {
        droppedOnQueue = droppedOnQueue && queue->isCurrent();
        std::lock_guard guard(droppedMutex);
        dropped.emplace_back(size, from);
    });

    const std::vector<std::uint8_t> fits(64, 1);
    const std::vector<std::uint8_t> tooLong(65, 2);
    const std::vector<std::uint8_t> last{3};
    for (const auto* datagram : {&fits, &tooLong, &last})
        sender.send(*datagram, loopback(receiver.localPort()));
    ASSERT_TRUE(inbox.waitFor(2));

    {
        std::lock_guard guard(inbox.mutex);
        ASSERT_EQ(inbox.datagrams.size(), 2u);
        EXPECT_EQ(inbox.datagrams[0].first, fits);
        EXPECT_EQ(inbox.datagrams[1].first, last);
    }
    // The report is posted before the datagram after it, on the same queue.
    std::lock_guard guard(droppedMutex);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].first, 65u);
    EXPECT_EQ(dropped[0].second, loopback(sender.localPort()));
    EXPECT_TRUE(droppedOnQueue);
}

TEST(UDPSocket, CloseClosesExactlyOnceWhetherReceivingOrNot)
{
    auto queue = std::make_shared<AsioQueue>("reziziriza.test");
    UDPSocket idle(0, queue);
    const std::uint16_t idlePort = idle.localPort();
    UDPSocket active(0, queue);
    Inbox inbox;
    active.startReceiving(inbox.handler(queue));
    const std::uint16_t activePort = active.localPort();
    idle.close();
    active.close();

    // Both descriptors are closed: their ports are free again for an exclusive bind.
    for (std::uint16_t port : {idlePort, activePort}) {
        int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        EXPECT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << port;
        ::close(probe);
    }
    // New descriptors take the lowest free numbers, the sockets' old ones among them; closing
    // again must leave them alone. (Counting the process's descriptors instead would also count
    // whatever the runtime's own threads open and close meanwhile.)
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    idle.close();
    active.close();
    EXPECT_NE(::fcntl(pipeEnds[0], F_GETFD), -1);
    EXPECT_NE(::fcntl(pipeEnds[1], F_GETFD), -1);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    // Sending on a closed socket does nothing.
    std::vector<std::uint8_t> bytes{1};
    active.send(bytes, loopback(9));
}

TEST(UDPSocket, SendAndCloseFromDifferentThreadsAreSafe)
{
    auto queue = std::make_shared<AsioQueue>("reziziriza.test");
    UDPSocket target(0, queue);
    for (int round = 0; round < 20; ++round) {
        UDPSocket socket(0, queue);
        Inbox inbox;
        socket.startReceiving(inbox.handler(queue));
        std::atomic<bool> stop{false};
        std::thread sender([&] {
            std::vector<std::uint8_t> bytes(160, 1);
            while (!stop)
                socket.send(bytes, loopback(target.localPort()));
        });
        std::this_thread::sleep_for(1ms);
        socket.close();
        stop = true;
        sender.join();
    }
}

} // namespace udp_socket_test
} // namespace rz
