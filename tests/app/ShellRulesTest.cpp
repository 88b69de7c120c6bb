// The shell's small rules: the setup wizard's first-start decision, the Help menu's
// addresses and the desktop's colour scheme read through a fake desktop portal.
#include "app/ColorSchemeWatcher.h"
#include "app/HelpPages.h"
#include "app/SetupRule.h"
#include "platform/desktop/Preferences.h"
#include "FakeDesktopPortal.h"
#include "support/TempDir.h"
#include "support/qt/PrivateBus.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace rz {
namespace {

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
        if (c.stored)
            preferences.setBool(SetupRule::completedKey(), *c.stored);
        EXPECT_EQ(SetupRule::wizardOpens(preferences, c.accountComplete), c.opens);
        EXPECT_EQ(preferences.boolValue(QStringLiteral("setupCompleted")), c.storedAfter);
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
    EXPECT_FALSE(HelpPages::open(QUrl()));
}

TEST(ColorScheme, FollowsThePortalAndIsLightWithoutOne)
{
    test::PrivateBus bus(test::PrivateBus::quietConfig());
    ASSERT_FALSE(bus.address().isEmpty());
    {
        ColorSchemeWatcher watcher(QDBusConnection::connectToBus(bus.address(), QStringLiteral("app")));
        ASSERT_TRUE(test::processEventsUntil([&] { return watcher.answered(); }));
        EXPECT_FALSE(watcher.prefersDark());
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));

    test::FakeDesktopPortal portal(1);
    ASSERT_TRUE(portal.start(bus.address()));
    ColorSchemeWatcher watcher(QDBusConnection::connectToBus(bus.address(), QStringLiteral("app2")));
    ASSERT_TRUE(test::processEventsUntil([&] { return watcher.answered(); }));
    EXPECT_TRUE(watcher.prefersDark());
    portal.change(2);
    EXPECT_TRUE(test::processEventsUntil([&] { return !watcher.prefersDark(); }));
    portal.change(1);
    EXPECT_TRUE(test::processEventsUntil([&] { return watcher.prefersDark(); }));
    portal.change(0);  // no preference: light
    EXPECT_TRUE(test::processEventsUntil([&] { return !watcher.prefersDark(); }));
    QDBusConnection::disconnectFromBus(QStringLiteral("app2"));
}

TEST(ColorScheme, WithoutABusItIsLightAtOnce)
{
    ColorSchemeWatcher watcher(QDBusConnection(QStringLiteral("none")));
    EXPECT_TRUE(watcher.answered());
    EXPECT_FALSE(watcher.prefersDark());
}

} // namespace
} // namespace rz
