#pragma once

#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rz::test {

// A private PulseAudio for one test: its own runtime folder (mode 0700), home and socket in
// a fresh temporary folder, so that tests running in parallel never meet. It loads only the
// modules given (null sinks and sources stand in for hardware) and is stopped by its PID.
// Clients reach it through address(); tools started by the test get environment().
//
//     PulseAudioServer pulse({"module-null-sink sink_name=speaker"});
//     ASSERT_TRUE(pulse.running()) << pulse.log();
//     auto index = pulse.loadModule("module-null-sink sink_name=headset");   // "plugged"
//     pulse.unloadModule(index);                                              // "unplugged"
class PulseAudioServer {
public:
    // Keeps the PulseAudio clients of this test process away from the machine's own sound
    // server (the session's server is pointed nowhere) and its files (the client's cookie
    // lives in a temporary file). Call before any client is made, e.g. from a static
    // initialiser of the test file, while the process has only one thread.
    static bool isolateThisProcess();

    // How the server's own threads are scheduled: as a desktop starts it, where the server
    // asks for real-time scheduling of its audio threads and a higher priority of the rest
    // (granted where the limits or RealtimeKit allow it), or at ordinary priority, for a
    // benchmark that compares.
    enum class Scheduling { asOnADesktop, ordinary };

    // Which server answers the PulseAudio protocol: PulseAudio itself, or PipeWire through
    // its pipewire-pulse, as Debian 12's desktop runs it (with WirePlumber as its session
    // manager, on a session bus of its own, and none of the machine's own devices). PipeWire
    // schedules its threads by its own configuration, whatever `scheduling` says.
    enum class Daemon { pulseAudio, pipeWire };

    // What `daemon` needs and this machine lacks, as a message that names the packages to
    // install; empty when nothing is missing.
    static std::string missing(Daemon daemon);
    // "PulseAudio" or "PipeWire (pipewire-pulse)", for a benchmark's headline.
    static std::string name(Daemon daemon);

    // Modules to load at start, each written as for `pactl load-module` (name, arguments).
    explicit PulseAudioServer(std::vector<std::string> modules = {"module-null-sink sink_name=test_sink"},
                              Scheduling scheduling = Scheduling::asOnADesktop, Daemon daemon = Daemon::pulseAudio);
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer&) = delete;
    PulseAudioServer& operator=(const PulseAudioServer&) = delete;

    // Answers requests (checked when started; false when pulseaudio is missing or failed).
    bool running() const { return process_ && ready_; }
    // "unix:/…/native": the server address for a client (PulseConnection) or pactl --server.
    std::string address() const;
    // The server's process (0 when it is not running), for what it costs. With PipeWire, the
    // daemons are children of this process.
    int pid() const;
    // The variables a program started by the test needs to use this server and nothing
    // else, as "NAME=value" arguments for env(1).
    std::vector<std::string> environment() const;
    // `command` (a tool such as pacat or parec, with its arguments) run under env(1) with
    // environment(), for PeerProcess::start.
    std::vector<std::string> withEnvironment(const std::vector<std::string>& command) const;
    // pacat playing `file` (mono 32-bit float samples at `rate`) into `sink`, and parec
    // recording `source` into `file` (mono 16-bit samples at 16 kHz, in 20 ms pieces), with
    // withEnvironment(), for PeerProcess::start.
    std::vector<std::string> playCommand(const std::string& sink, const std::filesystem::path& file, int rate) const;
    std::vector<std::string> recordCommand(const std::string& source, const std::filesystem::path& file) const;
    // The samples in a file recordCommand() wrote.
    static std::vector<std::int16_t> recorded(const std::filesystem::path& file);
    // The server's own messages so far, for failure reports.
    std::string log() const;

    struct Result {
        std::optional<int> exitCode; // nothing when it had to be stopped
        std::string output;
    };
    // pactl against this server; the test fails (non-fatally) when it does not succeed.
    Result pactl(const std::vector<std::string>& arguments) const;
    // Loads a module ("module-null-sink sink_name=x sink_properties=device.bus=usb") and
    // returns its index; 0 and a test failure when the server refuses it.
    std::uint32_t loadModule(const std::string& moduleAndArguments) const;
    void unloadModule(std::uint32_t index) const;
    void setDefaultSink(const std::string& name) const;
    void setDefaultSource(const std::string& name) const;

    // Stops the server (by PID) and starts a new one on the same socket with the same
    // modules, as when the user's sound server restarts.
    void stop();
    void start();

private:
    Result run(const std::vector<std::string>& arguments) const; // pactl without judging the outcome
    std::filesystem::path socket() const;
    std::vector<std::string> pulseAudioCommand() const;
    std::vector<std::string> pipeWireCommand() const;

    std::vector<std::string> modules_;
    Scheduling scheduling_;
    Daemon daemon_;
    TempDir dir_;
    std::unique_ptr<PeerProcess> process_;
    bool ready_ = false;
    mutable int toolRuns_ = 0;
};

} // namespace rz::test
