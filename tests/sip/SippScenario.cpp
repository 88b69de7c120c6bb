#include "SippScenario.h"

#include "media/audio/AudioSignals.h"
#include "media/codec/G711.h"

#include <fstream>
#include <regex>
#include <sstream>

using namespace std::chrono_literals;

namespace rz::test {

std::string sippTone(const TempDir& folder)
{
    const auto bytes = G711::encode(pcmTone(1000, 8000, 1, 8000.0f / 32767), 8);
    const auto path = folder / "tone.alaw";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string maskedCredentials(const std::string& text)
{
    static const std::regex credentials("(Proxy-)?Authorization:[^\r\n]*", std::regex::icase);
    static const std::regex digest("response=\"[^\"]*\"", std::regex::icase);
    return std::regex_replace(std::regex_replace(text, credentials, "$1Authorization: (ausgeblendet)"), digest,
                              "response=\"(ausgeblendet)\"");
}

SippScenario::SippScenario(const std::string& file, const std::map<std::string, std::string>& replacements, int calls, Trace trace)
{
    start(file, replacements, calls, {}, trace);
}

SippScenario::SippScenario(const std::string& file, const std::map<std::string, std::string>& replacements, int calls, Caller caller)
    : port(caller.port)
{
    start(file, replacements, calls, {"127.0.0.1:" + std::to_string(caller.callee), "-r", std::to_string(caller.perSecond)},
          caller.trace);
}

void SippScenario::start(const std::string& file, const std::map<std::string, std::string>& replacements, int calls,
                         const std::vector<std::string>& target, Trace trace)
{
    std::string scenario = read(std::filesystem::path(RZ_TEST_DATA_DIR) / "sipp" / file);
    for (const auto& [placeholder, value] : replacements) {
        for (std::size_t at = scenario.find(placeholder); at != std::string::npos; at = scenario.find(placeholder, at + value.size()))
            scenario.replace(at, placeholder.size(), value);
    }
    const auto written = run_ / file;
    std::ofstream(written) << scenario;

    // The ports were only free a moment ago: when another test bound one of them first, sipp
    // quits ("Address already in use"), and it starts again on fresh ones. As a caller it
    // keeps the port the test gave it, which the test may have told the client.
    const bool caller = !target.empty();
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) {
            if (!caller)
                port = freeUdpPort();
            mediaPort = freeUdpPort();
        }
        std::vector<std::string> command{"sipp"};
        command.insert(command.end(), target.begin(), target.end());
        // Its control socket too stays on loopback; sipp opens it on every address otherwise.
        const std::vector<std::string> options{"-sf", written.string(), "-i", "127.0.0.1", "-ci", "127.0.0.1", "-p", std::to_string(port), "-mi", "127.0.0.1",
                                               "-mp", std::to_string(mediaPort), "-m", std::to_string(calls), "-timeout", "20s", "-nostdin",
                                               "-trace_err", "-error_file", (run_ / "errors.log").string()};
        command.insert(command.end(), options.begin(), options.end());
        if (trace == Trace::messages)
            command.insert(command.end(), {"-trace_msg", "-message_file", (run_ / "messages.log").string()});
        std::filesystem::remove(run_ / "errors.log");
        if (!serve(command, run_ / ("sipp-" + std::to_string(attempt + 1) + ".log"))
            && process_ && !process_->running() && log().find("Address already in use") != std::string::npos)
            continue;
        return;
    }
}

bool SippScenario::serve(const std::vector<std::string>& command, const std::filesystem::path& log)
{
    process_ = PeerProcess::start(command, log);
    if (!process_)
        return false;
    // sipp binds its signalling port, then the audio and the video port (two above the audio
    // one), and only then takes messages. A loaded machine may take seconds to start it.
    serving_ = waitUntil(
                   [&] {
                       return !process_->running()
                           || (process_->holdsUdpPort(port) && process_->holdsUdpPort(mediaPort) && process_->holdsUdpPort(mediaPort + 2));
                   },
                   std::chrono::milliseconds(30000))
            && process_->running();
    // A caller may have run all its calls already.
    if (!serving_ && !process_->running())
        serving_ = process_->waitForExit(std::chrono::milliseconds(0)) == 0;
    return serving_;
}

SIPConfig SippScenario::account() const
{
    SIPConfig config;
    config.username = "alice";
    config.password = "secret";
    config.displayName = "Alice";
    config.domain = "127.0.0.1";
    config.port = port;
    return config;
}

int SippScenario::finish(std::chrono::milliseconds limit)
{
    return process_ ? process_->waitForExit(limit).value_or(-1) : -1;
}

std::string SippScenario::log() const
{
    return maskedCredentials((process_ ? process_->log() : std::string()) + read(run_ / "errors.log"));
}

std::string SippScenario::messages() const
{
    return read(run_ / "messages.log");
}

std::string SippScenario::path(const std::string& name) const
{
    return (run_ / name).string();
}

std::string SippScenario::read(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace rz::test
