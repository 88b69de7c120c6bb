#pragma once

#include "sounds/Ringtone.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The synthesised ringtones, rendered offline into complete WAV files in memory: each is a
// short score of struck notes (sums of decaying sine partials) and plucked strings
// (Karplus-Strong) at 22050 Hz mono, smoothed with one-pole low-pass filters, normalised
// with soft clipping, faded at both ends and written as 16-bit PCM. Pure and deterministic:
// the same ringtone always gives the same bytes, on any thread.
namespace rz::RingtoneSynth {

inline constexpr int sampleRate = 22050;
// The fade at each end of a finished buffer, in samples.
inline constexpr int fadeSamples = 220;
// The release ramp at the end of every note, in seconds.
inline constexpr double release = 0.08;

using Buffer = std::vector<float>;

// One struck note.
struct NoteEvent {
    double time = 0;       // start within the ringtone, seconds
    double frequency = 0;  // fundamental, Hz
    float amplitude = 0;   // gain of the whole note
    double length = 0;     // how long it sounds, seconds; cut off after this
    double decay = 1;      // time constant of the fundamental's decay, seconds
    std::vector<std::pair<double, double>> partials; // (ratio, amp) of each sine component
    double attack = 0;       // linear rise, seconds
    double tremoloRate = 0;  // Hz
    double tremoloDepth = 0; // 0 to 1; 0 is none
};

// One plucked string.
struct PluckEvent {
    double time = 0;
    double frequency = 0;
    float amplitude = 0;
    double length = 0;
    float damping = 0; // loss on every pass through the delay line, just below 1
};

// The truncation of seconds × 22050 (in double), the one conversion from seconds to samples.
int samples(double seconds);

// The WAV file of a ringtone; nothing for `system`, which is no synthesised sound.
std::optional<std::vector<std::uint8_t>> wavData(Ringtone tone);

// A finished buffer of `seconds`: the notes and plucks added in, then the low-pass passes and
// the finish step.
Buffer render(double seconds, const std::vector<NoteEvent>& notes, const std::vector<PluckEvent>& plucks,
              const std::vector<double>& lowPasses, float loudness);

// One pass of a one-pole low-pass filter over the whole buffer, in place.
void lowPass(Buffer& buffer, double cutoff);

// Normalises to a peak of 0.95 with soft clipping (a larger loudness compresses harder) and
// fades both ends, in place. A silent buffer stays as it is.
void finish(Buffer& buffer, float loudness);

// A finished buffer as a 16-bit PCM WAV file, 22050 Hz mono.
std::vector<std::uint8_t> makeWAV(const Buffer& buffer);

} // namespace rz::RingtoneSynth
