/*
 * Runs the outside programs that tests talk to, and holds the polling and port helpers used around
 * them. start() puts a program into its own process group, and reap() is the one place that
 * collects its exit status; running(), waitForExit() and stop() all go through it. While exitCode_
 * is empty the child has not been collected, so its pid still belongs to it and may be signalled.
 * stop() deals with the program first and then with what is left of its group.
 */
#include "support/PeerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace rz::test {

std::unique_ptr<PeerProcess> PeerProcess::start(const std::vector<std::string>& argv, const std::filesystem::path& logFile, std::string* error)
{
    const auto fail = [&](const std::string& why) -> std::unique_ptr<PeerProcess> {
        if (error)
            *error = why;
        return nullptr;
    };
    if (argv.empty())
        return fail("no program given");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string out = logFile.empty() ? std::string("/dev/null") : logFile.string();
    // The child opens the log itself, and standard error becomes a copy of the same open file, so
    // both streams land in one log.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Ignored and blocked signals are both inherited through exec. Resetting them makes sure that
    // a test ignoring SIGTERM does not start a peer that ignores it too.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);

    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = -1;
    // The error comes back as the return value, not in errno, which is why strerror gets `status`.
    const int status = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (status != 0)
        return fail(argv[0] + ": " + std::strerror(status));
    return std::unique_ptr<PeerProcess>(new PeerProcess(pid, logFile));
}

PeerProcess::~PeerProcess()
{
    stop();
}

// Returns true once the program is known to be gone. The first result is kept, as a child can be
// waited for only once.
bool PeerProcess::reap(bool block)
{
    if (exitCode_)
        return true;
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == pid_) {
        // A program ended by SIGTERM, signal 15, gives 143.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    if (result < 0) {
        exitCode_ = -1; // not our child any more; never signal it again
        return true;
    }
    return false;
}

bool PeerProcess::running()
{
    return !reap(false);
}

std::optional<int> PeerProcess::waitForExit(std::chrono::milliseconds limit)
{
    waitUntil([&] { return reap(false); }, limit, std::chrono::milliseconds(10));
    return exitCode_;
}

// Signal 0 delivers nothing and only tests whether the group still has members. Those that remain
// get one second after SIGTERM.
void PeerProcess::endGroup()
{
    // The group id is the program's own id; while any member lives it cannot be reused.
    if (::kill(-pid_, 0) != 0)
        return;
    ::kill(-pid_, SIGTERM);
    if (!waitUntil([&] { return ::kill(-pid_, 0) != 0; }, std::chrono::milliseconds(1000)))
        ::kill(-pid_, SIGKILL);
}

// SIGTERM goes to the program alone, so that it can shut its helpers down itself. Only when the
// grace runs out is the whole group killed, with two more seconds to collect the program.
std::optional<int> PeerProcess::stop(std::chrono::milliseconds grace)
{
    if (!exitCode_) {
        ::kill(pid_, SIGTERM);
        if (!waitForExit(grace)) {
            ::kill(-pid_, SIGKILL);
            waitForExit(std::chrono::milliseconds(2000));
        }
    }
    // -1 means that reap() lost the child, so its number may belong to someone else and the group
    // is left alone. Codes after a signal are above 128 and pass.
    if (exitCode_ && *exitCode_ >= 0)
        endGroup();
    return exitCode_;
}

// Reads the file as it stands, so it also works while the program is still writing.
std::string PeerProcess::log() const
{
    if (logFile_.empty())
        return {};
    std::ifstream in(logFile_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool PeerProcess::holdsUdpPort(std::uint16_t port) const
{
    // The socket inodes bound to the port, from the kernel's table ("sl local rem st … inode").
    std::vector<std::string> inodes;
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line); // the heading
    char loopback[16], any[16];
    std::snprintf(loopback, sizeof loopback, "0100007F:%04X", unsigned(port));
    std::snprintf(any, sizeof any, "00000000:%04X", unsigned(port));
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (fields && (local == loopback || local == any))
            inodes.push_back("socket:[" + inode + "]");
    }
    if (inodes.empty())
        return false;
    std::error_code error;
    // Each entry is a link, and a socket's link reads like socket:[12345]. When the folder cannot
    // be opened, for example because the program has gone, the loop has nothing to visit and the
    // answer is false.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
        // readlink adds no terminating zero, so the buffer starts out zeroed and its last byte is
        // never offered.
        char target[64] = {};
        if (::readlink(entry.path().c_str(), target, sizeof target - 1) <= 0)
            continue;
        if (std::find(inodes.begin(), inodes.end(), target) != inodes.end())
            return true;
    }
    return false;
}

bool PeerProcess::available(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// `done` runs at least once, even with a limit of 0, and once more after the limit, so it must
// bear repeated calls. The wait can exceed the limit by one step plus the time `done` takes.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit, std::chrono::milliseconds step)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        std::this_thread::sleep_for(step);
    }
    return true;
}

namespace {

// Binding to port 0 lets the kernel choose a free port, and getsockname tells which. Returns 0
// when any step fails. `type` matters because UDP and TCP ports are separate.
std::uint16_t freeLoopbackPort(int type)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace

std::uint16_t freeUdpPort()
{
    return freeLoopbackPort(SOCK_DGRAM);
}

std::uint16_t freeTcpPort()
{
    return freeLoopbackPort(SOCK_STREAM);
}

// Tries to bind the port itself, so it cannot tell who holds it; holdsUdpPort() can. Failures
// other than EADDRINUSE count as not taken.
bool udpPortTaken(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == EADDRINUSE;
    ::close(fd);
    return taken;
}

// FAIL() returns at the first missing program, so later names are not reported. It also requires
// this function to return void.
void requireTools(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (!PeerProcess::available(name))
            FAIL() << name << " is missing; scripts/install-deps.sh installs it";
    }
}

} // namespace rz::test
