#pragma once

#include "media/sound/TelephoneAudio.h"

#include <filesystem>
#include <memory>

namespace rz {

// An audio file decoded piece by piece into mono 16-bit samples, for playing a recording of
// any length without holding it whole. It decodes as TelephoneAudio::monoSamples does (the
// best audio stream, every channel mixed down, only the local file itself read) at the file's
// own rate brought into the given range, and not normalised. One thread at a time.
class AudioFileDecoder {
public:
    // Opens the file and its decoder. Throws SIPError with a German message.
    AudioFileDecoder(const std::filesystem::path& file, int lowestRate, int highestRate);
    ~AudioFileDecoder();
    AudioFileDecoder(const AudioFileDecoder&) = delete;
    AudioFileDecoder& operator=(const AudioFileDecoder&) = delete;

    // The rate of the samples it gives.
    int rate() const;
    // The length the file states in seconds; 0 when it states none.
    double statedDuration() const;

    // Appends at least `count` further samples to `out`, fewer only at the end of the file;
    // false once the end is reached (then nothing more comes). A damaged tail reads as the
    // end. Throws SIPError when the file cannot be read any more.
    bool read(TelephoneAudio::Samples& out, std::size_t count);

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace rz
