#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rz {

// The MD5 digest (RFC 1321). Digest authentication needs nothing stronger, and a small
// self-contained one keeps the engine free of a crypto library.
class MD5 {
public:
    using Digest = std::array<std::uint8_t, 16>;

    void update(const void* data, std::size_t length);
    Digest finish();

    static Digest digest(std::string_view bytes);
    // 32 lower-case hexadecimal digits, two per byte in byte order.
    static std::string hex(std::string_view bytes);

private:
    void block(const std::uint8_t* data);

    std::uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::uint64_t length_ = 0; // bytes taken so far
    std::uint8_t buffer_[64] = {};
};

} // namespace rz
