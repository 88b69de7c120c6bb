#pragma once

#include "platform/desktop/HeadsetMuteMonitor.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace rz {

// The mute switch of the source in use, on PulseAudio: the source this process records
// from, or the server's default source while it records nothing. A hardware mute button
// reaches PulseAudio as the source's mute flag; a subscription hears each change, and a flip
// is reported when the flag of the same source differs from the last one seen. Moving to
// another source (or the server coming back) only takes its flag as the new starting point.
// Works in the background and never waits for the server.
class PulseHeadsetMuteMonitor : public HeadsetMuteMonitor {
public:
    struct Options {
        std::string server; // empty: the session's own server
        std::chrono::milliseconds retry{2000};
    };

    PulseHeadsetMuteMonitor();
    explicit PulseHeadsetMuteMonitor(Options options);
    ~PulseHeadsetMuteMonitor() override;

    void setHandler(std::function<void(bool muted)> onChange) override;
    void clearSourceMute() override;
    // The name of the source whose switch is watched, once the server has told its state (so
    // the next flip is heard); empty before, and while there is no source at all.
    std::string watchedSource() const;

private:
    class Session;

    Options options_;
    std::function<void(bool)> onChange_;
    std::uint64_t generation_ = 0; // of the present watch
    QObject mainThread_; // reports queued to the main thread die with the monitor
    std::unique_ptr<Session> session_;
};

} // namespace rz
