/*
 * Builds numbers and tokens from a single primitive, fill(), so each source only has to supply
 * bytes. The system source gets them from the kernel and ends the process if that fails; the
 * seeded one computes them from its state and repeats exactly for the same seed and calls.
 */
#include "platform/engine/Random.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/random.h>

namespace rz {

std::uint32_t RandomSource::nextUInt32()
{
    std::uint8_t b[4];
    fill(b);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

std::uint16_t RandomSource::nextUInt16()
{
    // Takes the upper half of a full draw, so it uses up four bytes of the source, not two.
    return static_cast<std::uint16_t>(nextUInt32() >> 16);
}

std::uint32_t RandomSource::uniform(std::uint32_t low, std::uint32_t high)
{
    // Equal or reversed bounds give `low` without drawing anything.
    if (low >= high)
        return low;
    // Needs 64 bits: the full span from 0 to 4294967295 has 4294967296 values, which would wrap to
    // 0 in 32 bits and break the modulo. For a range of 10 the remainder is 6, so the limit is
    // 4294967290 and the six values from there up are drawn again.
    const std::uint64_t range = std::uint64_t(high) - low + 1;
    // Rejection sampling keeps every value equally likely.
    const std::uint64_t limit = (std::uint64_t(1) << 32) - ((std::uint64_t(1) << 32) % range);
    while (true) {
        std::uint64_t value = nextUInt32();
        if (value < limit)
            return low + static_cast<std::uint32_t>(value % range);
    }
}

std::string RandomSource::token(std::size_t length)
{
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string result;
    result.reserve(length);
    while (result.size() < length) {
        std::uint8_t byte;
        fill({&byte, 1});
        if (byte < 252) // 252 = 7 × 36: keeps the 36 characters equally likely
            result.push_back(alphabet[byte % 36]);
    }
    return result;
}

namespace {

class SystemRandom : public RandomSource {
public:
    void fill(std::span<std::uint8_t> bytes) override
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            // May deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
            // on from `done` until the span is full.
            ssize_t n = getrandom(bytes.data() + done, bytes.size() - done, 0);
            if (n > 0)
                done += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EINTR)
                std::abort(); // no secure randomness: identifiers must never be guessable
        }
    }
};

} // namespace

std::shared_ptr<RandomSource> systemRandom()
{
    static auto source = std::make_shared<SystemRandom>();
    return source;
}

void SeededRandom::fill(std::span<std::uint8_t> bytes)
{
    // The state advances once per byte, so one fill of eight bytes gives the same bytes as two
    // fills of four.
    for (auto& byte : bytes) {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        byte = static_cast<std::uint8_t>(z ^ (z >> 31));
    }
}

} // namespace rz
