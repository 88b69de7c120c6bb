// The main window's start-up in its order, with recording fakes of the controller and the
// router sync, and the navigation requests the shell applies.
#include "app/MainWindowStartup.h"
#include "app/ReziziRizaApp.h"
#include "app/look/ThemeSettings.h"
#include "platform/desktop/Preferences.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/showcase/Showcase.h"
#include "support/TempDir.h"
#include "support/calls/TestPhone.h"
#include "support/qt/QStringPrinting.h"
#include "support/qt/XdgSandbox.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

namespace rz {
namespace main_window_startup_test {

using Log = std::vector<std::string>;

// Every call is written into one log shared with the router sync, with what it was given.
struct RecordingPhone {
    // The log is kept by reference and must outlive the phone, which holds here because the
    // fixture owns it. The flag is the prepared answer to the account question; its default stands
    // for an account that is not complete.
    explicit RecordingPhone(Log& log, bool complete = false)
        : log(log)
        , complete(complete)
    {
    }

    Log& log;
    bool complete;
    PhoneStore* store = nullptr;
    // Empty until setOpenMainWindow has run. Calling an empty std::function throws, so a test has
    // to check it first.
    std::function<void()> reopen;

    void setStore(PhoneStore* s)
    {
        store = s;
        log.push_back("phone.store");
    }
    void setOpenMainWindow(std::function<void()> action)
    {
        reopen = std::move(action);
        log.push_back("phone.openMainWindow");
    }
    void autoConnectIfNeeded() { log.push_back("phone.autoConnectIfNeeded"); }
    void startWatchingAudioDevices() { log.push_back("phone.startWatchingAudioDevices"); }
    // Const and yet able to log, because constness does not reach through the reference member.
    // Recording the question itself lets tests check both its place in the order and how often it
    // was put.
    bool accountIsComplete() const
    {
        log.push_back("phone.account.isComplete");
        return complete;
    }
};

// Writes into the same log as the phone. With a log of its own, the place of "fritz.attach"
// between two phone calls could not be checked.
struct RecordingRouterSync {
    explicit RecordingRouterSync(Log& log)
        : log(log)
    {
    }

    Log& log;
    PhoneStore* store = nullptr;
    RecordingPhone* phone = nullptr;

    void attach(PhoneStore* s, RecordingPhone* p)
    {
        store = s;
        phone = p;
        log.push_back("fritz.attach");
    }
};

// The two fakes share no base class with the real objects, so MainWindowStartup::run has to accept
// them by their methods. Renaming a method on a fake therefore breaks the build or the fit with
// the real classes.
class MainWindowStartupTest : public ::testing::Test {
protected:
    // Runs inside the initializer of the store member, so it may use only members declared before
    // that one. The environment keeps a pointer to the fixture's preferences, which are destroyed
    // after the store.
    std::unique_ptr<PhoneStore> makeStore()
    {
        PhoneStore::Environment environment;
        environment.directory = PhoneStore::directory(false);
        environment.preferences = &preferences;
        environment.temporaryFolder = QString::fromStdString(temporary.path().string());
        return std::make_unique<PhoneStore>(std::move(environment));
    }

    // The window is a local that ends with this call, while the phone keeps its reopen action.
    // That action can still be called afterwards because the lambda captures the fixture and not
    // the window.
    bool run(RecordingPhone& phone, RecordingRouterSync& router)
    {
        MainWindowStartup::Window window;
        window.reopen = [this] { log.push_back("reopen"); };
        window.applyRequests = [this] { log.push_back("applyRequests"); };
        window.prepareWindow = [this] { log.push_back("prepareWindow"); };
        return MainWindowStartup::run(phone, router, *store, preferences, window);
    }

