#pragma once

#include "media/audio/AudioIO.h"

#include <QString>

#include <optional>

namespace rz {

// What the level meter shows for one tick: a bar for the peak level and two lines of figures.
// The bar is the peak over the last 60 dB, (peak + 60) / 60 limited to 0…1; it is red above
// 0.95 (−3 dBFS), orange above 0.8 (−12 dBFS), else green. Without statistics (no call, no
// test) the bar is empty and the first line is a hint.
struct LevelMeter {
    enum class Tint { green, orange, red };

    double bar = 0;
    Tint tint = Tint::green;
    bool hasStatistics = false;
    // "RMS −18.2 · Peak −6.0 dBFS · Clipping 0", or the hint.
    QString levelLine;
    // "Mikrofon · 48000 Hz · 2 Kanal · Kanal 1"; empty without statistics.
    QString deviceLine;

    static LevelMeter reading(const std::optional<AudioIO::Stats>& statistics);
    static double barValue(double peakDB);
    static Tint tintOf(double bar);
    static QString hint();  // "Anzeige während eines Gesprächs oder beim Mikrofontest"

    friend bool operator==(const LevelMeter&, const LevelMeter&) = default;
};

} // namespace rz
