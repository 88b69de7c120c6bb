#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rz::G711 {

// ITU-T G.711 between signed 16-bit linear samples and 8-bit A-law or µ-law codes, one
// byte per sample. All functions are safe to call from any thread.
enum class Law { aLaw, uLaw };
std::vector<std::uint8_t> encode(std::span<const std::int16_t> samples, Law law);
std::vector<std::int16_t> decode(std::span<const std::uint8_t> codes, Law law);
// By payload type, for tools and tests that speak in payload types: 0 (PCMU) selects µ-law,
// every other value A-law.
std::vector<std::uint8_t> encode(std::span<const std::int16_t> samples, std::uint8_t payloadType);
std::vector<std::int16_t> decode(std::span<const std::uint8_t> codes, std::uint8_t payloadType);

std::uint8_t encodeALaw(std::int16_t sample);
std::uint8_t encodeULaw(std::int16_t sample);

} // namespace rz::G711
