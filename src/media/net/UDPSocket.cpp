#include "media/net/UDPSocket.h"

#include "media/MediaTexts.h"
#include "media/base/SIPError.h"
#include "media/net/NetUtil.h"

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <asio/post.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <future>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace rz {

namespace {

// For owners whose queue has no Asio context of its own (the queues of a VirtualTime in
// tests): one thread waits on every such socket of the process and hands each datagram to the
// socket's own serial queue; owners never see this thread.
class Reactor {
public:
    static Reactor& shared()
    {
        // Never destroyed: the detached thread may still be inside run() while static
        // objects are torn down at exit, and destroying the context under it crashes.
        static Reactor* reactor = new Reactor;
        return *reactor;
    }
    asio::io_context& context() { return context_; }
    bool isCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }

private:
    Reactor()
    {
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "reziziriza.net");
            context_.run();
        });
        // The reactor lives for the whole process; it is never joined.
        thread_.detach();
    }
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning_{context_.get_executor()};
    std::thread thread_;
};

} // namespace

struct UDPSocket::State : std::enable_shared_from_this<UDPSocket::State> {
    State(std::shared_ptr<SerialQueue> owner, std::size_t receiveBuffer)
        : queue(std::move(owner))
        , onOwnersThread(queue->ioContext() != nullptr)
        , context(onOwnersThread ? *queue->ioContext() : Reactor::shared().context())
        , socket(context)
        , buffer(std::max<std::size_t>(receiveBuffer, 1))
    {
    }

    // Kept alive by the socket: the Asio context below belongs to it when onOwnersThread.
    std::shared_ptr<SerialQueue> queue;
    // The socket waits on the owner's own Asio thread, which then reads and handles each
    // datagram in one wake-up; otherwise on the reactor's, which posts each one to the owner.
    const bool onOwnersThread;
    asio::io_context& context;
    // Sends hold the lock shared; closing takes it exclusively, so no send can use the
    // descriptor after it is closed (and perhaps reused by another open).
    std::shared_mutex lock;
    bool closed = false;
    bool receiving = false;
    bool descriptorClosed = false;
    int fd = -1;
    std::uint16_t port = 0;
    asio::ip::udp::socket socket;
    Handler handler;
    DropHandler onDropped;
    std::vector<std::uint8_t> buffer;

    bool isClosed()
    {
        std::shared_lock guard(lock);
        return closed;
    }

    // Once, after `closed` is set: on the context's thread once a receive was started, since
    // the Asio socket may own the descriptor by then.
    void closeDescriptor()
    {
        if (descriptorClosed)
            return;
        descriptorClosed = true;
        std::error_code ignored;
        if (socket.is_open())
            socket.close(ignored);
        else
            ::close(fd);
    }

    bool onContextThread() const { return onOwnersThread ? queue->isCurrent() : Reactor::shared().isCurrent(); }

    // Runs on the context's thread only: waits until the socket is readable, then takes what
    // is there. Datagrams are read with recvmsg rather than through Asio, because only the
    // MSG_TRUNC flag tells a datagram that did not fit from one that did.
    void receiveNext()
    {
        socket.async_wait(asio::socket_base::wait_read, [self = shared_from_this()](std::error_code error) {
            if (error == asio::error::operation_aborted || self->isClosed())
                return;
            if (!error)
                self->readAvailable();
            self->receiveNext();
        });
    }

    // What one read found; a datagram lies in buffer[0, length).
    struct Read {
        enum Kind { datagram, cut, none } kind = none;
        std::size_t length = 0;
        IPv4Address from;
        std::optional<timespec> stamp; // when the system received it, on the real-time clock
    };

    Read readOne()
    {
        for (;;) {
            sockaddr_in sender{};
            iovec part{buffer.data(), buffer.size()};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
            msghdr message{};
            message.msg_name = &sender;
            message.msg_namelen = sizeof sender;
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            // With MSG_TRUNC the call returns the datagram's real length even when it was cut.
            const ssize_t length = ::recvmsg(fd, &message, MSG_DONTWAIT | MSG_TRUNC);
            if (length < 0) {
                // Nothing more waiting (EAGAIN), or an error reported for an earlier send,
                // which a connectionless socket can ignore.
                if (errno == EINTR || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EBADF))
                    continue;
                return {};
            }
            Read read;
            read.from = message.msg_namelen >= sizeof sender && sender.sin_family == AF_INET ? IPv4Address::fromSockaddr(sender)
                                                                                               : IPv4Address{};
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    timespec stamp;
                    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                    read.stamp = stamp;
                }
            read.length = std::size_t(length);
            if ((message.msg_flags & MSG_TRUNC) != 0) {
                read.kind = Read::cut;
                return read;
            }
            if (length == 0)
                continue;
            read.kind = Read::datagram;
            return read;
        }
    }

    void readAvailable()
    {
        // A bounded batch, so that one busy socket cannot keep the others waiting.
        for (int i = 0; i < 64 && !(onOwnersThread && isClosed()); ++i) {
            const Read read = readOne();
            if (read.kind == Read::none)
                return;
            if (read.kind == Read::cut) {
                dropped(read.length, read.from);
                continue;
            }
            std::vector<std::uint8_t> datagram(buffer.begin(), buffer.begin() + std::ptrdiff_t(read.length));
            if (onOwnersThread) {
                // The handler may close the socket; nothing is read after that.
                if (isClosed())
                    return;
                handler(std::move(datagram), read.from);
                continue;
            }
            queue->post([self = shared_from_this(), datagram = std::move(datagram), from = read.from]() mutable {
                if (!self->isClosed())
                    self->handler(std::move(datagram), from);
            });
        }
    }

    void complainCut(std::size_t size, const IPv4Address& from) const
    {
        const std::string line = MediaTexts::datagramTooLong(size, NetUtil::ipString(from) + ":" + std::to_string(from.port), port, buffer.size());
        std::fprintf(stderr, "%s\n", line.c_str());
    }

    // A cut datagram is never handed on: a stump of a SIP message or an RTP packet would be
    // read as if it were whole.
    void dropped(std::size_t size, const IPv4Address& from)
    {
        complainCut(size, from);
        if (!onDropped)
            return;
        if (onOwnersThread) {
            if (!isClosed())
                onDropped(size, from);
            return;
        }
        queue->post([self = shared_from_this(), size, from] {
            if (!self->isClosed())
                self->onDropped(size, from);
        });
    }
};

