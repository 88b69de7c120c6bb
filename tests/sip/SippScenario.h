#pragma once

#include "support/PeerProcess.h"
#include "support/TempDir.h"
#include "sip/SIPConfig.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rz::test {

// sipp playing the router from one of the scenario files in tests/sip/data/sipp, on free
// ports of 127.0.0.1 (signalling and media), so that tests run in parallel. Placeholders
// such as @STATUS@ in the file are replaced first.
class SippScenario {
public:
    // With `messages`, sipp keeps a trace of every message it sent and received, for messages().
    enum class Trace { none, messages };
    SippScenario(const std::string& file, const std::map<std::string, std::string>& replacements = {}, int calls = 2,
                 Trace trace = Trace::none);
    // sipp as the router bringing callers: from `port` (where the client's account points, or
    // another port of the router's address) to the client's signalling port `callee`,
    // `perSecond` calls a second.
    struct Caller {
        std::uint16_t port;
        std::uint16_t callee;
        int perSecond = 10;
        Trace trace = Trace::none;
    };
    SippScenario(const std::string& file, const std::map<std::string, std::string>& replacements, int calls, Caller caller);

    // True once sipp serves: it holds its signalling and media ports (sipp binds them before
    // it takes its first message) and still runs.
    bool started() const { return serving_; }
    // An account whose registrar is this sipp.
    SIPConfig account() const;
    // sipp's exit code: 0 when every call of the scenario ran to its end as written.
    int finish(std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
    // What went wrong, for a failure message, with credentials masked.
    std::string log() const;
    // The message trace, as sipp saw the messages. It holds the client's credentials, so it
    // stays out of log().
    std::string messages() const;
    // A file in the scenario's own temporary folder.
    std::string path(const std::string& name) const;

    // Named up front, and named anew when another test took one of them before sipp bound it.
    std::uint16_t port = freeUdpPort();
    std::uint16_t mediaPort = freeUdpPort();

private:
    void start(const std::string& file, const std::map<std::string, std::string>& replacements, int calls,
               const std::vector<std::string>& target, Trace trace);
    bool serve(const std::vector<std::string>& command, const std::filesystem::path& log);
    static std::string read(const std::filesystem::path& file);

    TempDir run_{"rz-sipp"};
    std::unique_ptr<PeerProcess> process_;
    bool serving_ = false;
};

// A second of a 1 kHz tone in A-law, written into `folder` for sipp to play (it loops it)
// as the far end's or a caller's voice; returns its path.
std::string sippTone(const TempDir& folder);
// Peer logs may quote our requests; credentials in them never reach test output.
std::string maskedCredentials(const std::string& text);

} // namespace rz::test
