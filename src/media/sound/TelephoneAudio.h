#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace rz::TelephoneAudio {

// Telephone audio: signed 16-bit mono samples at 8000 Hz. Greetings, hold music and voice
// messages are kept and played in this form.
using Samples = std::vector<std::int16_t>;

inline constexpr int sampleRate = 8000;
// Longer files are cut: only their first two minutes become telephone audio.
inline constexpr int maxSeconds = 120;
inline constexpr std::size_t wavHeaderSize = 44;
// The most samples a WAV file can describe: its RIFF size field (36 + 2 × count) is 32 bits.
inline constexpr std::uint64_t maxWAVSamples = (0xFFFFFFFFull - 36) / 2;

// Any audio file (WAV, MP3, M4A/AAC, FLAC, Ogg …) to normalised telephone samples of at most
// two minutes; only its best audio stream is decoded. Slow: callers run it off the main
// thread. Only the local file itself is read — no other protocol, no playlist and no file
// the container points to. Throws SIPError with a German message.
Samples telephoneSamples(const std::filesystem::path& file);

// Any audio file, decoded as telephoneSamples() does, to mono 16-bit samples at `rate`,
// at most its first `longestSeconds` and not normalised. Throws SIPError with a German message.
Samples monoSamples(const std::filesystem::path& file, int rate, int longestSeconds);

// Louder to a peak of 23000 (at most four times); near silence (peak 300 or less) and
// samples already loud (gain 1.05 or less) come back unchanged.
Samples normalized(std::span<const std::int16_t> samples);

// A sine tone at 8000 Hz faded in and out over up to 30 ms; amplitude is a fraction of full
// scale.
Samples tone(double frequency, double seconds, double amplitude);

// The 44-byte header of a telephone WAV file for that many samples; nothing beyond
// maxWAVSamples, whose size fields would not fit.
std::optional<std::array<std::uint8_t, wavHeaderSize>> wavHeader(std::uint64_t sampleCount);

// Writes the samples as a telephone WAV file (8 kHz, mono, 16-bit PCM, the header above),
// replacing the file atomically. Throws SIPError with a German message.
void writeWAV(std::span<const std::int16_t> samples, const std::filesystem::path& file);

// The samples of a WAV file in telephone form (PCM, 8000 Hz, mono, 16 bit; other chunks are
// skipped, a data chunk cut short by the end of the file is read as far as it goes); nothing
// for anything else. Another `rate` reads mono 16-bit PCM at that rate the same way.
std::optional<Samples> parseWAV(std::span<const std::uint8_t> bytes, int rate = sampleRate);

// parseWAV of a file. Throws SIPError with a German message.
Samples readWAV(const std::filesystem::path& file);

// The length of an audio file in seconds; 0 when it cannot be opened or has no sample rate.
double duration(const std::filesystem::path& file);

// The sample rate of an audio file's best audio stream; 0 when it cannot be opened or has none.
int nativeSampleRate(const std::filesystem::path& file);

// 11.1 s of a soft arpeggio over four chords, the last 0.5 s silent so that the loop
// breathes; made once on first use.
const Samples& builtInHoldMelody();

} // namespace rz::TelephoneAudio
