#include "support/PulseAudioServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

} // namespace

bool PulseAudioServer::isolateThisProcess()
{
    static const std::string cookie =
        (std::filesystem::temp_directory_path() / ("rz-pulse-cookie-" + std::to_string(::getpid()))).string();
    ::setenv("PULSE_SERVER", "unix:/nonexistent/rz-no-session-server", 1);
    ::setenv("PULSE_COOKIE", cookie.c_str(), 1);
    std::atexit([] { ::unlink(cookie.c_str()); });
    return true;
}

PulseAudioServer::PulseAudioServer(std::vector<std::string> modules) : modules_(std::move(modules)), dir_("rz-pulse")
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

std::string PulseAudioServer::address() const
{
    return "unix:" + (dir_ / "native").string();
}

std::map<std::string, std::string> PulseAudioServer::environment() const
{
    return {{"PULSE_SERVER", address()},
            {"HOME", (dir_ / "home").string()},
            {"XDG_RUNTIME_DIR", (dir_ / "xdg").string()},
            {"PULSE_COOKIE", (dir_ / "home" / "cookie").string()}};
}

std::string PulseAudioServer::log() const
{
    std::ifstream in(dir_ / "pulseaudio.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void PulseAudioServer::start()
{
    if (process_ && process_->running())
        return;
    std::vector<std::string> argv = {"pulseaudio",    "--daemonize=no",     "-n",
                                     "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
                                     "--high-priority=no",  "--disallow-exit",   "--log-target=stderr"};
    for (const std::string& module : modules_)
        argv.push_back("--load=" + module);
    // The socket comes last, so that a client never sees the server before its devices.
    // Anonymous access: the socket lives in a folder of this test alone.
    argv.push_back("--load=module-native-protocol-unix auth-anonymous=1 socket=" + (dir_ / "native").string());
    auto env = environment();
    env.erase("PULSE_SERVER");
    process_ = std::make_unique<ChildProcess>(argv, env, dir_ / "pulseaudio.log");

    ready_ = false;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (process_->running() && std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(dir_ / "native")) {
            auto info = ChildProcess::run({"pactl", "--server=" + address(), "info"}, environment(), 3s);
            if (info.exitCode == 0) {
                ready_ = true;
                return;
            }
        }
        std::this_thread::sleep_for(20ms);
    }
}

void PulseAudioServer::stop()
{
    if (process_)
        process_->stop();
    ready_ = false;
    std::error_code ignored;
    std::filesystem::remove(dir_ / "native", ignored);
}

ChildProcess::Result PulseAudioServer::pactl(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> argv = {"pactl", "--server=" + address()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    auto result = ChildProcess::run(argv, environment(), 5s);
    EXPECT_EQ(result.exitCode, 0) << "pactl failed: " << result.output;
    return result;
}

std::uint32_t PulseAudioServer::loadModule(const std::string& moduleAndArguments) const
{
    std::vector<std::string> arguments = {"load-module"};
    for (std::string& word : splitWords(moduleAndArguments))
        arguments.push_back(std::move(word));
    auto result = pactl(arguments);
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
