// The shell's small rules: the setup wizard's first-start decision, where the main window
// opens again, the Help menu's addresses and the desktop's colour scheme read through a fake
// desktop portal.
#include "app/look/ColorSchemeWatcher.h"
#include "app/HelpPages.h"
#include "app/SetupRule.h"
#include "app/WindowPlacement.h"
#include "platform/desktop/Preferences.h"
#include "FakeDesktopPortal.h"
#include "support/TempDir.h"
#include "support/qt/PrivateBus.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QDBusConnection>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace rz {
namespace shell_rules_test {

// Each row runs against a preferences file of its own. Stored true keeps the wizard shut, even for
// an incomplete account. Unset or false leaves the choice to the account: incomplete opens it and
// leaves the stored value as it was, complete keeps it shut and writes true.
TEST(SetupRule, TheWizardOpensOnlyForAnIncompleteAccountThatWasNeverSetUp)
{
    const struct {
        std::optional<bool> stored;
        bool accountComplete;
        bool opens;
        std::optional<bool> storedAfter;
    } cases[] = {
        {std::nullopt, false, true, std::nullopt},
        {std::nullopt, true, false, true},  // a complete account counts as set up, and is stored so
        {false, false, true, false},
        {false, true, false, true},
        {true, false, false, true},
        {true, true, false, true},
    };
    for (const auto& c : cases) {
        test::TempDir folder("rz-setup");
        Preferences preferences(QString::fromStdString((folder / "p.json").string()));
        // An empty optional leaves the key out of the file, which the table treats as a different
        // state from a stored false.
        if (c.stored)
            preferences.setBool(SetupRule::completedKey(), *c.stored);
        EXPECT_EQ(SetupRule::wizardOpens(preferences, c.accountComplete), c.opens);
        // The key is written out here although completedKey() wrote it above, so changing the
        // stored name fails this test; files saved under the old name would lose their answer.
        EXPECT_EQ(preferences.boolValue(QStringLiteral("setupCompleted")), c.storedAfter);
    }
}

// A laptop's 1920×1080 with a panel at the top, and a second screen of 1280×1024 on its right.
TEST(WindowPlacement, ARememberedWindowOpensWholeOnAScreenThatIsThere)
{
    // These are usable areas, not whole screens: the laptop's starts below the panel at y 32 and
    // still ends at 1080 (32 + 1048). The second begins at x 1920, directly after the laptop's
    // last column, 1919.
    const QRect laptop(0, 32, 1920, 1048);
    const QRect second(1920, 0, 1280, 1024);
    // The size is kept where it fits and only the position moves. Over the right edge: 1500 + 1000
    // is 580 past 1920, so x becomes 920. Across both screens: 220 columns lie on the laptop and
    // 780 on the second, so the second wins and x becomes 1920. With no overlap left, the window
    // is centred: x = (1920 - 1000) / 2 = 460, y = 32 + (1048 - 680) / 2 = 216. A null rectangle
    // means there is nothing to restore.
    const struct {
        const char* name;
        QRect remembered;
        QList<QRect> screens;
        QRect opens;
    } cases[] = {
        {"first start", QRect(), {laptop}, QRect()},
        {"inside stays", QRect(100, 200, 1000, 680), {laptop}, QRect(100, 200, 1000, 680)},
        {"over the right edge moves in", QRect(1500, 200, 1000, 680), {laptop}, QRect(920, 200, 1000, 680)},
        {"under the panel moves down", QRect(300, 0, 1000, 680), {laptop}, QRect(300, 32, 1000, 680)},
        {"above and left of the screen", QRect(-400, -300, 1000, 680), {laptop}, QRect(0, 32, 1000, 680)},
        {"larger than the screen shrinks", QRect(0, 0, 2500, 1400), {laptop}, QRect(0, 32, 1920, 1048)},
        {"on the second screen stays there", QRect(2000, 100, 1000, 680), {laptop, second}, QRect(2000, 100, 1000, 680)},
        {"across both, onto the one it covers most", QRect(1700, 100, 1000, 680), {laptop, second},
         QRect(1920, 100, 1000, 680)},
        {"second screen unplugged: centred on the primary", QRect(2000, 100, 1000, 680), {laptop},
         QRect(460, 216, 1000, 680)},
        {"resolution shrank", QRect(500, 300, 1000, 680), {QRect(0, 0, 1024, 768)}, QRect(24, 88, 1000, 680)},
        {"a screen smaller than the window", QRect(10, 10, 1000, 680), {QRect(0, 0, 800, 600)}, QRect(0, 0, 800, 600)},
        {"no screen at all", QRect(10, 10, 1000, 680), {}, QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The maximised flag passes through unchanged in every case, even where no geometry comes
        // back.
        for (const bool maximized : {false, true}) {
            const WindowPlacement::Frame placed = WindowPlacement::place({c.remembered, maximized}, c.screens);
            EXPECT_EQ(placed.geometry, c.opens);
            EXPECT_EQ(placed.maximized, maximized);
        }
    }
}

TEST(WindowPlacement, TheFrameIsKeptInThePreferencesAndADamagedOneCountsAsNone)
{
    test::TempDir folder("rz-placement");
    const QString path = QString::fromStdString((folder / "p.json").string());
    {
        // This object is gone before the same path is opened again, so the values read below came
        // through the file and not from its memory.
        Preferences preferences(path);
        EXPECT_EQ(WindowPlacement::load(preferences), WindowPlacement::Frame());
        // The negative x has to come back as it was: load() returns what was saved, and fitting it
        // to the screens is left to place().
        WindowPlacement::save(preferences, QRect(-50, 60, 900, 700), false);
        // Maximised: the place from before stays for when it is no longer.
        WindowPlacement::save(preferences, QRect(0, 0, 1920, 1080), true);
    }
    Preferences reread(path);
    EXPECT_EQ(WindowPlacement::load(reread), (WindowPlacement::Frame{QRect(-50, 60, 900, 700), true}));
    WindowPlacement::save(reread, QRect(10, 20, 800, 600), false);
    EXPECT_EQ(WindowPlacement::load(reread), (WindowPlacement::Frame{QRect(10, 20, 800, 600), false}));

    // One bad number discards the whole geometry; it is not repaired field by field, and the text
    // "10" is not converted. The value 1e300 needs a range check before it becomes an int, since
    // that conversion is undefined in C++. The last row has no geometry at all and still keeps its
    // maximised flag.
    const struct {
        const char* name;
        QJsonValue stored;
        WindowPlacement::Frame reads;
    } damaged[] = {
        {"not an object", QJsonValue(QStringLiteral("0,0,800,600")), {}},
        {"a text for a number", QJsonObject{{"x", "10"}, {"y", 0}, {"width", 800}, {"height", 600}}, {}},
        {"a size missing", QJsonObject{{"x", 10}, {"y", 0}, {"width", 800}}, {}},
        {"no width", QJsonObject{{"x", 10}, {"y", 0}, {"width", 0}, {"height", 600}}, {}},
        {"a negative height", QJsonObject{{"x", 10}, {"y", 0}, {"width", 800}, {"height", -600}}, {}},
        {"absurdly large", QJsonObject{{"x", 1e300}, {"y", 0}, {"width", 800}, {"height", 600}}, {}},
        {"maximised only", QJsonObject{{"maximized", true}}, {QRect(), true}},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        reread.setValue(WindowPlacement::key(), c.stored);
        EXPECT_EQ(WindowPlacement::load(reread), c.reads);
    }
}

TEST(HelpPages, OnlyAWholeWebOrMailAddressIsAContactPage)
{
    const struct {
        QString address;
        bool opens;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"https://example.org/kontakt", true},
        {" http://example.org ", true},
        {"mailto:hilfe@example.org", true},
        {"example.org/kontakt", false},  // relative
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"tel:0301234", false},
        {"mailto:", false},
        {"https://exa mple.org", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!HelpPages::contactPage(c.address).isEmpty(), c.opens) << c.address.toStdString();
    // The default build has no contact address: the item opens nothing.
    EXPECT_TRUE(HelpPages::contactPage().isEmpty());
    // An empty URL, which contactPage() returns for a refused address, makes open() return false.
    EXPECT_FALSE(HelpPages::open(QUrl()));
}

TEST(ColorScheme, FollowsThePortalAndIsLightWithoutOne)
{
    // A bus of its own keeps the portal of the desktop running the tests from deciding the result.
    test::PrivateBus bus(test::PrivateBus::quietConfig());
    ASSERT_FALSE(bus.address().isEmpty());
    {
        ColorSchemeWatcher watcher(QDBusConnection::connectToBus(bus.address(), QStringLiteral("app")));
        // With no portal on the bus the watcher must still reach an answer, and that answer is
        // light.
        ASSERT_TRUE(test::processEventsUntil([&] { return watcher.answered(); }));
        EXPECT_FALSE(watcher.prefersDark());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));

