#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace rz::test {

// An outside program a test talks to (sipp, kamailio, baresip, pulseaudio …), started
// without a shell and stopped by its own process id. Every wait is bounded. The program gets
// its own process group, so that helpers it forks can be ended with it; nothing else is ever
// signalled. Output goes to a log file the test can show when something fails.
class PeerProcess {
public:
    // Starts `argv[0]` (looked up on PATH) with the rest as its arguments, standard input
    // from /dev/null, standard output and error appended to `logFile` (none: discarded).
    // Nothing when the program cannot be started; `error` then says why.
    static std::unique_ptr<PeerProcess> start(const std::vector<std::string>& argv, const std::filesystem::path& logFile = {},
                                              std::string* error = nullptr);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // The exit code (128 + signal number when a signal ended it), or nothing when the
    // program still runs after `limit`.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    // SIGTERM, then after `grace` SIGKILL; also ends what the program left behind in its
    // process group. Returns the exit code, or nothing when it could not be reaped.
    std::optional<int> stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));
    // The log so far (empty without a log file).
    std::string log() const;
    // True when the program itself (not its helpers, not another process) holds a UDP
    // socket bound to `port` of 127.0.0.1 or of every address. A port named up front was only
    // free a moment ago: another test may take it first, and then our datagrams reach the
    // wrong process.
    bool holdsUdpPort(std::uint16_t port) const;

    // True when `name` is an executable on PATH.
    static bool available(const std::string& name);

private:
    PeerProcess(pid_t pid, std::filesystem::path logFile) : pid_(pid), logFile_(std::move(logFile)) {}
    bool reap(bool block);
    void endGroup();

    pid_t pid_;
    std::filesystem::path logFile_;
    std::optional<int> exitCode_;
};

// Polls `done` every `step` until it holds or `limit` has passed; returns done().
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = std::chrono::milliseconds(20));

// A UDP port on 127.0.0.1 that was free a moment ago, for peers that need their port named
// up front. Our own sockets bind port 0 instead.
std::uint16_t freeUdpPort();
// The same for a TCP port (a peer's control connection).
std::uint16_t freeTcpPort();
// True once a peer has bound the UDP port on 127.0.0.1: until then our first datagram could
// be lost.
bool udpPortTaken(std::uint16_t port);

// Fails the calling test (and returns from here only) when one of the programs is missing.
void requireTools(std::initializer_list<const char*> names);

} // namespace rz::test
