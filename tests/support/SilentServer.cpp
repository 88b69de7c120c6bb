/*
 * Binds and listens but calls accept nowhere: the kernel completes connects from the backlog by
 * itself, so a client gets its connection and then waits for an answer.
 */
#include "support/SilentServer.h"

#include <cstdio>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace rz::test {

SilentServer::SilentServer(const std::filesystem::path& path)
{
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd_, 8);
}

SilentServer::~SilentServer()
{
    ::close(fd_);
}

} // namespace rz::test
