#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rz::WidebandResample {

// 16 kHz to 8 kHz: each output is the mean of two inputs, truncated toward zero. An odd last
// sample is dropped; fewer than two samples come back unchanged.
std::vector<std::int16_t> down(std::span<const std::int16_t> samples);

// 8 kHz to 16 kHz: every input, followed by the mean of it and the next input (truncated
// toward zero), and by itself after the last input.
std::vector<std::int16_t> up(std::span<const std::int16_t> samples);

} // namespace rz::WidebandResample
