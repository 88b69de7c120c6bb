#pragma once

#include "platform/audio/AudioBackend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace rz {

// A sound server in memory for tests: devices are plain readings the test sets, microphone
// blocks come from the test (feedMicrophone), and what the engine plays is kept (played) or
// consumed when the test says (render). Whole calls run with it without a sound card, in
// virtual time: nothing here has a thread or a clock of its own.
//
//     auto sound = FakeAudioBackend::withDevices();           // a microphone and speakers
//     auto audio = AudioIO::create({time, sound});
//     sound->feedMicrophone(samples, 48000);                  // reaches onFrame after runDue()
//     sound->played();                                        // what play() played
//
// Handlers (blocks, completions, changes) run on the thread of the call that causes them, with
// no lock of the fake held. Thread-safe.
class FakeAudioBackend : public AudioBackend {
public:
    struct Options {
        // Every scheduled block is played (and completed) the moment it is scheduled; off, the
        // blocks wait until render() consumes them, as a device would.
        bool consumeImmediately = true;
    };

    FakeAudioBackend() : FakeAudioBackend(Options{}) {}
    explicit FakeAudioBackend(Options options);
    ~FakeAudioBackend() override;
    // With the microphone "fake_mic" ("Mikrofon", 48 kHz mono) and the speakers "fake_speaker"
    // ("Lautsprecher", 48 kHz stereo), both the defaults.
    static std::shared_ptr<FakeAudioBackend> withDevices();
    static std::shared_ptr<FakeAudioBackend> withDevices(Options options);

    // ---- Devices (what soundServer() reports)
    void setServerReachable(bool reachable); // false: as if no sound server ran at all
    void addSpeaker(const std::string& sinkName, const std::string& description, int channels = 2,
                    std::uint32_t rate = 48000, const std::map<std::string, std::string>& properties = {});
    void addMicrophone(const std::string& sourceName, const std::string& description, int channels = 1,
                       std::uint32_t rate = 48000, const std::map<std::string, std::string>& properties = {});
    // Removes a sink or source by name; streams on it stay open (tell them with changeDevices()).
    void remove(const std::string& name);
    void setDefaultSpeaker(const std::string& sinkName);
    void setDefaultMicrophone(const std::string& sourceName);

    // ---- Refusals
    // Streams on this sink or source fail to open.
    void refuse(const std::string& name, bool refused = true);
    void setVoiceProcessingAvailable(bool available);
    // The next `count` playback streams fail to open.
    void failNextOutputs(int count);

    // ---- Streams the engine opened
    struct CaptureInfo {
        std::string source; // resolved name
        StreamFormat format;
    };
    struct OutputInfo {
        std::string sink; // resolved name
        double rate = 0;
    };
    std::vector<CaptureInfo> openCaptures() const;
    std::vector<OutputInfo> openOutputs() const;
    int captureStarts() const;
    int outputStarts() const;
    std::size_t queuedBlocks() const;

    // ---- Driving
    // Mono microphone samples recorded at `rate`, to every open microphone stream: converted
    // to the rate and channels a stream asked for, else repeated on each of the device's
    // channels at `rate`.
    void feedMicrophone(std::span<const float> samples, double rate);
    // One block as it is, to every open microphone stream.
    void feedRaw(const CaptureBuffer& buffer);
    // Every playback stream plays `count` samples (silence where nothing is scheduled); returns
    // what the first one played.
    std::vector<float> render(std::size_t count);
    // Tells every open stream that its device changed under it (moved, lost).
    void changeDevices();
    // The same for the streams on one sink or source.
    void changeDevice(const std::string& name);
    // Every open playback stream notes `count` more blocks that found its device dry.
    void runDry(std::size_t count);
    // The scheduled samples played so far, in order, by every playback stream.
    std::vector<float> played() const;
    void clearPlayed();

    struct DetachedSound {
        std::string sink; // resolved name
        double rate = 0;
        std::vector<float> samples;
    };
    std::vector<DetachedSound> detachedSounds() const;

    // ---- AudioBackend
    std::shared_ptr<SoundServer> soundServer() override;
    std::unique_ptr<CaptureStream> openCapture(const std::string& source, StreamFormat format, BufferHandler onBuffer,
                                               ChangeHandler onChange, std::string& error) override;
    std::unique_ptr<OutputStream> openOutput(const std::string& sink, double rate, ChangeHandler onChange,
                                             OutputStream::RenderTap onRender, std::string& error) override;
    std::optional<std::string> playDetached(const std::string& sink, double rate, std::vector<float> samples,
                                            std::chrono::milliseconds keepFor) override;
    std::unique_ptr<VoiceProcessor> makeVoiceProcessor(int rate) override;

    struct Shared; // state shared with the streams, which may outlive the backend

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace rz
