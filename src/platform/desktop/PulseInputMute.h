#pragma once

#include "platform/desktop/InputMute.h"
#include "platform/desktop/PulseSubscriber.h"

#include <atomic>
#include <set>

namespace rz {

// The program's microphone mute on PulseAudio: it mutes this process's own recording streams
// (source outputs), never the source itself, which would silence every other program that
// records from it. Streams that open while it is on are muted as they appear; turning it off
// unmutes only the streams it muted. Works in the background and never waits for the server.
class PulseInputMute : public InputMute {
public:
    struct Options {
        std::string server; // empty: the session's own server
        std::chrono::milliseconds retry{2000};
    };

    PulseInputMute();
    explicit PulseInputMute(Options options);
    ~PulseInputMute() override;

    void setMuted(bool muted) override;
    bool isMuted() const override { return wanted_; }

private:
    // On the loop thread, with its lock held.
    void applyToAll(pa_context* context);
    void applyTo(pa_context* context, const pa_source_output_info& info);
    static void listed(pa_context* context, const pa_source_output_info* info, int eol, void* self);

    std::atomic<bool> wanted_{false};
    bool started_ = false;           // main thread
    std::set<std::uint32_t> muted_;  // streams this object muted; loop thread
    PulseSubscriber subscriber_;     // last: stops before the fields above go
};

} // namespace rz
