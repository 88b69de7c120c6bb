// The ringtones are specified sample for sample (the same bytes on every run and machine), so
// the arithmetic below keeps its exact form: which steps are float and which double, the
// order of every sum, the truncations. CMake compiles this file without contracting
// multiplications and additions into fused ones.
#include "sounds/RingtoneSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace rz::RingtoneSynth {

namespace {

// Twenty small builders turn tables of times, pitches and gains into note or pluck events, and
// render mixes these into one float buffer, filters it and passes it to finish. warmRing alone
// computes its samples itself and then calls the same filter and finish steps. wavData picks the
// builder for a ringtone and hands the buffer to makeWAV. The order mix, filter, finish matters,
// because finish measures the peak and sets the level from it. No changing state outlives a call:
// the noise generator lives in render, and the shared tables are constant once built.
constexpr double twoPi = 2 * std::numbers::pi;

using Partials = std::vector<std::pair<double, double>>;

// The partials of the church-like bells.
const Partials bellSet{{0.5, 0.6}, {1, 1}, {1.19, 0.45}, {1.5, 0.3}, {2, 0.35}, {2.51, 0.15}};

// Notes that share everything but time, frequency and amplitude.
struct NoteShape {
    double length;
    double decay;
    double attack;
    Partials partials;
    double tremoloRate = 0;
    double tremoloDepth = 0;

