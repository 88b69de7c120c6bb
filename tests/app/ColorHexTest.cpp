// Colours as #RRGGBB text: the one parser and the one formatter.
#include "app/look/ColorHex.h"

#include <gtest/gtest.h>

namespace rz {
namespace color_hex_test {

TEST(ColorHex, ParsesSixHexDigitsWithOrWithoutHashAndNothingElse)
{
    const QColor expected(0x3A, 0x5F, 0xCD);
    for (const char* text : {"#3A5FCD", "3a5fcd", "#3a5fCD", " \t#3A5FCD\n ", "\n3A5FCD"})
        EXPECT_EQ(colorFromHex(QString::fromUtf8(text)), expected) << text;
    // Wrong lengths (five, seven and eight digits), a second hash, a blank inside and a 0x prefix
    // are refused, and so are characters outside ASCII: the full-width ３ is a digit in Unicode but
    // no hex digit here.
    for (const char* text : {"#3A5FC", "3A5FCDF", "#3A5FCDFF", "##3A5FCD", "#3A 5FCD", "0x3A5FCD", "", "#", "#GGGGGG",
                             "#3A5FCÐ", "３A5FCD", "blau"})
        EXPECT_FALSE(colorFromHex(QString::fromUtf8(text)).has_value()) << text;
    EXPECT_EQ(colorFromHex(QStringLiteral("#000000")), QColor(0, 0, 0));
    EXPECT_EQ(colorFromHex(QStringLiteral("ffffff")), QColor(255, 255, 255));
}

TEST(ColorHex, FormatsUpperCaseRoundingHalvesUpAndClampingExtendedComponents)
{
    EXPECT_EQ(hexString(*colorFromHex(QStringLiteral("#3a5fcd"))), QStringLiteral("#3A5FCD"));
    EXPECT_EQ(hexString(QColor::fromRgbF(0.5f, 0.0f, 1.0f)), QStringLiteral("#8000FF"));  // 127.5 → 128
    // Components outside 0 to 1 make Qt keep the colour as ExtendedRgb, which the assertion
    // confirms before clamping is tested: 1.25 becomes FF, -0.2 becomes 00, and 0.5 is rounded up
    // to 80.
    QColor extended = QColor::fromRgbF(1.25f, -0.2f, 0.5f);
    ASSERT_EQ(extended.spec(), QColor::ExtendedRgb);
    EXPECT_EQ(hexString(extended), QStringLiteral("#FF0080"));
    EXPECT_EQ(hexString(QColor::fromHsv(120, 255, 255)), QStringLiteral("#00FF00"));
    EXPECT_FALSE(hexString(QColor()).has_value());
}

} // namespace color_hex_test
} // namespace rz
