// The theme: its five preferences in a real preference file, the fallbacks of stored texts
// that are no raw value or no colour, the picker write-back and the presets.
#include "app/look/ColorHex.h"
#include "app/look/ColorPreset.h"
#include "app/look/ThemeSettings.h"
#include "platform/desktop/Preferences.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/XdgSandbox.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace rz {
namespace theme_settings_test {

// Drives ThemeSettings on top of a Preferences object and checks three views of it: the getters,
// the JSON file at `path`, and what a rebuilt pair of objects reads back. theme() builds the pair
// on first use, so a test can put a file in place beforehand. restart() drops both objects and
// reads the file anew, and stored() parses what onDisk() flushed. References from theme() end at a
// restart(), so tests that restart call theme() again. The last test needs no fixture, since it
// compares the preset list with the defaults of the theme.
class Theme : public ::testing::Test {
protected:
    // The theme as the next start of the program finds it.
    void restart()
    {
        // The theme goes first because it was built on a reference to the preferences. The old
        // preferences go before the new ones are made, so two objects do not hold the same file at
        // once.
        theme_.reset();
        preferences_.reset();
        preferences_ = std::make_unique<Preferences>(path);
        theme_ = std::make_unique<ThemeSettings>(*preferences_);
    }
    ThemeSettings& theme()
    {
        // Built late on purpose: a file written by the test before the first call is what the
        // theme then finds.
        if (!theme_)
            restart();
        return *theme_;
    }
    QByteArray onDisk() const
    {
        // Flushing brings pending changes into the file before it is read. Without a Preferences
        // object the file is read as it stands.
        if (preferences_)
            preferences_->flush();
        return test::readFile(path);
    }
    QJsonObject stored() const { return QJsonDocument::fromJson(onDisk()).object(); }

