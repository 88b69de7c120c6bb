/*
 * Checks that tokens keep to lower-case letters and digits, that bounded draws include neither
 * less nor more than asked, and that equal seeds give equal sequences.
 */
#include "platform/engine/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace rz {
namespace random_test {

TEST(Random, TokensUseOnlyLowerCaseLettersAndDigits)
{
    auto random = systemRandom();
    std::set<char> seen;
    for (int i = 0; i < 200; ++i) {
        std::string token = random->token(16);
        ASSERT_EQ(token.size(), 16u);
        for (char c : token) {
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << token;
            seen.insert(c);
        }
    }
    // The set ignores repeats, so 26 letters plus 10 digits make 36 only if each was drawn at
    // least once.
    EXPECT_EQ(seen.size(), 36u); // 3,200 draws reach every character
}

TEST(Random, UniformStaysInRange)
{
    SeededRandom random(42);
    for (int i = 0; i < 10000; ++i) {
        // Of the 32-bit values this range leaves out just 0, hence the single check.
        auto value = random.uniform(1, 4294967295u);
        EXPECT_GE(value, 1u);
    }
    for (int i = 0; i < 1000; ++i) {
        auto value = random.uniform(3, 5);
        EXPECT_TRUE(value >= 3 && value <= 5);
    }
}

TEST(Random, SeededSourceRepeats)
{
    SeededRandom a(7), b(7);
    EXPECT_EQ(a.token(10), b.token(10));
    EXPECT_EQ(a.nextUInt32(), b.nextUInt32());
}

} // namespace random_test
} // namespace rz
