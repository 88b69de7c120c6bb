#pragma once

#include "platform/audio/ClipPlayer.h"
#include "platform/audio/PulseClipPlayer.h"
#include "platform/desktop/MainThreadQueue.h"
#include "platform/engine/SerialQueue.h"
#include "sounds/BackgroundWork.h"
#include "sounds/Ringtone.h"
#include "sounds/RingtoneSynth.h"
#include "sounds/SystemSound.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace rz {

// Makes the computer ring: looped at the ring volume for an incoming call, optionally
// swelling (a crescendo from a quarter of the volume to the full volume over 10 s), or once
// for a preview. A synthesised ringtone is rendered in the background on first use and then
// kept in memory; `system` plays the theme sound that stands in for "Submarine".
//
// Every play() and stop() moves a token on: a render that comes back for an older token never
// sounds and is not kept (unless prepare() asked for it). Main thread only; the render jobs
// hold the player weakly, so it may go while one runs.
class RingtonePlayer : public QObject {
    Q_OBJECT
public:
    using WAVData = std::vector<std::uint8_t>;
    using Renderer = std::function<std::optional<WAVData>(Ringtone)>;

    struct Environment {
        std::shared_ptr<ClipPlayer> clips = PulseClipPlayer::system();
        // Runs on the background work; pure.
        Renderer render = RingtoneSynth::wavData;
        BackgroundWork background = threadPoolWork();
        // The main thread: renders come back to it, the crescendo's timer runs on it.
        std::shared_ptr<SerialQueue> mainQueue = MainThreadQueue::instance();
        // Where the theme sound of `system` is looked for.
        QStringList soundDataFolders = SystemSound::standardDataFolders();
    };

    static constexpr std::chrono::milliseconds crescendoTick{500};
    static constexpr int crescendoSteps = 20;

    explicit RingtonePlayer(Environment environment, QObject* parent = nullptr);
    ~RingtonePlayer() override;

    // Stops whatever plays, then plays `tone` at `volume` (clamped to 0…1), repeated until
    // stop() with `loop`, swelling with `crescendo` (never for `system`). Returns at once: the
    // sound starts now when the tone is kept already or is `system`, else when its render is
    // done.
    Q_INVOKABLE void play(rz::RingtoneEnum::Value tone, float volume, bool loop, bool crescendo);
    // Silences everything at once and voids a render still under way.
    Q_INVOKABLE void stop();
    // Renders `tone` (or loads the `system` sound) in the background and keeps it, without a
    // sound, so that its first play() starts at once.
    Q_INVOKABLE void prepare(rz::RingtoneEnum::Value tone);

    // The crescendo's timer runs.
    bool isSwelling() const { return rampTimer_ != nullptr; }

private:
    using Clip = std::shared_ptr<const ClipPlayer::Samples>;
    struct Waiting {
        Ringtone tone;
        std::uint64_t token;
        bool loop;
        bool crescendo;
    };

    void render(Ringtone tone, bool keep);
    void rendered(Ringtone tone, Clip clip);
    void startPlayback(const Clip& clip, bool loop, bool crescendo);
    void rampStep();
    void stopRamp();

    Environment environment_;
    SystemSound* systemSound_;

    std::map<Ringtone, Clip> cache_;
    // Renders under way, and whether each is kept whatever the token says (prepare()).
    std::map<Ringtone, bool> rendering_;
    // The play() that waits for its render.
    std::optional<Waiting> waiting_;
    ClipPlayer::ClipId clip_ = 0;
    std::shared_ptr<Timer> rampTimer_;
    int rampStep_ = 0;
    float targetVolume_ = 1.0f;
    std::uint64_t token_ = 0;
};

} // namespace rz