    // The order of these members matters: the sandbox has to be in place before the preferences
    // and the store work out their paths, and the store needs the preferences and the temporary
    // folder. The log comes last, so makeStore must not write to it.
    test::XdgSandbox xdg;
    test::TempDir temporary{"rz-startup"};
    Preferences preferences{Preferences::domainPath(Preferences::standardDomain())};
    std::unique_ptr<PhoneStore> store = makeStore();
    Log log;
};

TEST_F(MainWindowStartupTest, WiresTheSharedObjectsInTheControllersOrderAndAsksTheSetupRuleLast)
{
    RecordingPhone phone{log};
    RecordingRouterSync router{log};
    EXPECT_TRUE(run(phone, router));
    // Comparing the whole list fixes the order and also rules out extra or repeated calls. The
    // account is asked about here because nothing has been stored under setupCompleted yet.
    EXPECT_EQ(log, (Log{"phone.store", "fritz.attach", "phone.openMainWindow", "phone.autoConnectIfNeeded",
                        "phone.startWatchingAudioDevices", "applyRequests", "prepareWindow", "phone.account.isComplete"}));
    EXPECT_EQ(phone.store, store.get());
    EXPECT_EQ(router.store, store.get());
    EXPECT_EQ(router.phone, &phone);
    // The action the controller keeps is the window's own way back.
    log.clear();
    ASSERT_TRUE(phone.reopen);
    phone.reopen();
    EXPECT_EQ(log, Log{"reopen"});
}

TEST_F(MainWindowStartupTest, TheSetupRuleReadsSetupCompletedAndAsksForTheAccountOnlyWhenItIsNotSet)
{
    // A stored value of nullopt means that the key is absent, which is not the same as false. The
    // fourth row shows a stored false being overruled: the account is asked about, is complete, so
    // no wizard is wanted and true is stored. In the third row the account is incomplete and false
    // stays.
    const struct {
        std::optional<bool> stored;
        bool accountComplete;
        bool wizard;
        bool asked;
        std::optional<bool> storedAfter;
    } cases[] = {
        {std::nullopt, false, true, true, std::nullopt},
        {std::nullopt, true, false, true, true},  // a complete account counts as set up, and is stored so
        {false, false, true, true, false},
        {false, true, false, true, true},
        {true, false, false, false, true},
        {true, true, false, false, true},
    };
    for (const auto& c : cases) {
        // The rows share one set of preferences. Without the removal, a nullopt row placed after
        // one that leaves true behind would start as already set up.
        preferences.remove(QStringLiteral("setupCompleted"));
        if (c.stored)
            preferences.setBool(QStringLiteral("setupCompleted"), *c.stored);
        log.clear();
        RecordingPhone phone{log, c.accountComplete};
        RecordingRouterSync router{log};
        EXPECT_EQ(run(phone, router), c.wizard);
        // Has to be counted before the second run below, which appends to the same log.
        EXPECT_EQ(std::count(log.begin(), log.end(), "phone.account.isComplete"), c.asked ? 1 : 0);
        EXPECT_EQ(preferences.boolValue(QStringLiteral("setupCompleted")), c.storedAfter);
        // A second main window asks again, with what the first one stored.
        RecordingPhone again{log, c.accountComplete};
        // In the second row both runs return false, but for different reasons: first the complete
        // account decides, then the true that the first run stored.
        EXPECT_EQ(run(again, router), c.wizard);
    }
}

// The shell with a controller in virtual time: its requests land in the dial number and the
// section, and are taken.
class NavigationRequests : public ::testing::Test {
protected:
    // Ignores its arguments and gives a default palette, so these tests do not depend on colours.
    // It is static because the app takes it as a plain function pointer.
    static QPalette palette(bool, const QColor&) { return QPalette(); }

