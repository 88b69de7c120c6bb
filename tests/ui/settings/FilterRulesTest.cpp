// The page "VIP & Sperrliste" without a window: when "Sperren" may be pressed (three digits
// after normalising), how a block-list entry is titled, and the blocked call's actions.
#include "ui/settings/FilterRules.h"

#include <gtest/gtest.h>

namespace rz {
namespace filter_rules_test {

TEST(FilterRules, SperrenNeedsThreeDigitsOnceNormalised)
{
    const struct {
        const char* typed;
        bool enabled;
    } rows[] = {
        {"", false},
        {"Werbung", false},        // letters only
        {"12", false},             // two digits
        {"1 2", false},
        {"+49", false},            // the bare prefix is a single 0
        {"0049", false},
        {" +49 ", false},
        {"+", false},              // "00": two digits
        {"123", true},             // three digits
        {"+4930", true},           // 0 and two digits
        {"+49 3", false},          // 0 and one digit
        {"0049 30", true},
        {"a1b2c3", true},          // only the digits count
        {"**21#", false},
        {"\uFF11\uFF12\uFF13", false}, // full-width digits are no digits here
        {"030 / 123 45", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FilterRules::blockable(QString::fromUtf8(row.typed)), row.enabled) << row.typed;
}

TEST(FilterRules, AnEntryShowsItsLabelAboveTheNumberOrTheNumberOnce)
{
    const struct {
        const char* number;
        const char* label;
        const char* title;
        const char* subtitle;
    } rows[] = {
        {"0900 111", "", "0900 111", ""},
        {"0900 111", "Werbung", "Werbung", "0900 111"},
        {"+49 30 1234", " ", " ", "+49 30 1234"},  // the store trims labels; the page does not
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FilterRules::title(QString::fromUtf8(row.number), QString::fromUtf8(row.label)), QString::fromUtf8(row.title));
        EXPECT_EQ(FilterRules::subtitle(QString::fromUtf8(row.number), QString::fromUtf8(row.label)),
                  QString::fromUtf8(row.subtitle));
    }
}

TEST(FilterRules, TheThreeActionsInThePickersOrder)
{
    EXPECT_EQ(FilterRules::actions(), (QStringList{"silentReject", "hangUp", "announcement"}));
    EXPECT_EQ(FilterRules::actionLabels(), (QStringList{"Am Computer nicht klingeln lassen", "Annehmen und sofort auflegen",
                                                        "Ansage abspielen, dann auflegen"}));
}

} // namespace filter_rules_test
} // namespace rz