    // The event gets its own copy of the partials, so it stays valid after the shape is gone. The
    // values are listed in NoteEvent's field order, where partials come before attack, unlike
    // here.
    NoteEvent at(double time, double frequency, float amplitude) const
    {
        return NoteEvent{time, frequency, amplitude, length, decay, partials, attack, tremoloRate, tremoloDepth};
    }
};

// A score entry for tunes whose notes share one amplitude or set it elsewhere.
struct Timed {
    double time;
    double frequency;
};

// Adds a note on top of what the buffer holds, so overlapping notes mix. Whatever falls outside
// the buffer at either end is dropped.
void addNote(Buffer& buffer, const NoteEvent& note)
{
    const int count = int(buffer.size());
    const int s0 = samples(note.time);
    const int n = samples(note.length);
    const int end = std::min(s0 + n, count);
    if (s0 >= end)
        return;
    std::vector<double> omegas;
    std::vector<double> rates;
    for (const auto& [ratio, amp] : note.partials) {
        omegas.push_back(twoPi * note.frequency * ratio);
        // Higher partials die faster. With decay 1.3, ratio 1 gives a rate of 0.77 per second and
        // ratio 2 gives 2^0.7 / 1.3, about 1.25; a ratio below 1, as in bellSet, outlasts the
        // fundamental.
        rates.push_back(std::pow(ratio, 0.7) / note.decay);
    }
    const double depth = note.tremoloDepth;
    // Time counts from s0 even when s0 is negative, so such a note enters partway through instead
    // of starting late.
    for (int j = std::max(s0, 0); j < end; ++j) {
        const double t = double(j - s0) / double(sampleRate);
        // The test for a zero attack avoids dividing by it; the note then starts at full level.
        const double a = note.attack > 0 ? std::min(t / note.attack, 1.0) : 1.0;
        // Full level until the last 0.08 s, then straight down: with length 2.8, t = 2.76 gives
        // 0.04 / 0.08 = 0.5. As n is truncated, t stays below the length and the ramp does not
        // turn negative.
        double g = std::min((note.length - t) / release, 1.0);
        // The tremolo only lowers the level: depth 0.4 swings the gain between 0.6 and 1.
        if (depth > 0)
            g = g * ((1 - depth / 2) + (depth / 2) * std::sin(twoPi * note.tremoloRate * t));
        double v = 0;
        for (std::size_t k = 0; k < omegas.size(); ++k)
            v += note.partials[k].second * std::exp(-rates[k] * t) * std::sin(omegas[k] * t);
        // The envelope product is double and is narrowed before the float amplitude is applied;
        // moving the amplitude inside would change the rounding.
        buffer[std::size_t(j)] += float(v * a * g) * note.amplitude;
    }
}

// Karplus-Strong: a delay line of one period filled with smoothed noise, fed back through a
// two-point average with a little loss.
void addPluck(Buffer& buffer, const PluckEvent& pluck, std::uint32_t& state)
{
    // A string below a few hertz is no sound; its delay line would not even fit an int.
    if (!(pluck.frequency >= 1))
        return;
    const int period = int(double(sampleRate) / pluck.frequency);
    // At least two slots, so that the two points averaged below are different ones.
    const std::size_t n = std::size_t(std::max(2, period));
    std::vector<float> line(n);
    for (float& slot : line) {
        // The unsigned product wraps modulo 2^32 by definition. The state is the caller's, so the
        // next pluck continues the sequence.
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly and map to the range from -1 to just below 1;
        // 8388608, half of 2^24, becomes 0.
        slot = float(state >> 8) * (1.0f / 16777216.0f) * 2.0f - 1.0f;
    }
    // Three smoothing passes take the edge off the noise. Averages are read from a copy, since in
    // place a slot would mix with an already smoothed neighbour, and slot 0 wraps to the last
    // because the line is played as a loop.
    for (int pass = 0; pass < 3; ++pass) {
        const std::vector<float> before = line;
        for (std::size_t i = 0; i < n; ++i)
            line[i] = (before[i] + before[i == 0 ? n - 1 : i - 1]) / 2.0f;
    }
    const int count = int(buffer.size());
    const int s0 = samples(pluck.time);
    const int end = std::min(s0 + samples(pluck.length), count);
    // Combines the halving of the average with the loss: damping 0.9965 gives 0.49825.
    const float feedback = pluck.damping * 0.5f;
    std::size_t p = 0;
    // Starts at s0 even if that is negative, so the string has already decayed by the right amount
    // when it reaches the buffer.
    for (int j = s0; j < end; ++j) {
        const std::size_t next = (p + 1) % n;
        if (j >= 0)
            buffer[std::size_t(j)] += line[p] * pluck.amplitude;
        // The slot is played first and rewritten afterwards, so the first period heard is the
        // smoothed noise itself.
        line[p] = (line[p] + line[next]) * feedback;
        p = next;
    }
}

// Two falling three-note phrases, the second softer. The last note starts at 2.6 and lasts 2.8, so
// it ends at 5.4, inside the 5.5 s buffer with its release complete.
Buffer softBell()
{
    const NoteShape shape{2.8, 1.3, 0.008, {{1, 1}, {2, 0.35}, {3, 0.15}, {4.16, 0.06}}};
    std::vector<NoteEvent> notes;
    for (auto [time, frequency, amplitude] : std::vector<std::tuple<double, double, float>>{
             {0, 392, 0.9f}, {0.45, 329.63, 0.85f}, {0.9, 261.63, 0.9f},
             {1.7, 392, 0.75f}, {2.15, 329.63, 0.7f}, {2.6, 261.63, 0.8f}})
        notes.push_back(shape.at(time, frequency, amplitude));
    return render(5.5, notes, {}, {2200, 2200}, 1.8f);
}

// The phrase is played twice, 2.6 s apart; the last note ends at 1.8 + 2.6 + 1.4 = 5.8.
Buffer marimba()
{
    const NoteShape shape{1.4, 0.5, 0.004, {{1, 1}, {3.93, 0.12}, {9.2, 0.02}}};
    const std::vector<std::tuple<double, double, float>> phrase{
        {0, 220, 0.9f}, {0.22, 261.63, 0.8f}, {0.44, 329.63, 0.85f}, {0.66, 293.66, 0.8f},
        {1.0, 261.63, 0.8f}, {1.22, 220, 0.8f}, {1.44, 196, 0.85f}, {1.8, 220, 0.95f}};
    std::vector<NoteEvent> notes;
    for (double offset : {0.0, 2.6})
        for (auto [time, frequency, amplitude] : phrase)
            notes.push_back(shape.at(time + offset, frequency, amplitude));
    return render(6.0, notes, {}, {2600}, 1.8f);
}

// A rising run, then a falling one. Plucks have no release ramp, and the last two run past the
// buffer (2.84 + 3.4 = 6.24), so the fade in finish gives them their ending.
Buffer harp()
{
    std::vector<PluckEvent> plucks;
    const double rising[] = {130.81, 164.81, 196, 261.63, 329.63, 392, 523.25};
    for (int i = 0; i < 7; ++i)
        plucks.push_back(PluckEvent{double(i) * 0.13, rising[i], 0.7f, 3.8, 0.9965f});
    const double falling[] = {392, 329.63, 261.63, 196};
    for (int j = 0; j < 4; ++j)
        plucks.push_back(PluckEvent{2.3 + double(j) * 0.18, falling[j], 0.65f, 3.4, 0.9965f});
    return render(6.0, {}, plucks, {1500, 1500}, 2.6f);
}

// Each strike is a pair of notes 0.6 percent apart, which beat slowly against each other: 110 and
// 110.66 Hz swell about once in 1.5 s. The second strike ends exactly with the buffer, 2.6 + 3.4 =
// 6.0.
Buffer deepGong()
{
    const NoteShape body{3.4, 2.4, 0.025, {{1, 1}, {2, 0.45}, {2.76, 0.35}, {5.4, 0.12}}};
    const NoteShape partner{3.4, 2.4, 0.025, {{1, 1}, {2, 0.3}}};
    std::vector<NoteEvent> notes;
    for (Timed strike : {Timed{0, 110}, Timed{2.6, 98}}) {
        notes.push_back(body.at(strike.time, strike.frequency, 1.0f));
        notes.push_back(partner.at(strike.time, 1.006 * strike.frequency, 0.6f));
    }
    return render(6.0, notes, {}, {1000, 1000}, 2.2f);
}

// No score: two bursts of a tremolo chord, like an old bell ringer, built sample by sample.
Buffer warmRing()
{
    Buffer buffer(std::size_t(samples(5.0)), 0.0f);
    const int burst = samples(0.95);
    for (double start : {0.0, 1.25}) {
        const int s0 = samples(start);
        for (int i = 0; i < burst; ++i) {
            const std::size_t index = std::size_t(s0 + i);
            if (index >= buffer.size())
                continue;
            const double t = double(i) / double(sampleRate);
            // Rises over 0.04 s and falls over the last 0.08 s, so a burst starts and ends near
            // zero.
            const double e = std::min(t / 0.04, 1.0) * std::min((0.95 - t) / 0.08, 1.0);
            // Swings between 0.3 and 1, eleven times a second.
            const double m = 0.65 + 0.35 * std::sin(twoPi * 11 * t);
            const double w = std::sin(twoPi * 330 * t) + 0.8 * std::sin(twoPi * 415.3 * t)
                             + 0.15 * std::sin(twoPi * 660 * t);
            buffer[index] += float(0.5 * e * m * w);
        }
    }
    // Two passes in a row cut the highs more steeply than one pass would. They come before finish,
    // which restores the level they take away.
    lowPass(buffer, 1400);
    lowPass(buffer, 1400);
    finish(buffer, 1.8f);
    return buffer;
}

// Two slow-rising chords, where a slightly sharp second voice (220 against 220.88 Hz) makes each
// tone waver. The first chord lasts until 3.8 and the second starts at 3.2, so they cross over;
// the second ends with the buffer at 7.0.
Buffer dream()
{
    const NoteShape pad{3.8, 2.2, 0.9, {{1, 1}, {2, 0.2}, {3, 0.05}}};
    const NoteShape slow{3.8, 2.2, 1.1, {{1, 1}}};
    const NoteShape sparkle{2.5, 1.0, 0.01, {{1, 1}, {2, 0.2}}};
    const std::vector<std::pair<double, std::vector<double>>> chords{
        {0, {220, 261.63, 329.63, 392}}, {3.2, {174.61, 220, 261.63, 329.63}}};
    std::vector<NoteEvent> notes;
    for (const auto& [time, tones] : chords)
        for (double tone : tones) {
            notes.push_back(pad.at(time, tone, 0.5f));
            notes.push_back(slow.at(time, 1.004 * tone, 0.3f));
        }
    notes.push_back(sparkle.at(0.3, 659.25, 0.25f));
    notes.push_back(sparkle.at(3.5, 523.25, 0.25f));
    return render(7.0, notes, {}, {1800}, 1.8f);
}

// Lengths differ, so a shape is built per note. The last is 2.9 instead of 3.0 to end exactly at
// 3.6 + 2.9 = 6.5.
Buffer eveningBells()
{
    std::vector<NoteEvent> notes;
    for (auto [time, frequency, amplitude, length] : std::vector<std::tuple<double, double, float, double>>{
             {0, 293.66, 0.8f, 3.0}, {1.2, 220, 0.85f, 3.0}, {2.4, 174.61, 0.9f, 3.0}, {3.6, 146.83, 0.95f, 2.9}})
        notes.push_back(NoteShape{length, 2.6, 0.01, bellSet}.at(time, frequency, amplitude));
    return render(6.5, notes, {}, {1600, 1600}, 2.0f);
}

std::vector<NoteEvent> notesOf(const NoteShape& shape, const std::vector<Timed>& score, float amplitude)
{
    std::vector<NoteEvent> notes;
    for (Timed note : score)
        notes.push_back(shape.at(note.time, note.frequency, amplitude));
    return notes;
}

Buffer windChimes()
{
    const NoteShape shape{2.4, 1.6, 0.003, {{1, 1}, {2.76, 0.25}, {5.4, 0.08}}};
    const auto notes = notesOf(shape,
                               {{0, 523.25}, {0.35, 392}, {0.8, 659.25}, {1.1, 440}, {1.6, 587.33},
                                {2.2, 392}, {2.5, 523.25}, {3.1, 329.63}, {3.6, 440}, {4.3, 392}},
                               0.55f);
    return render(7.0, notes, {}, {2400, 2400}, 1.8f);
}

// The bodies at 196 Hz and the partners at 197.2 Hz beat 1.2 times a second. The second strike
// starts just as the first one ends, at 3.5.
Buffer singingBowl()
{
    const NoteShape body{3.5, 3.0, 0.01, {{1, 1}, {2.71, 0.4}, {5.12, 0.15}}};
    const NoteShape partner{3.5, 3.0, 0.01, {{1, 1}}};
    std::vector<NoteEvent> notes;
    for (auto [time, bodyAmplitude, partnerAmplitude] :
         std::vector<std::tuple<double, float, float>>{{0, 1.0f, 0.5f}, {3.5, 0.85f, 0.45f}}) {
        notes.push_back(body.at(time, 196, bodyAmplitude));
        notes.push_back(partner.at(time, 197.2, partnerAmplitude));
    }
    return render(7.0, notes, {}, {1800}, 2.2f);
}

Buffer celesta()
{
    const NoteShape shape{2.0, 0.9, 0.004, {{1, 1}, {2, 0.25}, {3, 0.08}}};
    const auto notes = notesOf(shape,
                               {{0, 392}, {0.3, 493.88}, {0.6, 587.33}, {0.9, 493.88}, {1.2, 392},
                                {1.8, 440}, {2.1, 392}, {2.4, 329.63}, {2.9, 392}},
                               0.7f);
    return render(5.5, notes, {}, {2200}, 1.8f);
}

// The last two values of the shape are the tremolo, 5.5 Hz at depth 0.4.
Buffer vibraphone()
{
    const NoteShape shape{2.5, 1.6, 0.004, {{1, 1}, {4, 0.08}}, 5.5, 0.4};
    const auto notes = notesOf(shape,
                               {{0, 349.23}, {0.4, 440}, {0.8, 523.25}, {1.2, 440}, {1.6, 349.23},
                                {2.6, 392}, {3.0, 466.16}, {3.4, 587.33}},
                               0.75f);
    return render(6.0, notes, {}, {2200}, 1.8f);
}

// One pass of eight notes ends at 7 × 0.18 + 1.4 = 2.66, just before the repeat at 2.8.
Buffer kalimba()
{
    const NoteShape shape{1.4, 0.7, 0.002, {{1, 1}, {5.4, 0.18}}};
    const double phrase[] = {261.63, 329.63, 392, 440, 392, 329.63, 293.66, 261.63};
    std::vector<NoteEvent> notes;
    for (double start : {0.0, 2.8})
        for (int k = 0; k < 8; ++k)
            notes.push_back(shape.at(start + double(k) * 0.18, phrase[k], 0.75f));
    return render(6.0, notes, {}, {2500}, 1.9f);
}

// Three strummed chords, built on first use and then shared; the language makes that
// initialisation thread-safe, and the reference stays valid. The order of the list counts, because
// the plucks draw their noise from one generator in turn.
const std::vector<PluckEvent>& guitarPlucks()
{
    static const std::vector<PluckEvent> plucks = [] {
        std::vector<PluckEvent> list;
        for (Timed t : {Timed{0, 110}, Timed{0.04, 164.81}, Timed{0.08, 220}, Timed{0.12, 261.63},
                        Timed{0.16, 329.63}, Timed{2.0, 87.31}, Timed{2.04, 130.81}, Timed{2.08, 174.61},
                        Timed{2.12, 220}, Timed{2.16, 261.63}})
            list.push_back(PluckEvent{t.time, t.frequency, 0.6f, 2.2, 0.997f});
        for (Timed t : {Timed{4.0, 110}, Timed{4.05, 164.81}, Timed{4.1, 220}, Timed{4.15, 261.63},
                        Timed{4.2, 329.63}})
            list.push_back(PluckEvent{t.time, t.frequency, 0.55f, 2.0, 0.997f});
        return list;
    }();
    return plucks;
}

// The partials lie slightly above whole multiples, which keeps them from locking into one fixed
// waveform. The three shapes differ only in length.
Buffer softPiano()
{
    const Partials partials{{1, 1}, {2.001, 0.5}, {3.003, 0.25}, {4.006, 0.12}, {5.01, 0.06}};
    const NoteShape arpeggio{2.6, 1.8, 0.005, partials};
    const NoteShape firstChord{2.4, 1.8, 0.005, partials};
    const NoteShape secondChord{2.6, 1.8, 0.005, partials};
    auto notes = notesOf(arpeggio, {{0, 261.63}, {0.35, 329.63}, {0.7, 392}, {1.05, 523.25}}, 0.7f);
    for (double tone : {349.23, 440.0, 523.25})
        notes.push_back(firstChord.at(1.7, tone, 0.5f));
    for (double tone : {329.63, 392.0, 523.25})
        notes.push_back(secondChord.at(3.2, tone, 0.5f));
    return render(6.0, notes, {}, {2000}, 1.9f);
}

Buffer woodDrum()
{
    const NoteShape shape{0.6, 0.25, 0.003, {{1, 1}, {1.5, 0.3}, {2.3, 0.15}}};
    const auto notes = notesOf(shape,
                               {{0, 98}, {0.25, 98}, {0.75, 130.81}, {1.0, 98}, {1.5, 130.81}, {1.75, 110},
                                {2.2, 98}, {2.45, 98}, {2.95, 130.81}, {3.2, 98}, {3.7, 130.81}, {3.95, 110}},
                               0.9f);
    return render(5.0, notes, {}, {1200}, 2.6f);
}

// The slow attack of 0.6 s lets the notes swell in. The last one would run to 4.2 + 3.2 = 7.4, so
// the buffer's end cuts it before its own release and the fade in finish closes it.
Buffer morning()
{
    const NoteShape shape{3.2, 2.5, 0.6, {{1, 1}, {2, 0.15}}};
    const auto notes = notesOf(shape,
                               {{0, 293.66}, {0.4, 369.99}, {0.8, 440}, {1.2, 587.33},
                                {3.0, 329.63}, {3.4, 392}, {3.8, 493.88}, {4.2, 659.25}},
                               0.45f);
    return render(7.0, notes, {}, {2000}, 1.8f);
}

Buffer harborBell()
{
    const NoteShape shape{3.6, 3.5, 0.01, bellSet};
    return render(7.0, {shape.at(0, 130.81, 1.0f), shape.at(3.2, 130.81, 0.8f)}, {}, {1400, 1400}, 2.4f);
}

// The repeat stops after six notes, since the sixth ends exactly at 3.0 + 1.5 + 1.5 = 6.0; all
// eight would need 6.6 s.
Buffer musicBox()
{
    const NoteShape shape{1.5, 0.8, 0.002, {{1, 1}, {3, 0.1}}};
    const double melody[] = {523.25, 659.25, 783.99, 659.25, 698.46, 587.33, 493.88, 523.25};
    std::vector<NoteEvent> notes;
    for (int k = 0; k < 8; ++k)
        notes.push_back(shape.at(double(k) * 0.3, melody[k], 0.5f));
    for (int k = 0; k < 6; ++k)
        notes.push_back(shape.at(3.0 + double(k) * 0.3, melody[k], 0.5f));
    return render(6.0, notes, {}, {2200, 2200}, 2.0f);
}

// Pairs of low beats 0.28 s apart. The last ends at 3.18, and the remainder up to 5.0 is a pause.
Buffer softPulse()
{
    const NoteShape shape{0.5, 0.18, 0.008, {{1, 1}, {2, 0.35}, {3, 0.1}}};
    std::vector<NoteEvent> notes;
    for (double beat : {0.0, 1.2, 2.4}) {
        notes.push_back(shape.at(beat, 92.5, 1.0f));
        notes.push_back(shape.at(beat + 0.28, 92.5, 1.0f));
    }
    return render(5.0, notes, {}, {900}, 2.8f);
}

// The decay time of 6.0 is far longer than the notes, so a chord keeps about 63 percent of its
// fundamental at its end and sounds held. A gap of 0.2 s separates the two chords.
Buffer organ()
{
    const Partials partials{{1, 1}, {2, 0.5}, {3, 0.25}, {4, 0.2}, {6, 0.08}};
    const NoteShape first{2.8, 6.0, 0.5, partials};
    const NoteShape second{3.0, 6.0, 0.5, partials};
    std::vector<NoteEvent> notes;
    for (double tone : {130.81, 164.81, 196.0, 261.63})
        notes.push_back(first.at(0, tone, 0.35f));
    for (double tone : {130.81, 174.61, 220.0, 261.63})
        notes.push_back(second.at(3.0, tone, 0.35f));
    return render(6.5, notes, {}, {1600}, 1.8f);
}

// Each ring is 24 strikes in one second, alternating between two pitches. A strike lasts 0.3 s and
// the next follows after 0.042 s, so they blend into a rattle.
Buffer oldPhone()
{
    const NoteShape shape{0.3, 0.08, 0.002, {{1, 1}, {2.7, 0.2}}};
    std::vector<NoteEvent> notes;
    for (double start : {0.0, 1.4})
        for (int k = 0; k < 24; ++k)
            notes.push_back(shape.at(start + double(k) / 24, k % 2 == 0 ? 520 : 560, 0.5f));
    return render(5.0, notes, {}, {1500, 1500}, 2.0f);
}

// Shifts rather than a memory copy, so the bytes are the same on hosts of either byte order:
// 44100, or 0xAC44, is written as 44 AC.
void putLE16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t(value >> 8));
}

