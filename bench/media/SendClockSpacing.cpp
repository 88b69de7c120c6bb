// Measures the real send clock: one stream on real queues sends to a socket on 127.0.0.1,
// and the spacing between arriving packets is collected for a while (10 s unless a number of
// seconds is given) and printed as a distribution. The kernel stamps each packet as it
// reaches the socket, so the receiving thread's own wake-up delays do not count.
// Run: build/bench/media/bench_media_send_clock [seconds]
#include "media/net/NetUtil.h"
#include "media/rtp/RTPStream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// Binds a UDP socket, points a stream at it and records a kernel time stamp for each packet until
// the time is up. Only then is anything computed, so sorting and printing cannot disturb the clock
// being measured. Returns 1 when the socket fails or too few packets arrive; a poor distribution
// still returns 0.
int main(int argc, char** argv)
{
    using Clock = std::chrono::steady_clock;
    // atoi gives 0 for text that is not a number, which max raises to one second.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Port 0 lets the kernel choose a free port; getsockname below reads back which one, and the
    // stream sends there.
    rz::IPv4Address local = *rz::NetUtil::parseIPv4Literal("127.0.0.1", 0);
    sockaddr_in address = local.toSockaddr();
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("socket");
        return 1;
    }
    const rz::IPv4Address receiver = rz::IPv4Address::fromSockaddr(address);
    int on = 1;
    // Has to be on before the stream starts, or the first packets could arrive without a stamp.
    if (::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0) {
        std::perror("SO_TIMESTAMPNS");
        return 1;
    }

    auto stream = rz::RTPStream::create(rz::realQueues(), rz::systemRandom());
    stream->configure(receiver, 8);
    stream->setFrameSource([] { return rz::AudioFrame::silence(8000); });
    stream->start();

    std::vector<std::chrono::nanoseconds> arrivals;
    // Room for 50 packets a second and 100 more, 600 for 10 s, so that the vector need not grow
    // while packets arrive.
    arrivals.reserve(static_cast<std::size_t>(seconds) * 50 + 100);
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::uint8_t buffer[2048];
    // The CMSG macros read this buffer as cmsghdr structures, hence the alignment.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    while (Clock::now() < end) {
        pollfd waiting{fd, POLLIN, 0};
        // The 100 ms limit brings the loop back to its end check even when no packet comes.
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        iovec part{buffer, sizeof buffer};
        // Built anew for each packet, because recvmsg overwrites msg_controllen with the length it
        // filled in.
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (::recvmsg(fd, &message, 0) <= 0)
            continue;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec stamp;
                // Copied out because CMSG_DATA need not be aligned for a timespec.
                std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                // The stamps are wall-clock time, unlike `Clock`; they are only ever subtracted
                // from each other.
                arrivals.push_back(std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec));
            }
        }
    }
    stream->stop();
    ::close(fd);

    // Three arrivals give two intervals, the least that is evaluated. This also keeps front(),
    // back() and the divisions below from meeting an empty vector.
    if (arrivals.size() < 3) {
        std::printf("too few packets arrived (%zu)\n", arrivals.size());
        return 1;
    }
    std::vector<double> spacing;
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        spacing.push_back(std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count());
    std::vector<double> deviation;
    for (double s : spacing)
        deviation.push_back(std::abs(s - 20.0));
    std::sort(spacing.begin(), spacing.end());
    std::sort(deviation.begin(), deviation.end());
    // Nearest-rank quantile of a sorted vector. With 499 values and q = 0.99, 0.99 * 498 + 0.5 is
    // 493.52, so element 493 is taken.
    auto at = [](const std::vector<double>& v, double q) {
        return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
    };
    const auto within = std::count_if(deviation.begin(), deviation.end(), [](double d) { return d <= 1.0; });

    std::printf("send clock over %d s: %zu packets, %zu intervals (expected %d)\n", seconds, arrivals.size(), spacing.size(),
                seconds * 50);
    std::printf("spacing ms: min %.3f  p1 %.3f  p50 %.3f  p99 %.3f  max %.3f\n", spacing.front(), at(spacing, 0.01),
                at(spacing, 0.5), at(spacing, 0.99), spacing.back());
    std::printf("|spacing - 20 ms|: p50 %.3f  p99 %.3f  max %.3f ms; within 1 ms: %.2f %%\n", at(deviation, 0.5),
                at(deviation, 0.99), deviation.back(), 100.0 * static_cast<double>(within) / static_cast<double>(deviation.size()));
    std::map<int, int> histogram; // 0.25 ms bins
    // A spacing of 20.1 ms gives floor(80.4) = 80, the bin printed as 20.00-20.25. floor also puts
    // a negative spacing, possible if the wall clock is set back, in the right bin.
    for (double s : spacing)
        ++histogram[static_cast<int>(std::floor(s * 4))];
    for (auto [bin, count] : histogram)
        std::printf("  %6.2f-%6.2f ms %6d\n", bin / 4.0, (bin + 1) / 4.0, count);
    std::printf("99th percentile within ±1 ms of 20 ms: %s\n", at(deviation, 0.99) <= 1.0 ? "yes" : "no");
    return 0;
}