    test::XdgSandbox xdg;
    // Initialised after xdg, in the order of declaration, so the path is worked out while the
    // sandbox is in place.
    const QString path = Preferences::domainPath(Preferences::standardDomain());

private:
    std::unique_ptr<Preferences> preferences_;
    // Declared after preferences_ and so destroyed before it, the same order restart() keeps.
    std::unique_ptr<ThemeSettings> theme_;
};

TEST_F(Theme, FreshPreferencesGiveTheDefaultsAndWriteNothing)
{
    ThemeSettings& t = theme();
    EXPECT_EQ(t.buttonDesign(), ButtonDesign::classic);
    EXPECT_EQ(t.appearance(), AppearanceMode::system);
    EXPECT_EQ(t.accentHex(), QStringLiteral("#3A5FCD"));
    EXPECT_EQ(t.answerHex(), QStringLiteral("#30A14E"));
    EXPECT_EQ(t.hangUpHex(), QStringLiteral("#E5484D"));
    EXPECT_EQ(t.accentColor(), QColor(0x3A, 0x5F, 0xCD));
    EXPECT_EQ(t.answerColor(), QColor(0x30, 0xA1, 0x4E));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Theme, EveryChoiceIsStoredAtOnceAndSurvivesARestart)
{
    theme().setButtonDesign(ButtonDesign::tiles);
    theme().setAppearance(AppearanceMode::dark);
    // The picker's fractions become bytes: 0.5 of 255 is 127.5 and gives 80, 0.25 gives 63.75 and
    // so 40, 1.0 gives FF, hence #8040FF below.
    EXPECT_TRUE(theme().setColorFromPicker(QStringLiteral("accentHex"), QColor::fromRgbF(0.5f, 0.25f, 1.0f)));
    theme().setAnswerHex(QStringLiteral("#112233"));
    // A text that is no colour is kept as given; only hangUpColor() falls back, to systemRed().
    theme().setHangUpHex(QStringLiteral("nicht lesbar"));
    EXPECT_EQ(stored(), (QJsonObject{{"designButtons", "tiles"},
                                     {"designAppearance", "dark"},
                                     {"designAccent", "#8040FF"},
                                     {"designAnswer", "#112233"},
                                     {"designHangUp", "nicht lesbar"}}));
    restart();
    EXPECT_EQ(theme().buttonDesign(), ButtonDesign::tiles);
    EXPECT_EQ(theme().appearance(), AppearanceMode::dark);
    EXPECT_EQ(theme().accentHex(), QStringLiteral("#8040FF"));
    EXPECT_EQ(theme().answerHex(), QStringLiteral("#112233"));
    EXPECT_EQ(theme().hangUpHex(), QStringLiteral("nicht lesbar"));
    EXPECT_EQ(theme().hangUpColor(), ThemeSettings::systemRed());
}

TEST_F(Theme, StoredValuesThatAreNoRawValueOrColourFallBackAndStayStored)
{
    // Raw values are matched by case: "Tiles" and "Dark" are not "tiles" and "dark". The empty
    // text still counts as a stored text, unlike the number 7.
    const QByteArray file =
        R"({"designButtons":"Tiles","designAppearance":"Dark","designAccent":"blau","designAnswer":7,"designHangUp":""})";
    test::writeFile(path, file);
    ThemeSettings& t = theme();
    EXPECT_EQ(t.buttonDesign(), ButtonDesign::classic);
    EXPECT_EQ(t.appearance(), AppearanceMode::system);
    EXPECT_EQ(t.accentHex(), QStringLiteral("blau"));
    // The text getter returns "blau" while the colour getter uses the default accent, so the two
    // can disagree.
    EXPECT_EQ(t.accentColor(), QColor(0x3A, 0x5F, 0xCD));
    EXPECT_EQ(t.answerHex(), QStringLiteral("#30A14E"));  // a number is no text: the default
    EXPECT_EQ(t.hangUpHex(), QString());
    EXPECT_EQ(t.hangUpColor(), ThemeSettings::systemRed());
    // Compared byte for byte: reading with fallbacks must not repair or reformat the file.
    EXPECT_EQ(onDisk(), file);

    t.setButtonDesign(ButtonDesign::large);
    EXPECT_EQ(stored().value("designButtons"), "large");
    // Setting one value leaves the unreadable neighbour as it was stored.
    EXPECT_EQ(stored().value("designAppearance"), "Dark");
}

TEST_F(Theme, ResetRestoresTheColoursOnlyAndWritesEvenUnchangedValues)
{
    theme().setAppearance(AppearanceMode::dark);
    theme().setButtonDesign(ButtonDesign::circles);
    theme().setAccentHex(QStringLiteral("#000000"));
    int accentChanges = 0, answerChanges = 0;
    // The connection belongs to this theme object; a restart() in between would drop it and the
    // counters would stay at 0.
    QObject::connect(&theme(), &ThemeSettings::accentHexChanged, [&] { ++accentChanges; });
    QObject::connect(&theme(), &ThemeSettings::answerHexChanged, [&] { ++answerChanges; });
    QFile::remove(path);  // shows which values are written

    theme().resetColors();
    EXPECT_EQ(theme().accentHex(), QStringLiteral("#3A5FCD"));
    EXPECT_EQ(theme().appearance(), AppearanceMode::dark);
    EXPECT_EQ(theme().buttonDesign(), ButtonDesign::circles);
    EXPECT_EQ(stored().value("designAccent"), "#3A5FCD");
    // The answer and hang-up colours were not set in this test, so their keys can only come from
    // resetColors().
    EXPECT_EQ(stored().value("designAnswer"), "#30A14E");
    EXPECT_EQ(stored().value("designHangUp"), "#E5484D");
    EXPECT_EQ(accentChanges, 1);
    EXPECT_EQ(answerChanges, 0);  // stored again, but not changed
}

TEST_F(Theme, ThePickerWritesOnlyKnownFieldsAndRealColours)
{
    EXPECT_FALSE(theme().setColorFromPicker(QStringLiteral("accentHex"), QColor()));
    // Fields go by the name of the theme's property, such as accentHex; the key used in the file,
    // designAccent, is refused.
    EXPECT_FALSE(theme().setColorFromPicker(QStringLiteral("designAccent"), QColor(1, 2, 3)));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(theme().setColorFromPicker(QStringLiteral("hangUpHex"), QColor(1, 2, 3)));
    EXPECT_EQ(theme().hangUpHex(), QStringLiteral("#010203"));
    EXPECT_EQ(theme().hangUpColor(), QColor(1, 2, 3));
}

TEST(ColorPresets, NinePresetsWithTheDefaultsAmongThem)
{
    const QList<ColorPreset>& all = ColorPreset::all();
    QStringList ids;
    for (const ColorPreset& p : all) {
        ids.append(p.id);
        // The round trip from text to colour and back must give the same text, which holds the
        // presets to the spelling hexString() produces.
        EXPECT_EQ(hexString(*colorFromHex(p.hex)), p.hex) << p.id.toStdString();
    }
    // The order is part of the check, because the indices 0, 3 and 5 below pick out tamber, green
    // and red.
    EXPECT_EQ(ids, (QStringList{"tamber", "blue", "petrol", "green", "orange", "red", "purple", "pink", "graphite"}));
    EXPECT_EQ(all[0].hex, ThemeSettings::defaultAccentHex());
    EXPECT_EQ(all[3].hex, ThemeSettings::defaultAnswerHex());
    EXPECT_EQ(all[5].hex, ThemeSettings::defaultHangUpHex());
    EXPECT_EQ(all[0].name, QStringLiteral("ReziziRiza-Blau (App-Symbol)"));
}

} // namespace theme_settings_test
} // namespace rz