void putLE32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t((value >> shift) & 0xFF));
}

// The array type admits only four-character literals; the terminating zero is left out.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5])
{
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

// Start and length are converted separately, each rounded toward zero: 0.13 s is 2866.5 samples
// and becomes 2866. The result must fit an int.
int samples(double seconds)
{
    return int(std::trunc(seconds * double(sampleRate)));
}

std::optional<std::vector<std::uint8_t>> wavData(Ringtone tone)
{
    Buffer buffer;
    // There is no default case, so a compiler can warn when an enumerator has no tune.
    switch (tone) {
    case Ringtone::softBell: buffer = softBell(); break;
    case Ringtone::marimba: buffer = marimba(); break;
    case Ringtone::harp: buffer = harp(); break;
    case Ringtone::deepGong: buffer = deepGong(); break;
    case Ringtone::warmRing: buffer = warmRing(); break;
    case Ringtone::dream: buffer = dream(); break;
    case Ringtone::eveningBells: buffer = eveningBells(); break;
    case Ringtone::windChimes: buffer = windChimes(); break;
    case Ringtone::singingBowl: buffer = singingBowl(); break;
    case Ringtone::celesta: buffer = celesta(); break;
    case Ringtone::vibraphone: buffer = vibraphone(); break;
    case Ringtone::kalimba: buffer = kalimba(); break;
    case Ringtone::guitar: buffer = render(6.0, {}, guitarPlucks(), {1400, 1400}, 2.6f); break;
    case Ringtone::softPiano: buffer = softPiano(); break;
    case Ringtone::woodDrum: buffer = woodDrum(); break;
    case Ringtone::morning: buffer = morning(); break;
    case Ringtone::harborBell: buffer = harborBell(); break;
    case Ringtone::musicBox: buffer = musicBox(); break;
    case Ringtone::softPulse: buffer = softPulse(); break;
    case Ringtone::organ: buffer = organ(); break;
    case Ringtone::oldPhone: buffer = oldPhone(); break;
    case Ringtone::system: return std::nullopt;
    }
    return makeWAV(buffer);
}

Buffer render(double seconds, const std::vector<NoteEvent>& notes, const std::vector<PluckEvent>& plucks,
              const std::vector<double>& lowPasses, float loudness)
{
    // A negative duration gives an empty buffer, which the later steps accept.
    Buffer buffer(std::size_t(std::max(0, samples(seconds))), 0.0f);
    for (const NoteEvent& note : notes)
        addNote(buffer, note);
    // One generator for all plucks of a render, so each pluck's noise follows from the ones
    // before it.
    std::uint32_t state = 12345;
    for (const PluckEvent& pluck : plucks)
        addPluck(buffer, pluck, state);
    for (double cutoff : lowPasses)
        lowPass(buffer, cutoff);
    finish(buffer, loudness);
    return buffer;
}

void lowPass(Buffer& buffer, double cutoff)
{
    const double dt = 1.0 / double(sampleRate);
    const double rc = 1.0 / (twoPi * cutoff);
    // For a positive cutoff this lies between 0 and 1; 2200 Hz gives about 0.385, and a lower
    // cutoff gives less and smooths more.
    const float alpha = float(dt / (rc + dt));
    // The filter starts from silence on each pass, so nothing carries over from an earlier buffer.
    float y = 0;
    for (float& x : buffer) {
        y = y + (x - y) * alpha;
        x = y;
    }
}

void finish(Buffer& buffer, float loudness)
{
    if (buffer.empty())
        return;
    float peak = 0;
    for (float x : buffer)
        peak = std::max(peak, std::abs(x));
    // Silence would otherwise divide by zero.
    if (!(peak > 0))
        return;
    const float scale = 1.0f / peak;
    const float norm = std::tanh(loudness);
    // Dividing by norm puts the peak at exactly 0.95 before the fades, whatever the loudness.
    // Quieter samples are lifted: half the peak becomes about 0.72 at loudness 1.8 and 0.85 at
    // 2.8.
    for (float& x : buffer)
        x = std::tanh(x * scale * loudness) / norm * 0.95f;
    const std::size_t count = buffer.size();
    for (std::size_t j = 0; j < count && j < std::size_t(fadeSamples); ++j)
        buffer[j] *= float(j) / float(fadeSamples);
    // Runs from 219/220 down to 1/220 on the last sample. The comparison keeps the unsigned
    // subtraction from wrapping; in a buffer of 220 samples or fewer both fades cover everything.
    for (std::size_t j = count > std::size_t(fadeSamples) ? count - fadeSamples + 1 : 0; j < count; ++j)
        buffer[j] *= float(count - j) / float(fadeSamples);
}

std::vector<std::uint8_t> makeWAV(const Buffer& buffer)
{
    const auto count = std::uint32_t(buffer.size());
    std::vector<std::uint8_t> out;
    out.reserve(44 + 2 * std::size_t(count));
    putTag(out, "RIFF");
    // The file size without its first eight bytes: 44 - 8 = 36 of header plus the samples. A 5.5 s
    // tone has 121275 samples, so this is 242586.
    putLE32(out, 36 + 2 * count);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putLE32(out, 16);
    putLE16(out, 1); // PCM
    putLE16(out, 1); // mono
    putLE32(out, std::uint32_t(sampleRate));
    // Bytes per second, two for each mono sample; the next two fields are bytes per frame and bits
    // per sample.
    putLE32(out, std::uint32_t(sampleRate) * 2);
    putLE16(out, 2);
    putLE16(out, 16);
    putTag(out, "data");
    putLE32(out, 2 * count);
    for (float x : buffer) {
        // Clamped, scaled and truncated toward zero.
        const auto value = std::int16_t(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        // The conversion to unsigned keeps the two's complement bits, so -1 is written as FF FF.
        putLE16(out, std::uint16_t(value));
    }
    return out;
}

} // namespace rz::RingtoneSynth
