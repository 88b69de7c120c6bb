/*
 * Plays the remote side of a call over one UDP socket that two threads share. The listening thread
 * polls, drains the socket and records payloads and pauses; the speaking thread waits until
 * speakingSince_ is set, either by the first matching packet or by speakTo(), whichever comes
 * first. It then copies start time and port and sends on its own schedule, taking lock_ again just
 * to note a late send. The accessors hand out copies made under the same lock.
 */
#include "support/SpeakingFarEnd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <stdexcept>

namespace rz::test {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t headerSize = 12;
constexpr std::size_t payloadSize = 160;
constexpr auto period = 20ms;
// Bounds the lists of moments; the counters and maxima go on beyond it.
constexpr std::size_t keptMoments = 100;

} // namespace

SpeakingFarEnd::SpeakingFarEnd(std::uint8_t payloadType, std::vector<std::uint8_t> voice, std::function<void()> onThread)
    : payloadType_(payloadType), voice_(std::move(voice))
{
    // speak() takes positions modulo the voice's size, which must not be zero.
    if (voice_.empty())
        throw std::invalid_argument("the far end needs something to say");
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the kernel picks a free one and getsockname reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the far end's socket could not be opened");
    port_ = ntohs(address.sin_port);
    // The threads start last, once the socket and port they rely on are set.
    listening_ = std::thread([this, onThread] {
        if (onThread)
            onThread();
        listen();
    });
    speaking_ = std::thread([this, onThread = std::move(onThread)] {
        if (onThread)
            onThread();
        speakOnTime();
    });
}

SpeakingFarEnd::~SpeakingFarEnd()
{
    {
        // Under the lock, so that the speaking thread cannot check the flag and then miss the
        // notification.
        std::lock_guard guard(lock_);
        running_ = false;
    }
    speakingStarted_.notify_all();
    // Both threads use fd_, so they must have ended before it is closed.
    listening_.join();
    speaking_.join();
    ::close(fd_);
}

std::vector<std::uint8_t> SpeakingFarEnd::received() const
{
    std::lock_guard guard(lock_);
    return received_;
}

std::optional<SpeakingFarEnd::Clock::time_point> SpeakingFarEnd::firstPacket() const
{
    std::lock_guard guard(lock_);
    return firstPacket_;
}

SpeakingFarEnd::Timing SpeakingFarEnd::timing() const
{
    std::lock_guard guard(lock_);
    return timing_;
}

void SpeakingFarEnd::speakTo(std::uint16_t port)
{
    std::lock_guard guard(lock_);
    if (speakingSince_)
        return;
    phonePort_ = port;
    speakingSince_ = Clock::now();
    speakingStarted_.notify_all();
}

void SpeakingFarEnd::listen()
{
    while (running_) {
        // Never waits longer than a period, so that the destructor's flag is seen soon.
        pollfd readable{fd_, POLLIN, 0};
        if (::poll(&readable, 1, int(std::chrono::milliseconds(period).count())) > 0)
            readAll();
    }
}

void SpeakingFarEnd::speakOnTime()
{
    Clock::time_point due;
    {
        std::unique_lock guard(lock_);
        while (running_ && !speakingSince_)
            speakingStarted_.wait_for(guard, period);
        if (!running_)
            return;
        // Copied once under the lock; from here on speak() needs no lock for its target.
        due = *speakingSince_;
        target_ = phonePort_;
    }
    while (running_) {
        // To the due time itself, not for a period from whenever the last send finished.
        // (The steady clock is CLOCK_MONOTONIC.)
        const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch());
        const timespec until{time_t(sinceEpoch.count() / 1000000000), long(sinceEpoch.count() % 1000000000)};
        // A signal ends the sleep early; as the time is absolute, the same value serves for the
        // next try.
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        const auto lateBy = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - due);
        if (lateBy > 2 * period) {
            std::lock_guard guard(lock_);
            ++timing_.lateSends;
            timing_.latestSend = std::max(timing_.latestSend, lateBy);
            if (timing_.lateSendsAt.size() < keptMoments)
                timing_.lateSendsAt.push_back({Clock::now(), lateBy});
        }
        // A thread held up for long goes on from now rather than in a burst.
        if (lateBy > 5 * period)
            due = Clock::now();
        // Makes up for missed periods: woken 50 ms late, it sends the packets due at 0, 20 and 40
        // ms, and the next is due at 60. After the reset above just one goes out.
        while (running_ && Clock::now() >= due) {
            speak();
            due += period;
        }
    }
}

void SpeakingFarEnd::readAll()
{
    std::array<std::uint8_t, 2048> datagram{};
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &length);
        // Nothing left to read: MSG_DONTWAIT makes the call fail instead of blocking, so one poll
        // can serve several datagrams.
        if (got < 0)
            return;
        // The mask drops the RTP marker bit, which shares this byte with the payload type.
        if (std::size_t(got) <= headerSize || (datagram[1] & 0x7f) != payloadType_)
            continue;
        std::lock_guard guard(lock_);
        const auto now = Clock::now();
        if (lastPacket_) {
            // A pause of 50 ms is listed in pausesAt but not counted as long; one of 70 ms is
            // both.
            const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(now - *lastPacket_);
            if (pause > 3 * period)
                ++timing_.longPauses;
            if (pause > 2 * period && timing_.pausesAt.size() < keptMoments)
                timing_.pausesAt.push_back({now, pause});
            timing_.longestPause = std::max(timing_.longestPause, pause);
        }
        lastPacket_ = now;
        if (!firstPacket_)
            firstPacket_ = now;
        // Skipped after speakTo(), whose port and start time then stay in force.
        if (!speakingSince_) {
            speakingSince_ = firstPacket_;
            phonePort_ = ntohs(from.sin_port);
            speakingStarted_.notify_all();
        }
        received_.insert(received_.end(), datagram.begin() + headerSize, datagram.begin() + got);
        // Raised after the payload is stored and still under the lock, so whoever sees the count
        // finds those payloads in received().
        ++packets_;
    }
}

void SpeakingFarEnd::speak()
{
    std::array<std::uint8_t, headerSize + payloadSize> packet{};
    // Counts samples, not packets: packet 3 carries 480.
    const std::uint32_t stamp = std::uint32_t(sequence_) * payloadSize;
    // RTP version 2, without padding, extension or contributing sources; the fields below go out
    // in network byte order.
    packet[0] = 0x80;
    packet[1] = payloadType_;
    packet[2] = std::uint8_t(sequence_ >> 8);
    packet[3] = std::uint8_t(sequence_);
    for (int i = 0; i < 4; ++i)
        packet[std::size_t(4 + i)] = std::uint8_t(stamp >> (24 - 8 * i));
    const std::array<std::uint8_t, 4> ssrc{0x12, 0x34, 0x56, 0x78};
    std::copy(ssrc.begin(), ssrc.end(), packet.begin() + 8);
    // With a voice of 400 bytes, the third packet carries bytes 320 to 399, then 0 to 79.
    for (std::size_t i = 0; i < payloadSize; ++i)
        packet[headerSize + i] = voice_[(offset_ + i) % voice_.size()];
    offset_ = (offset_ + payloadSize) % voice_.size();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(target_);
    ::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ++sequence_;
}

} // namespace rz::test