UDPSocket::UDPSocket(std::uint16_t port, std::shared_ptr<SerialQueue> queue, std::size_t receiveBuffer) : queue_(queue)
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0)
        throw SIPError(std::string(MediaTexts::socketNotOpened));
    // No SO_REUSEADDR: on Linux it lets a UDP socket share its port with any other socket
    // that set it too, even when the system picks the port, and the kernel then hands each
    // datagram to only one of them. Our sockets always ask for a port of their own.
    IPv4Address any;
    any.port = port;
    sockaddr_in bindAddress = any.toSockaddr();
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&bindAddress), sizeof bindAddress) != 0) {
        ::close(fd);
        throw SIPError(MediaTexts::portTaken(port));
    }
    sockaddr_in bound;
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
        localPort_ = IPv4Address::fromSockaddr(bound).port;

    state_ = std::make_shared<State>(std::move(queue), receiveBuffer);
    state_->fd = fd;
    state_->port = localPort_;
}

UDPSocket::~UDPSocket()
{
    close();
}

void UDPSocket::startReceiving(Handler handler, DropHandler onDropped)
{
    {
        std::unique_lock guard(state_->lock);
        if (state_->closed || state_->receiving)
            return;
        state_->receiving = true;
        state_->handler = std::move(handler);
        state_->onDropped = std::move(onDropped);
    }
    // Only a socket that waits is known to the Asio context: any other would wake its thread
    // for every datagram that comes, for nothing.
    asio::post(state_->context, [state = state_] {
        if (state->isClosed())
            return;
        std::error_code error;
        state->socket.assign(asio::ip::udp::v4(), state->fd, error);
        if (error) {
            std::fprintf(stderr, "%s (%s)\n", std::string(MediaTexts::socketNotOpened).c_str(), error.message().c_str());
            return;
        }
        state->receiveNext();
    });
}

void UDPSocket::timeArrivals()
{
    std::shared_lock guard(state_->lock);
    if (state_->closed)
        return;
    int on = 1;
    (void)::setsockopt(state_->fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

std::size_t UDPSocket::readWaiting(const TimedHandler& handler, const DropHandler& onDropped, std::size_t limit)
{
    State& state = *state_;
    timespec realNow{};
    ::clock_gettime(CLOCK_REALTIME, &realNow);
    const SteadyTime steadyNow = SteadyClock::now();
    std::size_t count = 0;
    while (count < limit) {
        State::Read read;
        {
            std::shared_lock guard(state.lock);
            if (state.closed || state.receiving)
                return count;
            read = state.readOne();
        }
        if (read.kind == State::Read::none)
            return count;
        if (read.kind == State::Read::cut) {
            state.complainCut(read.length, read.from);
            if (onDropped)
                onDropped(read.length, read.from);
            continue;
        }
        SteadyTime arrived = steadyNow;
        if (read.stamp) {
            const auto age = std::chrono::seconds(realNow.tv_sec - read.stamp->tv_sec) +
                             std::chrono::nanoseconds(realNow.tv_nsec - read.stamp->tv_nsec);
            // Only a plausible age counts: the real-time clock may have been set meanwhile. (A
            // virtual machine's clock may also be stepped by a fraction of a millisecond now and
            // then; a datagram then seems that much earlier, well within the jitter buffer's
            // margin.)
            if (age > Duration::zero() && age < std::chrono::seconds(10))
                arrived -= std::chrono::duration_cast<Duration>(age);
        }
        handler(std::span<const std::uint8_t>(state.buffer.data(), read.length), read.from, arrived);
        ++count;
    }
    return count;
}

void UDPSocket::send(std::span<const std::uint8_t> bytes, const IPv4Address& to)
{
    std::shared_lock guard(state_->lock);
    if (state_->closed)
        return;
    sockaddr_in target = to.toSockaddr();
    (void)::sendto(state_->fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
}

void UDPSocket::close()
{
    bool receiving;
    {
        std::unique_lock guard(state_->lock);
        if (state_->closed)
            return;
        state_->closed = true;
        receiving = state_->receiving;
    }
    if (!receiving || state_->onContextThread()) {
        state_->closeDescriptor();
        return;
    }
    // The Asio socket belongs to its context's thread while a receive is pending: close it
    // there, and wait so that the descriptor is really closed when close() returns.
    auto done = std::make_shared<std::promise<void>>();
    auto closed = done->get_future();
    asio::post(state_->context, [state = state_, done] {
        state->closeDescriptor();
        done->set_value();
    });
    closed.wait_for(std::chrono::seconds(5));
}

} // namespace rz