    test::FakeDesktopPortal portal(1);
    ASSERT_TRUE(portal.start(bus.address()));
    // The portal already runs with value 1, so dark is found by the first query, without a change
    // signal. The connection has a new name because connectToBus() hands back an existing
    // connection when a name is reused.
    ColorSchemeWatcher watcher(QDBusConnection::connectToBus(bus.address(), QStringLiteral("app2")));
    ASSERT_TRUE(test::processEventsUntil([&] { return watcher.answered(); }));
    EXPECT_TRUE(watcher.prefersDark());
    portal.change(2);
    // The change travels over the bus, so it shows only after events have been processed.
    EXPECT_TRUE(test::processEventsUntil([&] { return !watcher.prefersDark(); }));
    portal.change(1);
    EXPECT_TRUE(test::processEventsUntil([&] { return watcher.prefersDark(); }));
    portal.change(0);  // no preference: light
    EXPECT_TRUE(test::processEventsUntil([&] { return !watcher.prefersDark(); }));
    QDBusConnection::disconnectFromBus(QStringLiteral("app2"));
}

TEST(ColorScheme, WithoutABusItIsLightAtOnce)
{
    // No connection is registered under this name, so the object is unconnected. The watcher must
    // have its answer straight from the constructor, as no events are processed here.
    ColorSchemeWatcher watcher(QDBusConnection(QStringLiteral("none")));
    EXPECT_TRUE(watcher.answered());
    EXPECT_FALSE(watcher.prefersDark());
}

} // namespace shell_rules_test
} // namespace rz
