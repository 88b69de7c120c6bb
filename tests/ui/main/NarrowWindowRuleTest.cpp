// The sidebar's narrow-window rule: hidden below 560, back only when the rule hid it.
#include "ui/main/NarrowWindowRule.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace rz {
namespace narrow_window_rule_test {

using Visibility = NarrowWindowRule::Visibility;

// Each case feeds a fresh rule a sequence of widths and button presses, then checks only the end
// state. The table pins the edge: 560 still counts as wide, 559 as narrow.
TEST(NarrowWindowRule, HidesBelow560AndBringsBackOnlyWhatItHid)
{
    // Steps: a positive number is a width the window reports, 0 is the user's sidebar button.
    const struct {
        const char* name;
        std::vector<double> steps;
        bool shown;
        // Not simply the opposite of shown: after 800, 500, button, 450 the sidebar is visible
        // again, yet the flag stays true because the window never got back to 560.
        bool autoHidden;
    } cases[] = {
        {"opened wide", {1000}, true, false},
        {"opened at 500 starts hidden", {500}, false, true},
        {"600 narrowed to 500 hides", {600, 500}, false, true},
        {"600 to 500 and back to 600 shows all again", {600, 500, 600}, true, false},
        {"changes that stay wide do nothing", {600, 900, 560}, true, false},
        {"changes that stay narrow do nothing", {500, 400, 559}, false, true},
        {"hidden by hand while wide stays hidden when narrowed and widened", {800, 0, 500, 800}, false, false},
        {"shown by hand while narrow stays", {800, 500, 0, 450}, true, true},
        {"shown by hand while narrow hides at the next fall from above", {800, 500, 0, 700, 500}, false, true},
        {"opened at 500, shown by hand, widened: shown and no longer auto-hidden", {500, 0, 600}, true, false},
        {"opened at 500, widened: shown", {500, 600}, true, false},
    };
    for (const auto& c : cases) {
        NarrowWindowRule rule;
        for (double step : c.steps) {
            // Since 0 stands for the button, a width of 0 cannot appear in the table; the next
            // test passes it to setWidth directly.
            if (step == 0)
                rule.toggleByHand();
            else
                rule.setWidth(step);
        }
        EXPECT_EQ(rule.sidebarShown(), c.shown) << c.name;
        EXPECT_EQ(rule.autoHidden(), c.autoHidden) << c.name;
    }
}

TEST(NarrowWindowRule, StartsAutomaticAndIgnoresTheWidthBeforeTheFirstLayout)
{
    NarrowWindowRule rule;
    EXPECT_EQ(rule.visibility(), Visibility::automatic);
    EXPECT_TRUE(rule.sidebarShown());
    rule.setWidth(0);  // not laid out yet: no first showing
    rule.setWidth(-5);
    EXPECT_EQ(rule.visibility(), Visibility::automatic);
    // A first real width that is wide leaves the visibility automatic. Only the return from 400 to
    // 900 below gives all, so the sidebar counts as shown under two different values.
    rule.setWidth(900);
    EXPECT_EQ(rule.visibility(), Visibility::automatic);
    rule.setWidth(400);
    EXPECT_EQ(rule.visibility(), Visibility::detailOnly);
    rule.setWidth(900);
    EXPECT_EQ(rule.visibility(), Visibility::all);
}

} // namespace narrow_window_rule_test
} // namespace rz