    test::XdgSandbox xdg;
    PhoneStore store;
    // The clock returns the same moment at each call, so nothing depends on when the test runs.
    test::TestPhone testPhone{Showcase::defaults(), [] { return TimePoint::fromDateTime(QDateTime(QDate(2024, 3, 14), QTime(10, 0))); }};
    PhoneController& phone = testPhone.controller();
    FritzBoxSync fritzBox;
    ThemeSettings theme;
    // Declared last because it is given the addresses of the objects above, which must outlive it.
    // A connection name that was never registered gives an unconnected QDBusConnection, so no bus
    // is needed.
    ReziziRizaApp app{ReziziRizaApp::Objects{&store, &phone, &fritzBox, &theme},
                      QDBusConnection(QStringLiteral("none")), &NavigationRequests::palette};
};

TEST_F(NavigationRequests, ANumberFillsTheDialPadAndASectionIsShownOnlyWhenItIsOne)
{
    // An empty string means that nothing is requested. Where "history" is expected, it is the
    // section set before each request, so it shows that the page did not change.
    const struct {
        const char* name;
        QString number;
        QString section;
        QString expectedNumber;
        QString expectedSection;
    } cases[] = {
        {"a number alone fills the dial pad, the page stays", "0301234", "", "0301234", "history"},
        {"a section alone", "", "messages", "", "messages"},
        {"both", "+49301234", "dial", "+49301234", "dial"},
        {"an unknown section is ignored", "", "Einstellungen", "", "history"},
        {"a section by another spelling is unknown", "", "DIAL", "", "history"},
    };
    // Requests are applied at once only after this call; before it they stay pending, as the next
    // test shows.
    app.mainWindowShown();
    for (const auto& c : cases) {
        // Resets what the previous row left behind. Otherwise the unknown section in the fourth
        // row would find "dial" from the third and not "history".
        app.setSection(QStringLiteral("history"));
        app.setDialNumber(QString());
        // No event loop runs between the requests and the checks, so each request must take effect
        // inside its setter.
        phone.setRequestedDialNumberText(c.number);
        phone.setRequestedSectionText(c.section);
        EXPECT_EQ(app.dialNumber(), c.expectedNumber) << c.name;
        EXPECT_EQ(app.section(), c.expectedSection) << c.name;
        // Taken: nothing lingers for the next request.
        EXPECT_EQ(phone.requestedDialNumberText(), QString()) << c.name;
        EXPECT_EQ(phone.requestedSectionText(), QString()) << c.name;
    }
}

TEST_F(NavigationRequests, RequestsMadeBeforeTheWindowShowedAreAppliedByItsStartUp)
{
    phone.handleOpenURL(QUrl(QStringLiteral("tel:0301234")));
    // The link has set the request in the controller, but the shell has not taken it yet, so its
    // own section is still empty.
    EXPECT_EQ(app.section(), QString());
    EXPECT_EQ(phone.requestedSectionText(), QStringLiteral("dial"));
    app.mainWindowShown();
    EXPECT_EQ(app.section(), QStringLiteral("dial"));
    EXPECT_EQ(app.dialNumber(), QStringLiteral("0301234"));
    EXPECT_EQ(phone.requestedDialNumberText(), QString());
    EXPECT_EQ(testPhone.controller().store(), &store);
}

TEST_F(NavigationRequests, TheWizardCanBeAskedForAndItsEndIsStored)
{
    // These preferences are reached through a static call and not through a fixture member, so the
    // key is removed first to make sure the test begins without it.
    Showcase::defaults().remove(QStringLiteral("setupCompleted"));
    EXPECT_TRUE(app.mainWindowShown());  // a fresh start without an account
    int asked = 0;
    // A lambda connected without a context object is called directly, so the count is right as
    // soon as requestSetup returns.
    QObject::connect(&app, &ReziziRizaApp::openSetupRequested, [&] { ++asked; });
    app.requestSetup();
    EXPECT_EQ(asked, 1);
    app.markSetupCompleted();
    EXPECT_EQ(Showcase::defaults().boolValue(QStringLiteral("setupCompleted")), true);
    EXPECT_FALSE(app.mainWindowShown());
}

} // namespace main_window_startup_test
} // namespace rz
