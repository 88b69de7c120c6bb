/*
 * Converts a block in two passes: the samples run through two one-pole low-passes into a working
 * buffer, which is then read at fractional positions one rate ratio apart. The constructor fixes
 * the filter coefficient. The filter states, the last filtered sample and the read position carry
 * over between calls, so blocks must come in stream order.
 */
#include "media/resample/Resampler.h"

#include <cmath>
#include <numbers>

namespace rz {

namespace {

bool convertible(double inputRate, double outputRate)
{
    // A rate that is not a positive number would stall the read position or run it wild.
    return std::isfinite(inputRate) && std::isfinite(outputRate) && inputRate > 0 && outputRate > 0
           && std::abs(inputRate - outputRate) >= 1;
}

} // namespace

Resampler::Resampler(double inputRate, double outputRate) : inputRate(inputRate), outputRate(outputRate)
{
    if (!(inputRate > 0) || !std::isfinite(inputRate))
        return;
    const double corner = outputRate <= 12000 ? 3400.0 : 7000.0;
    const double delta = 1.0 / inputRate;
    const double rc = 1.0 / (2.0 * std::numbers::pi * corner);
    alpha = static_cast<float>(delta / (rc + delta));
}

std::vector<float> Resampler::process(std::span<const float> samples)
{
    if (!convertible(inputRate, outputRate))
        return std::vector<float>(samples.begin(), samples.end());
    const double step = inputRate / outputRate;

    std::vector<float> buffer;
    buffer.reserve(samples.size() + 1);
    buffer.push_back(previous);
    for (float x : samples) {
        low1 += (x - low1) * alpha;
        low2 += (low1 - low2) * alpha;
        buffer.push_back(low2);
    }

    // Each output also reads buffer[i + 1], so reading stops before the last index.
    const double last = static_cast<double>(buffer.size() - 1);
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(static_cast<double>(samples.size()) / step) + 2);
    double p = position;
    while (p < last) {
        const auto i = static_cast<std::size_t>(p);
        const auto f = static_cast<float>(p - static_cast<double>(i));
        out.push_back(buffer[i] * (1 - f) + buffer[i + 1] * f);
        p += step;
    }
    // From 48000 to 8000 Hz the step is 6: a first block of 4 samples has last = 4, p ends at 6,
    // and 2 carries over.
    position = p - last;
    previous = buffer.back();
    return out;
}

} // namespace rz
