// The controller's settings: what a start reads from fresh and damaged preferences, what a
// change stores and what it sets off, the store's changes reaching the SIP client's busy plan
// once per burst, and the presentation mode's line.

#include "ControllerFixture.h"

#include "store/account/SIPAccount.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace rz {
namespace phone_controller_settings_test {

using namespace std::chrono_literals;
using test::ControllerFixture;

// Both helpers work on the fixture's preferences. One fills them before a start, the other looks
// at them through a second Preferences object, so a check sees what was really written and not
// what the controller holds in memory.
class ControllerSettings : public ControllerFixture {
protected:
    // Each top-level key becomes one preference and keeps its JSON type, so a quoted "45" stays a
    // string. Keys not named in the text are left as they are. Text that doesn't parse gives an
    // empty object and stores nothing, without an error.
    void store(const char* json)
    {
        const QJsonObject values = QJsonDocument::fromJson(json).object();
        for (auto it = values.begin(); it != values.end(); ++it)
            preferences->setValue(it.key(), it.value());
    }
    // What the next start reads from the file.
    Preferences reread() const
    {
        // The new object reads from the domain's path, so changes still held in memory have to be
        // written out first.
        preferences->flush();
        return Preferences(Preferences::domainPath(Preferences::standardDomain()));
    }
};

TEST_F(ControllerSettings, AFreshStartHasTheDefaults)
{
    PhoneController& c = start();
    EXPECT_EQ(c.mode(), CallMode::sip);
    EXPECT_FALSE(c.hdEnabled());
    EXPECT_TRUE(c.callWaitingEnabled());
    EXPECT_EQ(c.callWaitingSeconds(), 20);
    EXPECT_TRUE(c.notificationsEnabled());
    EXPECT_TRUE(c.autoReconnect());
    EXPECT_FALSE(c.dialLinksImmediately());
    EXPECT_EQ(c.ringtone(), Ringtone::softBell);
    EXPECT_DOUBLE_EQ(c.ringVolume(), 0.9);
    EXPECT_FALSE(c.ringCrescendo());
    EXPECT_EQ(c.registration(), RegistrationStatus::off());
    EXPECT_EQ(c.state(), PhoneCallState::idle());
    EXPECT_FALSE(c.passwordStored());
    EXPECT_EQ(c.audioSettings(), AudioSettings());
    EXPECT_EQ(notifier->setUpCalls(), 1);
    // The defaults must come from reading alone. If a start wrote them down, they would look like
    // choices of the user from then on.
    EXPECT_TRUE(reread().keys().isEmpty()) << "a start wrote preferences";
}

// Each row stores its own keys, starts a controller and checks the getters concerned. Values are
// not converted: the string "45" gives 20 seconds and not 45, and the number 2 is no call mode.
// Names must match in case, so "IPHONE" gives sip while "iPhone" is accepted.
TEST_F(ControllerSettings, StoredValuesAreReadAndDamagedOnesGiveTheirDefaults)
{
    struct Case {
        const char* stored;
        std::function<void(const PhoneController&)> check;
    };
    const std::vector<Case> cases{
        {R"({"ringVolume": "laut"})", [](const PhoneController& c) { EXPECT_DOUBLE_EQ(c.ringVolume(), 0.9); }},
        {R"({"ringVolume": 0.35})", [](const PhoneController& c) { EXPECT_DOUBLE_EQ(c.ringVolume(), 0.35); }},
        {R"({"callMode": "IPHONE"})", [](const PhoneController& c) { EXPECT_EQ(c.mode(), CallMode::sip); }},
        {R"({"callMode": "iPhone"})", [](const PhoneController& c) { EXPECT_EQ(c.mode(), CallMode::iPhone); }},
        {R"({"callMode": "demo"})", [](const PhoneController& c) { EXPECT_EQ(c.mode(), CallMode::demo); }},
        {R"({"callMode": 2})", [](const PhoneController& c) { EXPECT_EQ(c.mode(), CallMode::sip); }},
        {R"({"callWaitingSeconds": 0})", [](const PhoneController& c) { EXPECT_EQ(c.callWaitingSeconds(), 20); }},
        {R"({"callWaitingSeconds": -5})", [](const PhoneController& c) { EXPECT_EQ(c.callWaitingSeconds(), 20); }},
        {R"({"callWaitingSeconds": 45})", [](const PhoneController& c) { EXPECT_EQ(c.callWaitingSeconds(), 45); }},
        {R"({"callWaitingSeconds": "45"})", [](const PhoneController& c) { EXPECT_EQ(c.callWaitingSeconds(), 20); }},
        {R"({"notificationsEnabled": "ja", "autoReconnect": 0, "callWaitingEnabled": null})",
         [](const PhoneController& c) {
             // These three default to true, so the row would fail if 0 or null were read as false.
             EXPECT_TRUE(c.notificationsEnabled());
             EXPECT_TRUE(c.autoReconnect());
             EXPECT_TRUE(c.callWaitingEnabled());
         }},
        {R"({"notificationsEnabled": false, "autoReconnect": false, "callWaitingEnabled": false, "hdEnabled": true,
            "dialLinksImmediately": true, "ringCrescendo": true})",
         [](const PhoneController& c) {
             EXPECT_FALSE(c.notificationsEnabled());
             EXPECT_FALSE(c.autoReconnect());
             EXPECT_FALSE(c.callWaitingEnabled());
             EXPECT_TRUE(c.hdEnabled());
             EXPECT_TRUE(c.dialLinksImmediately());
             EXPECT_TRUE(c.ringCrescendo());
         }},
        {R"({"hdEnabled": "yes", "ringCrescendo": 1})",
         [](const PhoneController& c) {
             // The reverse of the row with "ja", 0 and null: these two default to false, so a 1 or
             // a "yes" taken for true would show here.
             EXPECT_FALSE(c.hdEnabled());
             EXPECT_FALSE(c.ringCrescendo());
         }},
        {R"({"ringtone": "marimba"})", [](const PhoneController& c) { EXPECT_EQ(c.ringtone(), Ringtone::marimba); }},
        {R"({"ringtone": "Marimba"})", [](const PhoneController& c) { EXPECT_EQ(c.ringtone(), Ringtone::softBell); }},
        {R"({"audioSettings": {"micGain": 1.5, "noiseSuppression": "strong", "version": 3}})",
         [](const PhoneController& c) {
             EXPECT_DOUBLE_EQ(c.audioSettings().micGain, 1.5);
             EXPECT_EQ(c.audioSettings().noiseSuppression, NoiseSuppression::strong);
         }},
        {R"({"audioSettings": {"noiseSuppression": "loud"}})",
         [](const PhoneController& c) { EXPECT_EQ(c.audioSettings(), AudioSettings()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The rows share one preferences object. Clearing it leaves each start with only its own
        // row's keys, and every other setting at its default.
        for (const QString& key : preferences->keys())
            preferences->remove(key);
        store(c.stored);
        // Settings are read at the start, so the row has to be stored before this call.
        c.check(start());
    }
}

TEST_F(ControllerSettings, ThePasswordCountsAsStoredWhenItCameFromTheKeychainOrItsSaveSucceeded)
{
    PhoneController& c = start();
    EXPECT_FALSE(c.accountObject()) << "an account before the store";
    // The keychain entry and the account have to be there before the store is attached, because
    // the account reaches the controller with the store. The JSON holds no password, so the one
    // found below can only come from the keychain.
    keyring.stored = QStringLiteral("geheim-123");
    preferences->setObject(QStringLiteral("sipAccount"), QJsonObject{{"username", "620"}, {"registrar", "127.0.0.1"}});
    attachStore();
    ASSERT_TRUE(c.accountObject());
    EXPECT_EQ(c.account().password, QStringLiteral("geheim-123"));
    EXPECT_TRUE(c.passwordStored());

    // A new password the store saved counts as stored; connecting saves it once more.
    SIPAccount account = c.account();
    account.password = QStringLiteral("neu-456");
    setAccount(account);
    EXPECT_TRUE(c.passwordStored());
    EXPECT_EQ(keyring.stored, QStringLiteral("neu-456"));
    c.connect();
    EXPECT_EQ(keyring.saves, 1);
    EXPECT_TRUE(c.passwordStored());

    // A keychain that refuses the save is shown as such, and the store says why.
    keyring.works = false;
    account.password = QStringLiteral("neu-789");
    setAccount(account);
    EXPECT_FALSE(c.passwordStored());
    // The class name is needed because the helper method store() hides the fixture's member of the
    // same name.
    EXPECT_TRUE(ControllerFixture::store->error().contains(QStringLiteral("Kein Schlüsselbund verfügbar.")));
    EXPECT_EQ(c.account().password, QStringLiteral("neu-789")) << "kept for this run";
    c.connect();
    EXPECT_FALSE(c.passwordStored());
    // A refused keychain save must not make the password end up in the preferences file instead.
    EXPECT_FALSE(reread().value(QStringLiteral("sipAccount")).toObject().contains(QStringLiteral("password")));
}

// Every value set here differs from its default, for example 0.4 against 0.9 for the volume. A
// setter that failed to store would therefore show up as the default after the second start.
TEST_F(ControllerSettings, EachChangeIsStoredAndTheNextStartReadsIt)
{
    PhoneController& c = start();
    c.setMode(CallMode::demo);
    c.setHDEnabled(true);
    c.setCallWaitingEnabled(false);
    c.setNotificationsEnabled(false);
    c.setAutoReconnect(false);
    c.setDialLinksImmediately(true);
    c.setRingtone(Ringtone::harp);
    c.setRingVolume(0.4);
    c.setRingCrescendo(true);

    PhoneController& next = start();
    EXPECT_EQ(next.mode(), CallMode::demo);
    EXPECT_TRUE(next.hdEnabled());
    EXPECT_FALSE(next.callWaitingEnabled());
    EXPECT_FALSE(next.notificationsEnabled());
    EXPECT_FALSE(next.autoReconnect());
    EXPECT_TRUE(next.dialLinksImmediately());
    EXPECT_EQ(next.ringtone(), Ringtone::harp);
    EXPECT_DOUBLE_EQ(next.ringVolume(), 0.4);
    EXPECT_TRUE(next.ringCrescendo());
}

TEST_F(ControllerSettings, ACallWaitingTimeBelowOneSecondIsStoredButReachesTheClientAsTwenty)
{
    PhoneController& c = start();
    c.setCallWaitingSeconds(45);
    ASSERT_TRUE(client);
    // A valid time passes through unchanged. This also puts 45 in the client, so the 20 expected
    // in the loop must have been sent anew.
    EXPECT_EQ(client->callWaitingSeconds(), std::optional<int>(45));

    // The getter and the file keep the number as it was set, and only the value handed to the
    // client is replaced. For -5 that means -5 in both places and 20 in the client.
    for (int seconds : {0, -5}) {
        c.setCallWaitingSeconds(seconds);
        EXPECT_EQ(c.callWaitingSeconds(), seconds);
        EXPECT_EQ(reread().integerValue(QStringLiteral("callWaitingSeconds")), std::optional<qint64>(seconds));
        EXPECT_EQ(client->callWaitingSeconds(), std::optional<int>(20)) << "the client would turn waiting callers away at once";
    }
    // The file still holds -5 from the last round. A start treats it like a damaged value, so now
    // the getter gives 20 as well.
    EXPECT_EQ(start().callWaitingSeconds(), 20);
}

TEST_F(ControllerSettings, TheStandingInstructionsFollowTheModeCallWaitingAndHD)
{
    PhoneController& c = start();
    c.setHDEnabled(true);
    EXPECT_TRUE(client->hdEnabled());
    EXPECT_EQ(client->callWaitingSeconds(), std::optional<int>(20));

    c.setCallWaitingEnabled(false);
    // Call waiting switched off is an empty optional, not a time of zero.
    EXPECT_EQ(client->callWaitingSeconds(), std::nullopt);
    c.setCallWaitingEnabled(true);

    // The demo mode withholds HD and call waiting from the client but leaves the settings alone.
    // That is why both come back with sip below, without being set again.
    c.setMode(CallMode::demo);
    EXPECT_FALSE(client->hdEnabled());
    EXPECT_EQ(client->callWaitingSeconds(), std::nullopt);
    EXPECT_FALSE(client->holdMusic());
    c.setMode(CallMode::sip);
    EXPECT_TRUE(client->hdEnabled());
    EXPECT_EQ(client->callWaitingSeconds(), std::optional<int>(20));
}

TEST_F(ControllerSettings, ABurstOfStoreChangesRefreshesTheBusyPlanOnce300msAfterTheLast)
{
    start();
    PhoneStore& s = attachStore();
    ASSERT_TRUE(client);
    EXPECT_FALSE(client->holdMusic()) << "hold music is off in fresh settings";

    // Hold music on, off, on, off, on: 50 ms apart, 200 ms in all.
    for (int i = 0; i < 5; ++i) {
        AnnouncementSettings settings = s.announcementSettings();
        // Even rounds switch the music on, so the fifth change, i = 4, leaves it on.
        settings.holdMusicEnabled = i % 2 == 0;
        s.setAnnouncementSettings(settings);
        // No time passes after the last change, so the waits below count from it. The changes fall
        // at 0, 50, 100, 150 and 200 ms, and the refresh is due at 500 ms.
        if (i < 4)
            advance(50ms);
    }
    // A refresh after the first change (300 ms) or any other before the last one's 300 ms
    // would have handed the client the melody by now.
    advance(299ms);
    EXPECT_FALSE(client->holdMusic()) << "refreshed before the burst was over";
    advance(1ms);
    EXPECT_TRUE(client->holdMusic()) << "not refreshed 300 ms after the last change";
}

TEST_F(ControllerSettings, AttachingTheSameStoreAgainChangesNothing)
{
    PhoneController& c = start();
    PhoneStore& s = attachStore();
    AnnouncementSettings settings = s.announcementSettings();
    settings.holdMusicEnabled = true;
    s.setAnnouncementSettings(settings);
    // At once a second attach of the same store would refresh; it must not.
    c.setStore(&s);
    EXPECT_FALSE(client->holdMusic());
    advance(300ms);
    EXPECT_TRUE(client->holdMusic());

    // Detached, its changes reach nobody, and the client has no busy plan or music.
    c.setStore(nullptr);
    EXPECT_FALSE(client->holdMusic());
    settings.holdMusicEnabled = false;
    s.setAnnouncementSettings(settings);
    advance(1s);
    EXPECT_FALSE(client->holdMusic());
}

TEST_F(ControllerSettings, LeavingSIPModeDisconnectsAndOtherModeChangesLeaveTheLineAlone)
{
    PhoneController& c = start();
    c.setMode(CallMode::demo);
    // Lets the work set off by leaving sip finish, so that its log entries are already in the
    // count taken below.
    settle();
    ASSERT_TRUE(client);
    EXPECT_EQ(c.registration(), RegistrationStatus::off());
    const std::size_t logged = client->logEntries().size();
    // Neither demo nor iPhone is the SIP mode, so this change must not add a single log entry.
    c.setMode(CallMode::iPhone);
    settle();
    EXPECT_EQ(client->logEntries().size(), logged);
}

TEST_F(ControllerSettings, ThePresentationModeShowsAReadyLineWithHDWithoutStoringThePassword)
{
    PhoneController& c = start(true);
    // The line shows as registered straight after the start, before a store is attached or
    // connect() is called.
    EXPECT_EQ(c.registration(), RegistrationStatus::registered());
    EXPECT_TRUE(c.hdEnabled());
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->hdEnabled());
    attachStore(true);
    EXPECT_EQ(c.account().username, QStringLiteral("buero"));
    EXPECT_EQ(c.account().password, showcasePassword);
    // The account is complete and has a password, yet it doesn't count as stored, since it neither
    // came from the keychain nor was saved there.
    EXPECT_FALSE(c.passwordStored());
    EXPECT_TRUE(c.account().isComplete());
    EXPECT_EQ(keyring.saves, 0);

    // Both ways of connecting are tried, and settle() gives anything they might send or save the
    // chance to show up in the checks below.
    c.connect();
    c.autoConnectIfNeeded();
    settle();
    EXPECT_EQ(c.registration(), RegistrationStatus::registered());
    EXPECT_EQ(keyring.saves, 0) << "the presentation password went to the keychain";
    EXPECT_TRUE(keyring.stored.isEmpty());
    EXPECT_TRUE(client->logEntries().empty()) << "the presentation mode sent something";
    EXPECT_FALSE(reread().value(QStringLiteral("sipAccount")).toObject().contains(QStringLiteral("password")));
    // Only the password is kept out of the preferences; HD is written. A missing key counts as
    // false here and fails the check.
    EXPECT_TRUE(reread().boolValue(QStringLiteral("hdEnabled")).value_or(false));

    c.disconnect();
    settle();
    EXPECT_EQ(c.registration(), RegistrationStatus::registered()) << "disconnecting changes nothing shown";
    EXPECT_TRUE(client->logEntries().empty());
}

} // namespace phone_controller_settings_test
} // namespace rz
