#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace rz::test {

// A program started by a test (a peer such as pulseaudio, or a tool such as pactl), with
// the test's environment plus `environment` (an empty value removes a variable). The
// program is searched in PATH and its output goes to `log` (or nowhere). It is stopped by
// its own PID when the object goes, at the latest. Every wait is bounded.
class ChildProcess {
public:
    struct Result {
        int exitCode = -1; // -1 when it had to be killed or could not start
        std::string output; // standard output and standard error together
    };

    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment = {},
                 const std::filesystem::path& log = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // Still running (reaps it when it has ended).
    bool running();
    // SIGTERM, then SIGKILL after `grace`; returns the exit code (-1 after a signal).
    int stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

    // Runs a program to its end, killing it after `timeout`.
    static Result run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment = {},
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

} // namespace rz::test
