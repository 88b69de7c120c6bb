#include "media/net/UDPSocket.h"

#include "media/MediaTexts.h"
#include "media/base/SIPError.h"

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <asio/post.hpp>

#include <future>
#include <mutex>
#include <shared_mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace rz {

namespace {

// One thread waits on every socket of the process and hands each datagram to the socket's
// own serial queue; owners never see this thread.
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
    explicit State(std::shared_ptr<SerialQueue> queue) : queue(std::move(queue)), socket(Reactor::shared().context()) {}

    std::shared_ptr<SerialQueue> queue;
    // Sends hold the lock shared; closing takes it exclusively, so no send can use the
    // descriptor after it is closed (and perhaps reused by another open).
    std::shared_mutex lock;
    bool closed = false;
    bool receiving = false;
    int fd = -1;
    asio::ip::udp::socket socket;
    Handler handler;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(maxDatagram);
    asio::ip::udp::endpoint sender;

    bool isClosed()
    {
        std::shared_lock guard(lock);
        return closed;
    }

    // Runs on the reactor thread only.
    void receiveNext()
    {
        socket.async_receive_from(asio::buffer(buffer), sender, [self = shared_from_this()](std::error_code error, std::size_t length) {
            if (error == asio::error::operation_aborted || self->isClosed())
                return;
            if (!error && length > 0) {
                std::vector<std::uint8_t> datagram(self->buffer.begin(), self->buffer.begin() + static_cast<std::ptrdiff_t>(length));
                IPv4Address from;
                if (self->sender.address().is_v4()) {
                    from.octets = self->sender.address().to_v4().to_bytes();
                    from.port = self->sender.port();
                }
                self->queue->post([self, datagram = std::move(datagram), from]() mutable {
                    if (!self->isClosed())
                        self->handler(std::move(datagram), from);
                });
            }
            self->receiveNext();
        });
    }
};

UDPSocket::UDPSocket(std::uint16_t port, std::shared_ptr<SerialQueue> queue) : queue_(queue)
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

    state_ = std::make_shared<State>(std::move(queue));
    state_->fd = fd;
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

void UDPSocket::startReceiving(Handler handler)
{
    {
        std::unique_lock guard(state_->lock);
        if (state_->closed || state_->receiving)
            return;
        state_->receiving = true;
        state_->handler = std::move(handler);
    }
    asio::post(Reactor::shared().context(), [state = state_] {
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
    if (!receiving || Reactor::shared().isCurrent()) {
        std::error_code ignored;
        state_->socket.close(ignored);
        return;
    }
    // The Asio socket belongs to the reactor thread while a receive is pending: close it
    // there, and wait so that the descriptor is really closed when close() returns.
    auto done = std::make_shared<std::promise<void>>();
    auto closed = done->get_future();
    asio::post(Reactor::shared().context(), [state = state_, done] {
        std::error_code ignored;
        state->socket.close(ignored);
        done->set_value();
    });
    closed.wait_for(std::chrono::seconds(5));
}

} // namespace rz
