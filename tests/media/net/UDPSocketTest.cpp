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

// An owner that takes its datagrams on its own clock (a call's stream, at each tick) must see
// when each one came, not when it was taken: the jitter buffer's timing rests on it.
TEST(UDPSocket, ReadWaitingTakesWhatCameWithTheSystemsArrivalTimesAndNeverBlocks)
{
    auto queue = std::make_shared<AsioQueue>("reziziriza.test");
    UDPSocket receiver(0, queue, 64);
    UDPSocket sender(0, std::make_shared<AsioQueue>("reziziriza.test2"));
    struct Taken {
        std::vector<std::uint8_t> bytes;
        IPv4Address from;
        SteadyTime arrived;
    };
    std::vector<Taken> taken;
    std::vector<std::size_t> dropped;
    auto take = [&](std::span<const std::uint8_t> bytes, const IPv4Address& from, SteadyTime arrived) {
        taken.push_back({{bytes.begin(), bytes.end()}, from, arrived});
    };
    auto drop = [&](std::size_t size, IPv4Address) { dropped.push_back(size); };
    // Nothing there: returns at once.
    EXPECT_EQ(receiver.readWaiting(take, drop), 0u);

    // The system starts timing datagrams a moment after it is asked to (until then a datagram
    // counts as arrived when read): probes until one comes back timed before it was read.
    receiver.timeArrivals();
    const std::vector<std::uint8_t> probe{9};
    bool timed = false;
    for (int i = 0; i < 200 && !timed; ++i) {
        sender.send(probe, loopback(receiver.localPort()));
        std::this_thread::sleep_for(5ms);
        const SteadyTime reading = SteadyClock::now();
        receiver.readWaiting(take, drop);
        timed = !taken.empty() && taken.back().arrived < reading - 3ms;
    }
    ASSERT_TRUE(timed) << "the system never timed a datagram";
    taken.clear();

    const std::vector<std::uint8_t> first{1, 2, 3};
    const std::vector<std::uint8_t> tooLong(65, 2);
    const std::vector<std::uint8_t> second(64, 4);
    const SteadyTime beforeSending = SteadyClock::now();
    for (const auto* datagram : {&first, &tooLong, &second})
        sender.send(*datagram, loopback(receiver.localPort()));
    const SteadyTime sent = SteadyClock::now();
    // Loopback delivers within the send call; the datagrams are taken a while later.
    const auto pause = 60ms;
    std::this_thread::sleep_until(sent + pause);
    std::size_t count = 0;
    for (int i = 0; i < 300 && count < 2; ++i) {
        count += receiver.readWaiting(take, drop);
        if (count < 2)
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(count, 2u);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].bytes, first);
    EXPECT_EQ(taken[1].bytes, second);
    EXPECT_EQ(taken[0].from, loopback(sender.localPort()));
    EXPECT_EQ(dropped, std::vector<std::size_t>{65});
    // The system times datagrams on the real-time clock, which a virtual machine's host may
    // step by a fraction of a millisecond now and then against the steady clock.
    const auto stepped = 5ms;
    for (const Taken& t : taken) {
        EXPECT_GE(t.arrived, beforeSending - stepped);
        EXPECT_LT(t.arrived, sent + pause - 20ms) << "timed when taken, not when it came";
    }
    EXPECT_LE(taken[0].arrived, taken[1].arrived);

    // A closed socket has nothing more to give.
    sender.send(first, loopback(receiver.localPort()));
    receiver.close();
    EXPECT_EQ(receiver.readWaiting(take, drop), 0u);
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
