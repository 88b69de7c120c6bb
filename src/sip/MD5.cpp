/*
 * Computes an MD5 digest over input that may arrive in pieces of any size. update() cuts it into
 * 64-byte blocks, keeping an unfinished one in buffer_, and block() mixes each full one into
 * state_. length_ modulo 64 tells how full buffer_ is. finish() pads through update() and reads
 * the digest out of state_, so it comes last and once per object; digest() and hex() work on a
 * fresh object each call.
 */
#include "sip/MD5.h"

#include <algorithm>
#include <cstring>

namespace rz {

namespace {

constexpr std::uint32_t sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int shifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// `n` must lie between 1 and 31, since a shift by 32 is undefined; the shift table holds 4 to 23.
constexpr std::uint32_t rotateLeft(std::uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

} // namespace

void MD5::block(const std::uint8_t* data)
{
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Little-endian whatever the host's byte order: bytes 01 02 03 04 give 0x04030201.
        m[i] = std::uint32_t(data[i * 4]) | std::uint32_t(data[i * 4 + 1]) << 8 | std::uint32_t(data[i * 4 + 2]) << 16
             | std::uint32_t(data[i * 4 + 3]) << 24;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each group of 16 rounds uses every word of the block once, in its own order: round
            // 17 reads word 86 % 16 = 6.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const std::uint32_t next = d;
        d = c;
        c = b;
        b = b + rotateLeft(a + f + sines[i] + m[g], shifts[i]);
        a = next;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void MD5::update(const void* data, std::size_t length)
{
    // An empty view may carry a null pointer, which memcpy must not get even for zero bytes.
    if (length == 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t used = length_ % 64;
    length_ += length;
    if (used > 0) {
        const std::size_t take = std::min(length, 64 - used);
        std::memcpy(buffer_ + used, bytes, take);
        bytes += take;
        length -= take;
        if (used + take < 64)
            return;
        block(buffer_);
    }
    while (length >= 64) {
        block(bytes);
        bytes += 64;
        length -= 64;
    }
    // Nothing is pending in buffer_ here, so the rest starts at its front.
    if (length > 0)
        std::memcpy(buffer_, bytes, length);
}

MD5::Digest MD5::finish()
{
    // Taken before the padding, which update() adds to length_ as well.
    const std::uint64_t bits = length_ * 8;
    static constexpr std::uint8_t pad[64] = {0x80};
    const std::size_t used = length_ % 64;
    // Pads to 56 bytes modulo 64, leaving eight for the length: 3 used bytes take 53 more, 60 take
    // 60 and run into another block. The count stays within 1 to 64, the size of `pad`.
    update(pad, used < 56 ? 56 - used : 120 - used);
    std::uint8_t tail[8];
    for (int i = 0; i < 8; ++i)
        tail[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    update(tail, 8);
    Digest out;
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k)
            out[std::size_t(i * 4 + k)] = static_cast<std::uint8_t>(state_[i] >> (8 * k));
    }
    return out;
}

MD5::Digest MD5::digest(std::string_view bytes)
{
    MD5 md5;
    md5.update(bytes.data(), bytes.size());
    return md5.finish();
}

std::string MD5::hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string result;
    result.reserve(32);
    for (std::uint8_t byte : digest(bytes)) {
        result.push_back(digits[byte >> 4]);
        result.push_back(digits[byte & 0x0F]);
    }
    return result;
}

} // namespace rz
