/*
 * Halves or doubles the sample count by averaging neighbours, converting each block by itself with
 * no state kept between calls.
 */
#include "media/resample/WidebandResample.h"

namespace rz::WidebandResample {

std::vector<std::int16_t> down(std::span<const std::int16_t> samples)
{
    if (samples.size() < 2)
        return {samples.begin(), samples.end()};
    std::vector<std::int16_t> out(samples.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>((samples[2 * i] + samples[2 * i + 1]) / 2);
    return out;
}

std::vector<std::int16_t> up(std::span<const std::int16_t> samples)
{
    std::vector<std::int16_t> out(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        out[2 * i] = samples[i];
        // The sum is taken in int, so it cannot overflow; 10, 20 becomes 10, 15, 20, 20.
        out[2 * i + 1] = i + 1 < samples.size() ? static_cast<std::int16_t>((samples[i] + samples[i + 1]) / 2) : samples[i];
    }
    return out;
}

} // namespace rz::WidebandResample
