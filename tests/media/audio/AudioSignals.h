#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <span>
#include <vector>

namespace rz::test {

// Generated signals and their measures for the audio engine's tests and benchmarks.

inline std::vector<float> tone(double frequency, double rate, double seconds, float amplitude, double phase = 0)
{
    std::vector<float> out(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * float(std::sin(2 * std::numbers::pi * frequency * double(i) / rate + phase));
    return out;
}

// Frame `index` of a steady tone cut into frames of `length` samples: the frames join without a
// step, so a frame dropped, split wrongly or cut without a fade shows as a jump between samples.
inline std::vector<float> toneFrame(double frequency, double rate, std::size_t length, std::size_t index, float amplitude)
{
    std::vector<float> out(length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = amplitude * float(std::sin(2 * std::numbers::pi * frequency * double(index * length + i) / rate));
    return out;
}

// The same tone as 16-bit samples, as a player or a stored greeting holds it.
inline std::vector<std::int16_t> pcmTone(double frequency, double rate, double seconds, float amplitude)
{
    std::vector<std::int16_t> out;
    for (float sample : tone(frequency, rate, seconds, amplitude))
        out.push_back(static_cast<std::int16_t>(sample * 32767));
    return out;
}

// Something like a voice: a gliding fundamental with harmonics under a moving formant,
// syllables about three times a second, short hissing sounds and pauses between phrases.
// `pitch` moves the voice's fundamental and with it its rhythm: 120 Hz is a low voice, about
// 210 Hz another, higher one that talks over it.
inline std::vector<float> speechLike(double rate, double seconds, unsigned seed = 1, double pitch = 120)
{
    const double tempo = pitch / 120;
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, 1);
    std::vector<float> out(static_cast<std::size_t>(rate * seconds));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        const double syllable = 0.5 * (1 - std::cos(2 * std::numbers::pi * 3.3 * std::sqrt(tempo) * t));
        const double phrase = std::fmod(t * std::sqrt(tempo), 2.3) < 1.9 ? 1.0 : 0.0;
        const double f0 = pitch + 40 * tempo * std::sin(2 * std::numbers::pi * 0.7 * t) + 15 * std::sin(2 * std::numbers::pi * 2.9 * t);
        phase += 2 * std::numbers::pi * f0 / rate;
        const double formant = 500 + 300 * std::sin(2 * std::numbers::pi * 1.1 * t);
        double voiced = 0;
        for (int h = 1; h <= 20 && h * f0 < rate * 0.45; ++h)
            voiced += std::sin(h * phase) / (1 + std::pow((h * f0 - formant) / 400, 2)) / h * 3;
        const double hiss = std::fmod(t, 0.61) < 0.08 ? noise(random) * 0.3 : 0;
        out[i] = float(0.25 * phrase * (syllable * voiced * 0.5 + hiss));
    }
    return out;
}

template <typename T>
double rmsOf(std::span<const T> samples, double scale = 1)
{
    double sum = 0;
    for (T s : samples)
        sum += double(s) * double(s);
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size())) / scale;
}

inline double rms(std::span<const float> samples) { return rmsOf(samples); }
inline double rms(std::span<const std::int16_t> samples) { return rmsOf(samples, 32768.0); }

// The loudest stretch of `length` samples of a recording, stepping by a tenth of it: where a
// played tone is, whatever the devices' start-up delay.
template <typename T>
std::span<const T> loudest(std::span<const T> samples, std::size_t length)
{
    if (samples.size() <= length)
        return samples;
    std::size_t best = 0;
    double bestLevel = -1;
    for (std::size_t at = 0; at + length <= samples.size(); at += length / 10) {
        const double level = rmsOf(samples.subspan(at, length));
        if (level > bestLevel) {
            bestLevel = level;
            best = at;
        }
    }
    return samples.subspan(best, length);
}

// Power of one frequency relative to the whole signal (Goertzel), 0…1: close to 1 for a pure
// tone of that frequency.
template <typename T>
double toneShare(std::span<const T> samples, double frequency, double rate)
{
    if (samples.empty())
        return 0;
    const double w = 2 * std::numbers::pi * frequency / rate;
    double s1 = 0, s2 = 0, total = 0;
    for (T x : samples) {
        const double s0 = double(x) + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
        total += double(x) * double(x);
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    const double n = double(samples.size());
    return total > 0 ? (2 * power / n) / total : 0;
}

inline double decibels(double ratio)
{
    return 20 * std::log10(ratio);
}

} // namespace rz::test
