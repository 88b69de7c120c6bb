// The proposed passwords: their alphabet, their make-up, and that no place of the twelve
// favours any character (χ² over 100,000 passwords from the system's generator).
#include "ui/setup/SetupPassword.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <array>

namespace rz {
namespace setup_password_test {

TEST(SetupPassword, TheAlphabetHasNoLookAlikes)
{
    const QString letters = SetupPassword::letters();
    const QString digits = SetupPassword::digits();
    EXPECT_EQ(letters.size(), 48);
    EXPECT_EQ(digits, u"23456789");
    for (QChar c = u'a'; c <= u'z'; c = QChar(c.unicode() + 1)) {
        const bool lookAlike = c == u'l' || c == u'o';
        EXPECT_EQ(letters.contains(c), !lookAlike) << char(c.unicode());
        EXPECT_EQ(letters.contains(c.toUpper()), c.toUpper() != u'I' && c.toUpper() != u'O') << char(c.unicode());
    }
    EXPECT_EQ(QSet<QChar>(letters.begin(), letters.end()).size(), 48) << "no letter twice";
}

TEST(SetupPassword, NineLettersAndThreeDigitsEveryTime)
{
    QRandomGenerator seeded(7);
    for (int i = 0; i < 2000; ++i) {
        const QString password = i % 2 ? SetupPassword::make() : SetupPassword::make(seeded);
        ASSERT_EQ(password.size(), 12) << password.toStdString();
        int letters = 0;
        int digits = 0;
        for (QChar c : password) {
            letters += SetupPassword::letters().contains(c);
            digits += SetupPassword::digits().contains(c);
        }
        EXPECT_EQ(letters, 9) << password.toStdString();
        EXPECT_EQ(digits, 3) << password.toStdString();
    }
}

TEST(SetupPassword, NoPlaceFavoursAnyCharacter)
{
    const QString alphabet = SetupPassword::letters() + SetupPassword::digits();
    constexpr int passwords = 100'000;
    std::array<std::array<int, 56>, 12> counts{};
    for (int n = 0; n < passwords; ++n) {
        const QString password = SetupPassword::make();
        for (int place = 0; place < 12; ++place)
            ++counts[place][alphabet.indexOf(password[place])];
    }
    // Each place holds a letter with probability 9/12, each letter alike, and a digit with 3/12.
    const double expectedLetter = passwords * (9.0 / 12.0) / 48.0;
    const double expectedDigit = passwords * (3.0 / 12.0) / 8.0;
    for (int place = 0; place < 12; ++place) {
        double chiSquare = 0;
        for (int c = 0; c < 56; ++c) {
            const double expected = c < 48 ? expectedLetter : expectedDigit;
            const double difference = counts[place][c] - expected;
            chiSquare += difference * difference / expected;
        }
        // 55 degrees of freedom: a fair place exceeds 115 about once in a million runs.
        EXPECT_LT(chiSquare, 115.0) << "place " << place;
    }
}

} // namespace setup_password_test
} // namespace rz
