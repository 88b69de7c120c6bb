/*
 * Starts programs for tests without a shell, in two ways that share spawn(). An object keeps a
 * program running in the background with its output going to a log, while run() waits for a
 * program to end and collects its output through a pipe. In an object pid_ stays -1 when the start
 * failed, and status_ is filled by whichever of running() and stop() reaps the program. From then
 * on the pid is neither signalled nor waited for, because the system may give it to another
 * process.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace rz::test {

namespace {

using namespace std::chrono_literals;

// Goes through a map, so an override replaces the inherited variable instead of adding a second
// entry of the same name. With HOME=/root inherited, {"HOME", "/tmp/x"} gives one HOME=/tmp/x and
// {"HOME", ""} gives none.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& overrides)
{
    std::map<std::string, std::string> all;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        auto eq = entry.find('=');
        if (eq != std::string::npos)
            all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : overrides) {
        if (value.empty())
            all.erase(key);
        else
            all[key] = value;
    }
    std::vector<std::string> result;
    for (const auto& [key, value] : all)
        result.push_back(key + "=" + value);
    return result;
}

// The result points into `strings`, which must outlive it and stay unchanged until the spawn is
// done. The null at the end is how the spawn call finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Starts the program with its output on `outputFd` (closed in the parent by the caller).
pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment, int outputFd)
{
    if (argv.empty())
        return -1;
    std::vector<std::string> args = argv;
    std::vector<std::string> env = mergedEnvironment(environment);
    auto argp = pointers(args);
    auto envp = pointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0) {
        // The descriptors passed in are close-on-exec, but a copy made by dup2 is not, so only
        // standard output and standard error reach the program.
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that a terminal's signals meant for the test leave it alone.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    // A signal mask survives exec. Without an empty one, a test thread that blocks SIGTERM would
    // start a program that does not react to stop() until SIGKILL.
    posix_spawnattr_setsigmask(&attributes, &none);

    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0].c_str(), &actions, &attributes, argp.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// The status must come from a successful waitpid. A program that a signal ended has no exit code
// and gives -1.
int exitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                           const std::filesystem::path& log)
{
    int fd = -1;
    // Without a log, or when it cannot be opened, fd stays -1 and spawn() sends the output to
    // /dev/null. Appending keeps what an earlier program wrote to the same log.
    if (!log.empty())
        fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_ = spawn(argv, environment, fd);
    if (fd >= 0)
        ::close(fd);
}

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::running()
{
    if (pid_ <= 0 || status_)
        return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

// May be called again: once status_ is set, running() is false and the stored code is returned
// without any signal.
int ChildProcess::stop(std::chrono::milliseconds grace)
{
    if (pid_ <= 0)
        return -1;
    if (running()) {
        ::kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + grace;
        while (running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        if (running()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_)
                status_ = status;
        }
    }
    return status_ ? exitCodeOf(*status_) : -1;
}

ChildProcess::Result ChildProcess::run(const std::vector<std::string>& argv,
                                       const std::map<std::string, std::string>& environment,
                                       std::chrono::milliseconds timeout)
{
    Result result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    // The parent has to close its write end right after this, or the read below would never see
    // the end of the output.
    const pid_t pid = spawn(argv, environment, fds[1]);
    ::close(fds[1]);
    if (pid <= 0) {
        ::close(fds[0]);
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timedOut = false;
    for (;;) {
        // The cast cuts off fractions, so 0.9 ms left counts as 0 and ends the loop. It also keeps
        // a negative timeout, which would mean forever, from reaching poll.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // When poll's time runs out, the check at the top of the loop ends it.
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            result.output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);

    int status = 0;
    if (timedOut)
        ::kill(pid, SIGKILL);
    // The output is closed, so the program has ended or is about to; still, never wait
    // without bound for it.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // A program can close its output and keep running. It gets until two seconds after the
        // deadline, then it is killed and counts as timed out.
        if (std::chrono::steady_clock::now() > deadline + 2s) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            timedOut = true;
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    result.exitCode = timedOut ? -1 : exitCodeOf(status);
    return result;
}

} // namespace rz::test
