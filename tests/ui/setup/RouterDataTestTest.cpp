// The wizard's router-data test against the TR-064 test server: only a login the router
// accepted is kept, and only where nothing was entered; a refused one leaves the preference
// file and the keyring exactly as they were.
#include "router/RouterSyncFixture.h"
#include "ui/setup/RouterDataTest.h"
#include "support/qt/QStringPrinting.h"

#include <QFile>

#include <gtest/gtest.h>

namespace rz {
namespace router_data_test_test {

// The login the wizard proposes, handed to start() in every test. Whether it is used depends on
// what is already stored, and whether it is accepted depends on the router's digest login.
const QString suggestedUser = QStringLiteral("tamberdaten");
const QString suggestedPassword = QStringLiteral("Vorschlag7xyz");

class RouterDataStepTest : public test::RouterSyncTest {
protected:
    // Clears the switch, address, user and password, so each test starts as if nothing had been
    // entered. A test stores its own values afterwards and then calls begin().
    RouterDataStepTest()
    {
        preferences->remove(QStringLiteral("fritzEnabled"));
        preferences->remove(QStringLiteral("fritzHost"));
        preferences->remove(QStringLiteral("fritzUser"));
        keyring.clear();
        // The router answers at the line's registrar, as at home.
        phone.setRegistrar(QStringLiteral("127.0.0.1"));
        serveNothing();
        servePhonebooks(QStringLiteral("0"), {test::RouterDocuments::phonebook(
                                                  {{QStringLiteral("Anna"), QString(), {{QStringLiteral("030 111"), QStringLiteral("home")}}}})});
    }

    // A sync on what the test stored, linked to the line but to no store yet.
    FritzBoxSync& begin()
    {
        // Written out before start() makes the sync, so the preferences have to be set before
        // begin() is called.
        preferences->flush();
        start();
        // Without a store the fetched contacts have nowhere to go; tests that look at contacts
        // call attach() after begin().
        sync->attach(nullptr, &phone);
        // Repeated with each begin(), because a test that loops over cases makes a new sync every
        // time and boxTest must not keep the previous one.
        boxTest.setRouter(sync.get());
        return *sync;
    }

    // Needs begin() first. The test runs asynchronously, so this waits until testing() turns
    // false; if that takes too long, the failure is recorded and the result so far is still
    // returned.
    QString run()
    {
        boxTest.start(suggestedUser, suggestedPassword);
        EXPECT_TRUE(until([&] { return !boxTest.testing(); }));
        return boxTest.result();
    }

