#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace rz {

// Where identifiers, SSRCs, sequence starts and nonces come from. Production code uses the
// kernel's cryptographically secure source; tests inject a seeded one to get repeatable runs.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void fill(std::span<std::uint8_t> bytes) = 0;

    std::uint32_t nextUInt32();
    std::uint16_t nextUInt16();
    // A uniformly drawn number in [low, high].
    std::uint32_t uniform(std::uint32_t low, std::uint32_t high);
    // `length` characters drawn uniformly from a-z and 0-9.
    std::string token(std::size_t length);
};

// getrandom(2); shared by the whole process.
std::shared_ptr<RandomSource> systemRandom();

// A deterministic source for tests (SplitMix64); never for production identifiers.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
    void fill(std::span<std::uint8_t> bytes) override;

private:
    std::uint64_t state_;
};

} // namespace rz
