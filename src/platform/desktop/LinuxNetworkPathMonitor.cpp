/*
 * Turns announcements of the kernel and of Qt's network information into path updates. Both
 * sources merely restart one single-shot timer; when it fires, the whole path is read anew and
 * handed on if it differs from the last one reported. No message is interpreted, so a lost or
 * repeated one does no harm. The work runs in the event loop of the object's thread, which is why
 * the fields have no lock.
 */
#include "platform/desktop/LinuxNetworkPathMonitor.h"

#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rz {

namespace {

bool carriesTraffic(const QNetworkInterface& interface)
{
    const auto flags = interface.flags();
    return flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
           && !flags.testFlag(QNetworkInterface::IsLoopBack);
}

// A socket that hears the kernel announce changes of links and addresses; -1 when the
// kernel refuses one.
int openRouteSocket()
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0)
        return -1;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Only link and address groups are joined; a change of routes alone raises no message on this
    // socket.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

LinuxNetworkPathMonitor::LinuxNetworkPathMonitor() : LinuxNetworkPathMonitor(Options{}) {}

LinuxNetworkPathMonitor::LinuxNetworkPathMonitor(Options options) : options_(options)
{
    settle_.setSingleShot(true);
    settle_.setInterval(options_.settle);
    connect(&settle_, &QTimer::timeout, this, &LinuxNetworkPathMonitor::report);
}

LinuxNetworkPathMonitor::~LinuxNetworkPathMonitor()
{
    // The notifier goes first, so that it never watches a descriptor that is closed already.
    delete notifier_;
    if (socket_ >= 0)
        ::close(socket_);
}

void LinuxNetworkPathMonitor::start(std::function<void(const Path&)> onUpdate)
{
    if (onUpdate_)
        return;
    onUpdate_ = std::move(onUpdate);
    socket_ = openRouteSocket();
    // Without a socket the monitor still works, but then hears of changes through Qt's
    // reachability alone, if that is available.
    if (socket_ >= 0) {
        notifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &LinuxNetworkPathMonitor::readKernelMessages);
    }
    if (options_.useSystemReachability && QNetworkInformation::loadDefaultBackend()) {
        systemReachability_ = true;
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                [this] { settle_.start(options_.settle); });
    }
    // The first update, with the path as it is, comes from the event loop like every other.
    settle_.start(0);
}

void LinuxNetworkPathMonitor::readKernelMessages()
{
    // The messages only say that something changed; the path is read whole afterwards. A
    // full socket buffer (ENOBUFS) means lost messages, which a fresh reading covers too.
    char buffer[8192];
    // The socket is non-blocking: the loop takes all waiting messages and ends with EAGAIN once
    // none is left.
    for (;;) {
        const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != ENOBUFS)
            break;
    }
    // Each restart moves the deadline: with a pause of 150 ms, messages at 0, 100 and 200 ms give
    // one report at about 350 ms. The pause is passed again because start(0) has set the timer's
    // interval to 0.
    settle_.start(options_.settle);
}

NetworkPathMonitor::Path LinuxNetworkPathMonitor::current() const
{
    QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // A fixed order keeps the signature equal when the same interfaces are merely listed in
    // another order.
    std::sort(interfaces.begin(), interfaces.end(),
              [](const QNetworkInterface& a, const QNetworkInterface& b) { return a.index() < b.index(); });
    Path path;
    QStringList names;
    bool addressed = false;
    for (const QNetworkInterface& interface : interfaces) {
        if (!carriesTraffic(interface))
            continue;
        names.append(interface.name());
        // An interface with nothing but an fe80:: address is named in the signature, yet does not
        // make the path satisfied.
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            addressed = addressed || !entry.ip().isLinkLocal();
    }
    path.signature = names.join(u',');
    path.satisfied = addressed;
    if (systemReachability_) {
        switch (QNetworkInformation::instance()->reachability()) {
        case QNetworkInformation::Reachability::Unknown:
            break;
        case QNetworkInformation::Reachability::Disconnected:
            path.satisfied = false;
            break;
        default:
            path.satisfied = true;
            break;
        }
    }
    return path;
}

void LinuxNetworkPathMonitor::report()
{
    const Path path = current();
    // Nothing is stored before the first report, so the first path goes out even when it equals a
    // default Path.
    if (reported_ && *reported_ == path)
        return;
    reported_ = path;
    if (onUpdate_)
        onUpdate_(path);
}

} // namespace rz
