#pragma once

#include "support/PeerProcess.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rz::test {

// baresip as the telephone at the far end, headless on 127.0.0.1: it answers calls by
// itself, sends a sine tone from a file as its microphone, dumps what it receives and sends
// as WAV files, and is steered over its TCP control socket. Every instance has its own
// folder and free ports, so tests run in parallel.
class BaresipPeer {
public:
    struct Options {
        // The account's user; with a registrar it registers there with this password.
        std::string user = "620";
        std::optional<std::uint16_t> registrarPort; // kamailio on 127.0.0.1
        // Every request goes through the registrar, also to targets named without a port
        // (the target of a transfer).
        bool viaRegistrar = false;
        std::string password = "secret2";
        // The account's codec list in baresip's words ("PCMU", "PCMA", "G722/16000/1").
        std::string codecs = "G722/16000/1,PCMU,PCMA";
        double toneFrequency = 700;
        // baresip quits after this long, whatever happens.
        std::chrono::seconds lifetime{30};
        // Plays and records through this ALSA device (e.g. "pulse", with PULSE_SERVER in
        // `environment`) instead of sending the tone and discarding what it hears.
        std::optional<std::string> alsaDevice;
        // Variables for its environment, "NAME=value".
        std::vector<std::string> environment;
    };

    explicit BaresipPeer(Options options);
    ~BaresipPeer();
    BaresipPeer(const BaresipPeer&) = delete;
    BaresipPeer& operator=(const BaresipPeer&) = delete;

    // Listening and ready (and registered, with a registrar), within a few seconds.
    bool started() const { return ready_; }
    std::uint16_t sipPort() const { return sipPort_; }
    // Where to call it without a registrar.
    std::string uri() const;
    // The process id, for measuring what it costs.
    int pid() const;

    // Control commands ("dial" with a URI, "hangup", …); false when it cannot be reached.
    bool command(const std::string& name, const std::string& params = {});
    // Everything baresip printed so far.
    std::string log() const;
    // The WAV file of what it received in its last call (decoded), once written.
    std::optional<std::filesystem::path> receivedRecording() const;

    // Mono 16-bit samples and rate of a WAV file; empty when it cannot be read.
    struct Audio {
        std::vector<std::int16_t> samples;
        int rate = 0;
    };
    static Audio readWav(const std::filesystem::path& file);

private:
    bool start();

    Options options_;
    TempDir dir_{"rz-baresip"};
    std::uint16_t sipPort_ = 0;
    std::uint16_t controlPort_ = 0;
    std::unique_ptr<PeerProcess> process_;
    bool ready_ = false;
};

} // namespace rz::test
