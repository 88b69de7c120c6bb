/*
 * Turns one set of audio statistics into the bar, colour and texts of the meter. reading() sends
 * the peak through barValue() and that result through tintOf(), so the colour limits apply to the
 * bar and not to decibels.
 */
#include "LevelMeter.h"

#include "DiagnosticsRows.h"

#include <algorithm>
#include <cmath>

namespace rz {

double LevelMeter::barValue(double peakDB)
{
    // NaN would pass through the clamp and make two otherwise equal meters compare unequal. NaN
    // and −∞ give 0 here, +∞ gives 1.
    if (!std::isfinite(peakDB))
        return peakDB > 0 ? 1.0 : 0.0;
    return std::clamp((peakDB + 60.0) / 60.0, 0.0, 1.0);
}

LevelMeter::Tint LevelMeter::tintOf(double bar)
{
    if (bar > 0.95)
        return Tint::red;
    if (bar > 0.8)
        return Tint::orange;
    return Tint::green;
}

QString LevelMeter::hint()
{
    return QStringLiteral("Anzeige während eines Gesprächs oder beim Mikrofontest");
}

LevelMeter LevelMeter::reading(const std::optional<AudioIO::Stats>& statistics)
{
    LevelMeter meter;
    // Without statistics, −120 gives (−120 + 60) / 60 = −1, limited to 0.
    meter.bar = barValue(statistics ? statistics->peakDB : -120.0);
    meter.tint = tintOf(meter.bar);
    if (!statistics) {
        meter.levelLine = hint();
        return meter;
    }
    const AudioIO::Stats& s = *statistics;
    meter.hasStatistics = true;
    meter.levelLine = QStringLiteral("RMS ") + levelText(s.rmsDB) + QStringLiteral(" · Peak ") + levelText(s.peakDB)
                      + QStringLiteral(" dBFS · Clipping ") + QString::number(s.clipCount);
    // Casting NaN or infinity to an integer is undefined, so such a rate is shown as 0.
    const long long rate = std::isfinite(s.inputSampleRate) ? static_cast<long long>(std::trunc(s.inputSampleRate)) : 0;
    meter.deviceLine = QString::fromStdString(s.inputDevice) + QStringLiteral(" · ") + QString::number(rate)
                       + QStringLiteral(" Hz · ") + QString::number(s.inputChannels) + QStringLiteral(" Kanal · ")
                       + QString::fromStdString(s.usedChannel);
    return meter;
}

} // namespace rz
