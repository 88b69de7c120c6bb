#include "support/PulseAudioServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace rz::test {

namespace {

using namespace std::chrono_literals;

std::vector<std::string> splitWords(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// pactl's arguments that load a module written as one text (name, arguments).
std::vector<std::string> loadModuleArguments(const std::string& moduleAndArguments)
{
    std::vector<std::string> arguments = {"load-module"};
    for (std::string& word : splitWords(moduleAndArguments))
        arguments.push_back(std::move(word));
    return arguments;
}

} // namespace

bool PulseAudioServer::isolateThisProcess()
{
    // A folder of this process alone, removed with the cookie in it when the process ends.
    static const TempDir folder("rz-pulse-cookie");
    ::setenv("PULSE_SERVER", "unix:/nonexistent/rz-no-session-server", 1);
    ::setenv("PULSE_COOKIE", (folder / "cookie").c_str(), 1);
    return true;
}

std::string PulseAudioServer::missing(Daemon daemon)
{
    const bool pipeWire = daemon == Daemon::pipeWire;
    const std::vector<std::string> programs =
        pipeWire ? std::vector<std::string>{"pipewire", "pipewire-pulse", "wireplumber", "dbus-run-session", "pactl"}
                 : std::vector<std::string>{"pulseaudio", "pactl"};
    for (const std::string& program : programs)
        if (!PeerProcess::available(program))
            return program + " is missing: apt-get install "
                   + (pipeWire ? "pipewire pipewire-pulse wireplumber dbus pulseaudio-utils" : "pulseaudio pulseaudio-utils");
    return {};
}

std::string PulseAudioServer::name(Daemon daemon)
{
    return daemon == Daemon::pipeWire ? "PipeWire (pipewire-pulse)" : "PulseAudio";
}

PulseAudioServer::PulseAudioServer(std::vector<std::string> modules, Scheduling scheduling, Daemon daemon)
    : modules_(std::move(modules)), scheduling_(scheduling), daemon_(daemon), dir_("rz-pulse")
{
    for (const char* sub : {"xdg", "home"}) {
        std::filesystem::create_directories(dir_ / sub);
        ::chmod((dir_ / sub).c_str(), 0700);
    }
    start();
}

PulseAudioServer::~PulseAudioServer()
{
    stop();
}

std::filesystem::path PulseAudioServer::socket() const
{
    // pipewire-pulse has its socket where a desktop's clients look for it, in the runtime folder.
    return daemon_ == Daemon::pipeWire ? dir_ / "xdg" / "pulse" / "native" : dir_ / "native";
}

std::string PulseAudioServer::address() const
{
    return "unix:" + socket().string();
}

int PulseAudioServer::pid() const
{
    return process_ ? int(process_->pid()) : 0;
}

std::vector<std::string> PulseAudioServer::environment() const
{
    return {"PULSE_SERVER=" + address(), "HOME=" + (dir_ / "home").string(),
            "XDG_RUNTIME_DIR=" + (dir_ / "xdg").string(), "PULSE_COOKIE=" + (dir_ / "home" / "cookie").string()};
}

std::vector<std::string> PulseAudioServer::withEnvironment(const std::vector<std::string>& command) const
{
    std::vector<std::string> argv{"env"};
    for (const std::string& variable : environment())
        argv.push_back(variable);
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

std::vector<std::string> PulseAudioServer::playCommand(const std::string& sink, const std::filesystem::path& file, int rate) const
{
    return withEnvironment({"pacat", "--server=" + address(), "-d", sink, "--raw", "--format=float32le", "--rate=" + std::to_string(rate),
                            "--channels=1", file.string()});
}

std::vector<std::string> PulseAudioServer::recordCommand(const std::string& source, const std::filesystem::path& file) const
{
    return withEnvironment({"parec", "--server=" + address(), "-d", source, "--raw", "--format=s16le", "--rate=16000", "--channels=1",
                            "--latency-msec=20", file.string()});
}

std::vector<std::int16_t> PulseAudioServer::recorded(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::string PulseAudioServer::log() const
{
    return process_ ? process_->log() : std::string();
}

std::vector<std::string> PulseAudioServer::pulseAudioCommand() const
{
    // env(1) sets the server's own home and runtime folder and then becomes pulseaudio, so
    // the PID stays the server's.
    std::vector<std::string> argv = {"env", "-u", "PULSE_SERVER"};
    for (const std::string& variable : environment())
        if (variable.rfind("PULSE_SERVER=", 0) != 0)
            argv.push_back(variable);
    // Realtime and high priority, as a desktop's sound server runs (rtkit grants it there):
    // a server at normal priority falls behind a busy machine and our calls hear its gaps.
    // Where the test may not raise priority, the server says so in its log and runs on.
    const bool desktop = scheduling_ == Scheduling::asOnADesktop;
    for (const char* option : {"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no",
                               desktop ? "--realtime=yes" : "--realtime=no", desktop ? "--high-priority=yes" : "--high-priority=no",
                               "--disallow-exit", "--log-target=stderr"})
        argv.push_back(option);
    for (const std::string& module : modules_)
        argv.push_back("--load=" + module);
    // The socket comes last, so that a client never sees the server before its devices.
    // Anonymous access: the socket lives in a folder of this test alone.
    argv.push_back("--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket().string());
    return argv;
}

std::vector<std::string> PulseAudioServer::pipeWireCommand() const
{
    // WirePlumber reads its settings from the home given in environment(): it leaves the
    // machine's sound cards, cameras and Bluetooth alone, so that only the modules loaded
    // below are devices.
    const auto settings = dir_ / "home" / ".config" / "wireplumber";
    for (const char* part : {"main.lua.d", "bluetooth.lua.d"})
        std::filesystem::create_directories(settings / part);
    std::ofstream(settings / "main.lua.d" / "60-no-machine-devices.lua")
        << "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n";
    std::ofstream(settings / "bluetooth.lua.d" / "60-no-machine-devices.lua") << "bluez_monitor.enabled = false\n";
    // WirePlumber needs a session bus; dbus-run-session gives the three daemons one of their
    // own and keeps them in its process group, which stop() ends. WirePlumber and
    // pipewire-pulse connect to PipeWire once its socket is there.
    std::vector<std::string> argv = {"env", "-u", "PULSE_SERVER", "-u", "DBUS_SESSION_BUS_ADDRESS"};
    for (const std::string& variable : environment())
        if (variable.rfind("PULSE_SERVER=", 0) != 0)
            argv.push_back(variable);
    for (const char* word :
         {"dbus-run-session", "--", "sh", "-c",
          "pipewire & i=0; while [ ! -S \"$XDG_RUNTIME_DIR/pipewire-0\" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done; "
          "wireplumber & exec pipewire-pulse"})
        argv.push_back(word);
    return argv;
}

void PulseAudioServer::start()
{
    if (process_ && process_->running())
        return;
    ready_ = false;
    const bool pipeWire = daemon_ == Daemon::pipeWire;
    process_ = PeerProcess::start(pipeWire ? pipeWireCommand() : pulseAudioCommand(), dir_ / "pulseaudio.log");
    if (!process_)
        return;
    ready_ = waitUntil(
        [this] {
            if (!process_->running())
                return true;
            return std::filesystem::exists(socket()) && run({"info"}).exitCode == 0;
        },
        10s);
    ready_ = ready_ && process_->running();
    // pipewire-pulse takes no modules on its command line: they are loaded as a desktop's
    // tools would load them, once it answers.
    if (ready_ && pipeWire)
        for (const std::string& module : modules_)
            ready_ = ready_ && run(loadModuleArguments(module)).exitCode == 0;
}

void PulseAudioServer::stop()
{
    if (process_)
        process_->stop();
    ready_ = false;
    std::error_code ignored;
    std::filesystem::remove(socket(), ignored);
}

PulseAudioServer::Result PulseAudioServer::run(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> command = {"pactl", "--server=" + address()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto log = dir_ / ("pactl-" + std::to_string(++toolRuns_) + ".log");
    Result result;
    auto tool = PeerProcess::start(withEnvironment(command), log);
    if (!tool)
        return result;
    result.exitCode = tool->waitForExit(5s);
    if (!result.exitCode)
        tool->stop();
    result.output = tool->log();
    return result;
}

PulseAudioServer::Result PulseAudioServer::pactl(const std::vector<std::string>& arguments) const
{
    auto result = run(arguments);
    EXPECT_EQ(result.exitCode, 0) << "pactl failed: " << result.output;
    return result;
}

std::uint32_t PulseAudioServer::loadModule(const std::string& moduleAndArguments) const
{
    auto result = pactl(loadModuleArguments(moduleAndArguments));
    try {
        return static_cast<std::uint32_t>(std::stoul(result.output));
    } catch (const std::exception&) {
        ADD_FAILURE() << "no module index in: " << result.output;
        return 0;
    }
}

void PulseAudioServer::unloadModule(std::uint32_t index) const
{
    pactl({"unload-module", std::to_string(index)});
}

void PulseAudioServer::setDefaultSink(const std::string& name) const
{
    pactl({"set-default-sink", name});
}

void PulseAudioServer::setDefaultSource(const std::string& name) const
{
    pactl({"set-default-source", name});
}

} // namespace rz::test
