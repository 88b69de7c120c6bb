#include "media/net/UDPSocket.h"

#include "media/MediaTexts.h"
#include "media/base/SIPError.h"
#include "media/net/NetUtil.h"

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <asio/post.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <future>
#include <mutex>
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

    void readAvailable()
    {
        // A bounded batch, so that one busy socket cannot keep the others waiting.
        for (int i = 0; i < 64 && !(onOwnersThread && isClosed()); ++i) {
            sockaddr_in sender{};
            iovec part{buffer.data(), buffer.size()};
            msghdr message{};
            message.msg_name = &sender;
            message.msg_namelen = sizeof sender;
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            // With MSG_TRUNC the call returns the datagram's real length even when it was cut.
            const ssize_t length = ::recvmsg(socket.native_handle(), &message, MSG_DONTWAIT | MSG_TRUNC);
            if (length < 0) {
                if (errno == EINTR)
                    continue;
                // Nothing more waiting (EAGAIN), or an error reported for an earlier send,
                // which a connectionless socket can ignore.
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return;
                continue;
            }
            const IPv4Address from = message.msg_namelen >= sizeof sender && sender.sin_family == AF_INET
                                         ? IPv4Address::fromSockaddr(sender)
                                         : IPv4Address{};
            if ((message.msg_flags & MSG_TRUNC) != 0) {
                dropped(std::size_t(length), from);
                continue;
            }
            if (length == 0)
                continue;
            std::vector<std::uint8_t> datagram(buffer.begin(), buffer.begin() + length);
            if (onOwnersThread) {
                // The handler may close the socket; nothing is read after that.
                if (isClosed())
                    return;
                handler(std::move(datagram), from);
                continue;
            }
            queue->post([self = shared_from_this(), datagram = std::move(datagram), from]() mutable {
                if (!self->isClosed())
                    self->handler(std::move(datagram), from);
            });
        }
    }

    // A cut datagram is never handed on: a stump of a SIP message or an RTP packet would be
    // read as if it were whole.
    void dropped(std::size_t size, const IPv4Address& from)
    {
        const std::string line = MediaTexts::datagramTooLong(size, NetUtil::ipString(from) + ":" + std::to_string(from.port), port, buffer.size());
        std::fprintf(stderr, "%s\n", line.c_str());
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
    std::error_code error;
    state_->socket.assign(asio::ip::udp::v4(), fd, error);
    if (error) {
        ::close(fd);
        throw SIPError(std::string(MediaTexts::socketNotOpened));
    }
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
    asio::post(state_->context, [state = state_] {
        if (!state->isClosed())
            state->receiveNext();
    });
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
        std::error_code ignored;
        state_->socket.close(ignored);
        return;
    }
    // The Asio socket belongs to its context's thread while a receive is pending: close it
    // there, and wait so that the descriptor is really closed when close() returns.
    auto done = std::make_shared<std::promise<void>>();
    auto closed = done->get_future();
    asio::post(state_->context, [state = state_, done] {
        std::error_code ignored;
        state->socket.close(ignored);
        done->set_value();
    });
    closed.wait_for(std::chrono::seconds(5));
}

} // namespace rz
