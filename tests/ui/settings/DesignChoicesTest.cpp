// The design page's rules: which swatch is ringed, the colour a picker shows for a stored
// text, and the ring after a colour picked to match a preset.
#include "app/look/ColorHex.h"
#include "app/look/ColorPreset.h"
#include "app/look/ThemeSettings.h"
#include "platform/desktop/Preferences.h"
#include "support/qt/XdgSandbox.h"
#include "ui/settings/DesignChoices.h"

#include <gtest/gtest.h>

namespace rz {
namespace design_choices_test {

// Texts are compared here, not colours, and more strictly than the picker reads them: a leading
// blank or a missing # costs the ring, though pickerColor() accepts both.
TEST(DesignChoices, ASwatchIsRingedWhenTheTextsMatchApartFromCase)
{
    const struct {
        const char* accent;
        const char* preset;
        bool ringed;
    } cases[] = {
        {"#3A5FCD", "#3A5FCD", true},
        {"#3a5fcd", "#3A5FCD", true},
        {"#3A5FCd", "#3a5fcd", true},
        {"#3A5FCE", "#3A5FCD", false},
        // The same colour written otherwise is another text: no ring.
        {"3A5FCD", "#3A5FCD", false},
        {" #3A5FCD", "#3A5FCD", false},
        {"", "#3A5FCD", false},
        {"nicht lesbar", "#3A5FCD", false},
    };
    // EXPECT lets the remaining rows run after a mismatch; the message names the pair, since the
    // rows have no names.
    for (const auto& c : cases)
        EXPECT_EQ(DesignChoices::ringShown(QString::fromUtf8(c.accent), QString::fromUtf8(c.preset)), c.ringed)
            << c.accent << " / " << c.preset;
}

// Surrounding white space, lower case and a missing # are accepted, but exactly six hex digits
// must remain: five, seven or a second # give the gray.
TEST(DesignChoices, APickerShowsTheStoredColourOrGrayWhenItCannotBeRead)
{
    const struct {
        const char* stored;
        QColor shown;
    } cases[] = {
        {"#30A14E", QColor(0x30, 0xA1, 0x4E)},
        {"#e5484d", QColor(0xE5, 0x48, 0x4D)},
        {"  #E5484D\n", QColor(0xE5, 0x48, 0x4D)},
        {"E5484D", QColor(0xE5, 0x48, 0x4D)},
        {"", DesignChoices::unreadableGray()},
        {"#E5484", DesignChoices::unreadableGray()},
        {"#E5484D0", DesignChoices::unreadableGray()},
        {"#GGGGGG", DesignChoices::unreadableGray()},
        {"##E5484D", DesignChoices::unreadableGray()},
        {"rot", DesignChoices::unreadableGray()},
    };
    for (const auto& c : cases) {
        const QColor shown = DesignChoices::pickerColor(QString::fromUtf8(c.stored));
        // Checked apart from the comparison below, which would also pass if the gray itself were
        // an invalid colour.
        EXPECT_TRUE(shown.isValid()) << c.stored;
        EXPECT_EQ(shown, c.shown) << c.stored;
    }
}

TEST(DesignChoices, PickingAPresetsColourRingsThatSwatchAndNoOther)
{
    // Declared first because the preferences path lies inside it, and so destroyed last.
    test::XdgSandbox sandbox;
    Preferences preferences(sandbox.configHome() + QStringLiteral("/prefs.json"));
    ThemeSettings theme(preferences);
    for (const ColorPreset& preset : ColorPreset::all()) {
        // The colour passes through a QColor, so the lower case is lost and the theme writes its
        // own text, which must still match the preset's. ASSERT stops here because the inner loop
        // would otherwise test the previous accent.
        ASSERT_TRUE(theme.setColorFromPicker(QStringLiteral("accentHex"), *colorFromHex(preset.hex.toLower())));
        // Two presets with the same hex would fail here, as both would be ringed.
        for (const ColorPreset& other : ColorPreset::all())
            EXPECT_EQ(DesignChoices::ringShown(theme.accentHex(), other.hex), other.id == preset.id) << preset.id.toStdString();
    }
    // This must stay a colour that no preset uses.
    theme.setAccentHex(QStringLiteral("#123456"));
    for (const ColorPreset& preset : ColorPreset::all())
        EXPECT_FALSE(DesignChoices::ringShown(theme.accentHex(), preset.hex));
    // Resetting from a colour without a ring shows that the default accent comes back; it has to
    // match the first preset in the list.
    theme.resetColors();
    EXPECT_TRUE(DesignChoices::ringShown(theme.accentHex(), ColorPreset::all().constFirst().hex));
}

TEST(DesignChoices, TheChoicesComeInTheirOrderWithTheirTexts)
{
    DesignChoices choices;
    const QVariantList designs = choices.designs();
    // ASSERT, because at(6) below needs all seven entries.
    ASSERT_EQ(designs.size(), 7);
    EXPECT_EQ(designs.at(0).toMap().value("title").toString(), QStringLiteral("Standard"));
    EXPECT_EQ(designs.at(5).toMap().value("title").toString(), QStringLiteral("Nur Symbole"));
    EXPECT_EQ(designs.at(6).toMap().value("description").toString(), QStringLiteral("Extra groß und gut lesbar"));
    const QStringList appearances = choices.appearanceLabels();
    ASSERT_EQ(appearances.size(), 3);
    // The enum's value is the index, so the labels must keep the order of AppearanceMode.
    EXPECT_TRUE(appearances.at(int(AppearanceMode::system)).startsWith(QStringLiteral("Wie ")));
    EXPECT_EQ(appearances.at(int(AppearanceMode::light)), QStringLiteral("Hell"));
    EXPECT_EQ(appearances.at(int(AppearanceMode::dark)), QStringLiteral("Dunkel"));
}

} // namespace design_choices_test
} // namespace rz