    // Flushes first, so that a change still held in memory shows up in the bytes. A file that
    // cannot be opened gives a marker, which keeps it distinct from an empty one.
    QByteArray preferenceFile()
    {
        preferences->flush();
        QFile file(preferences->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    RouterDataTest boxTest;
};

// No accepted login is named here, so the router has to turn down the proposals as well as the
// stored logins.
TEST_F(RouterDataStepTest, ARefusedLoginKeepsTheSettingsAndTheKeyringByteForByte)
{
    const struct {
        const char* name;
        QString user;    // stored beforehand; null for none
        QString password;
        QString host;
    } cases[] = {
        {"nothing stored", {}, {}, {}},
        {"the user's own login", QStringLiteral("admin"), QStringLiteral("falsch"), QStringLiteral("127.0.0.1")},
        {"a user name only", QStringLiteral("admin"), {}, QStringLiteral(" \t")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [key, value] : {std::pair{QStringLiteral("fritzUser"), c.user}, std::pair{QStringLiteral("fritzHost"), c.host}}) {
            // Null removes the key, while blanks are stored as they are: the third case checks
            // that a blank address is not tidied up either.
            if (value.isNull())
                preferences->remove(key);
            else
                preferences->setString(key, value);
        }
        keyring = c.password;
        // The cases share one fixture, so the count starts again for each.
        keyringWrites = 0;
        begin();
        // Taken after begin(), so the comparison covers only what the refused login itself does to
        // the file.
        const QByteArray before = preferenceFile();

        EXPECT_EQ(run(), QStringLiteral("Die FRITZ!Box hat Benutzername oder Kennwort abgelehnt."));
        EXPECT_FALSE(boxTest.succeeded());
        EXPECT_EQ(preferenceFile(), before);
        EXPECT_EQ(keyring, c.password);
        EXPECT_EQ(keyringWrites, 0);
        EXPECT_EQ(sync->username(), c.user.isNull() ? QString() : c.user);
        EXPECT_EQ(sync->password(), c.password);
        EXPECT_FALSE(sync->enabled());
        EXPECT_FALSE(router.requests().isEmpty()) << "the router was asked";
    }
}

TEST_F(RouterDataStepTest, AnAcceptedLoginKeepsTheProposalsWhereNothingWasEnteredAndFetches)
{
    router.requireDigest(suggestedUser, suggestedPassword);
    begin();
    // Gives the sync the store that begin() left out, which the fetched contact needs in order to
    // arrive.
    attach();

    EXPECT_EQ(run(), QStringLiteral("Verbindung klappt – 1 Telefonbuch/Telefonbücher gefunden."));
    EXPECT_TRUE(boxTest.succeeded());
    EXPECT_EQ(sync->username(), suggestedUser);
    EXPECT_EQ(keyring, suggestedPassword);
    EXPECT_EQ(keyringWrites, 1);
    // No address was stored, so this one comes from the registrar of the line.
    EXPECT_EQ(sync->host(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(sync->enabled());
    // The contacts arrive by a fetch that may still be running when the test reports success,
    // hence the wait.
    ASSERT_TRUE(until([&] { return !store().boxContacts().isEmpty(); }));
    EXPECT_EQ(store().boxContacts()[0].firstName, QStringLiteral("Anna"));

    preferences->flush();
    // A second Preferences object reads the file afresh, which shows that the values reached the
    // disk and not just the running object.
    const Preferences stored(preferences->filePath());
    EXPECT_EQ(stored.stringValue(QStringLiteral("fritzUser")), suggestedUser);
    EXPECT_EQ(stored.boolValue(QStringLiteral("fritzEnabled")), true);
}

TEST_F(RouterDataStepTest, WhatTheUserEnteredIsTestedAndStaysAsItIs)
{
    // A user name with a blank at its end counts as given; the password is not stored again;
    // blanks alone are no address. The router data were on already: they stay on and fetch.
    router.requireDigest(QStringLiteral("admin"), QStringLiteral("geheim"));
    // The router knows the name without the blank, so success shows that the blank does not spoil
    // the login, while the stored name keeps it.
    preferences->setString(QStringLiteral("fritzUser"), QStringLiteral("admin "));
    preferences->setString(QStringLiteral("fritzHost"), QStringLiteral("  "));
    preferences->setBool(QStringLiteral("fritzEnabled"), true);
    keyring = QStringLiteral("geheim");
    begin();
    // Counts changes of the switch: it was on before the test and must not flip off and on again
    // in between.
    int switched = 0;
    QObject::connect(sync.get(), &FritzBoxSync::enabledChanged, [&] { ++switched; });
    attach();
    // The sync is already on and fetches by itself. Waiting for that and then emptying the store
    // means that contacts found later come from the fetch after the test.
    ASSERT_TRUE(waitForSync());
    store().setBoxContacts({});

    EXPECT_TRUE(run().startsWith(QStringLiteral("Verbindung klappt")));
    EXPECT_EQ(sync->username(), QStringLiteral("admin "));
    EXPECT_EQ(keyring, QStringLiteral("geheim"));
    EXPECT_EQ(keyringWrites, 0);
    EXPECT_EQ(sync->host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(switched, 0);
    ASSERT_TRUE(until([&] { return !store().boxContacts().isEmpty(); }));
}

TEST_F(RouterDataStepTest, ASecondStartWhileOneRunsIsIgnored)
{
    router.requireDigest(suggestedUser, suggestedPassword);
    begin();
    boxTest.start(suggestedUser, suggestedPassword);
    // True as soon as start() returns, which is what lets the second call be recognised as one too
    // many.
    ASSERT_TRUE(boxTest.testing());
    // The router would refuse this login, so success and the stored proposals below show that it
    // neither replaced the first one nor ran after it.
    boxTest.start(QStringLiteral("jemand"), QStringLiteral("anders"));
    ASSERT_TRUE(until([&] { return !boxTest.testing(); }));
    EXPECT_TRUE(boxTest.succeeded());
    EXPECT_EQ(sync->username(), suggestedUser);
    EXPECT_EQ(keyring, suggestedPassword);
    EXPECT_EQ(keyringWrites, 1);
}

} // namespace router_data_test_test
} // namespace rz
