#include "SippScenario.h"

#include <cerrno>
#include <fstream>
#include <netinet/in.h>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace rz::test {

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

std::string maskedCredentials(const std::string& text)
{
    static const std::regex credentials("(Proxy-)?Authorization:[^\r\n]*", std::regex::icase);
    static const std::regex digest("response=\"[^\"]*\"", std::regex::icase);
    return std::regex_replace(std::regex_replace(text, credentials, "$1Authorization: (ausgeblendet)"), digest,
                              "response=\"(ausgeblendet)\"");
}

SippScenario::SippScenario(const std::string& file, const std::map<std::string, std::string>& replacements, int calls)
{
    start(file, replacements, calls, {});
}

SippScenario::SippScenario(const std::string& file, const std::map<std::string, std::string>& replacements, int calls, Caller caller)
    : port(caller.port)
{
    start(file, replacements, calls, {"127.0.0.1:" + std::to_string(caller.callee)});
}

void SippScenario::start(const std::string& file, const std::map<std::string, std::string>& replacements, int calls,
                         const std::vector<std::string>& target)
{
    std::string scenario;
    {
        std::ifstream in(std::string(RZ_TEST_DATA_DIR) + "/sipp/" + file);
        std::stringstream text;
        text << in.rdbuf();
        scenario = text.str();
    }
    for (const auto& [placeholder, value] : replacements) {
        for (std::size_t at = scenario.find(placeholder); at != std::string::npos; at = scenario.find(placeholder, at + value.size()))
            scenario.replace(at, placeholder.size(), value);
    }
    const auto written = run_ / file;
    std::ofstream(written) << scenario;

    std::vector<std::string> command{"sipp"};
    command.insert(command.end(), target.begin(), target.end());
    const std::vector<std::string> options{"-sf", written.string(), "-i", "127.0.0.1", "-p", std::to_string(port), "-mi", "127.0.0.1", "-mp",
                                           std::to_string(mediaPort), "-m", std::to_string(calls), "-timeout", "20s", "-nostdin", "-trace_err",
                                           "-error_file", (run_ / "errors.log").string()};
    command.insert(command.end(), options.begin(), options.end());
    process_ = PeerProcess::start(command, run_ / "sipp.log");
    if (process_)
        waitUntil([&] { return udpPortTaken(port) || !process_->running(); }, 5000ms);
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
    return process_->waitForExit(limit).value_or(-1);
}

std::string SippScenario::log() const
{
    return maskedCredentials(process_->log() + read("errors.log"));
}

std::string SippScenario::path(const std::string& name) const
{
    return (run_ / name).string();
}

std::string SippScenario::read(const std::string& name) const
{
    std::ifstream in(run_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace rz::test
