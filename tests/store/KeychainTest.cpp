// The two passwords against a real keyring (gnome-keyring on a private session bus, started
// by tests/support/with-keyring.sh), a locked one and none at all. Which of the three this
// run has is named by RZ_KEYRING; the other suites skip. Passwords are compared without
// ever being printed, and what the program prints is checked for them.
#include "platform/desktop/SecretStore.h"
#include "store/account/Keychain.h"
#include "support/qt/FilesAndOutput.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QProcess>

#include <gtest/gtest.h>

namespace rz {
namespace {

using Item = Keychain::Item;
using test::printedDuring;

// The three passwords differ from each other, so a comparison also tells which one came back. Two
// contain characters outside ASCII, which a wrong encoding on the way would change.
const QString umlautPassword = QStringLiteral("Grüße-äöü-ß-€-Ö");
const QString otherPassword = QStringLiteral("zweites Kennwort");
const QString formerPassword = QStringLiteral("altes Kennwort ä");

// If the variable is not set, the value equals none of the three names, and each suite skips
// itself.
bool keyringIs(const char* kind)
{
    return qgetenv("RZ_KEYRING") == kind;
}

// How many items the keyring holds for a service and account, unlocked and locked alike.
int itemCount(const QString& service, const QString& account)
{
    // Qt can only put this map type into a message once it is registered with the D-Bus type
    // system, so this comes before the argument is added.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                       QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    QMap<QString, QString> attributes{{QStringLiteral("server"), service}, {QStringLiteral("user"), account}};
    call << QVariant::fromValue(attributes);
    QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    // SearchItems answers with two lists, the unlocked and the locked items. A failed call gives
    // -1, so it cannot pass for a keyring that holds 0 items.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return -1;
    int count = 0;
    for (const QVariant& list : reply.arguments())
        count += int(qdbus_cast<QList<QDBusObjectPath>>(list.value<QDBusArgument>()).size());
    return count;
}

// Locks the collection behind the alias default. True means only that the service answered the
// call; the lists in its answer are not looked at.
bool lockDefaultKeyring()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                       QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default"))});
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

// The secret is searched for as UTF-8 bytes, so umlauts are found if the output is UTF-8 as well.
bool mentions(const std::string& output, const QString& secret)
{
    return output.find(secret.toStdString()) != std::string::npos;
}

class KeychainUnlocked : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp before anything is removed and keeps the test body from
        // running, so a keyring of another kind is left alone.
        if (!keyringIs("unlocked"))
            GTEST_SKIP() << "needs RZ_KEYRING=unlocked (run through with-keyring.sh)";
        // Each test starts without items. The former names have to be cleared as well, because
        // load takes a password left there over and a check for an empty result would then fail.
        for (Item item : {Item::sipPassword, Item::routerPassword}) {
            SecretStore::remove(Keychain::service(item), Keychain::account(item));
            SecretStore::remove(Keychain::formerService(item), Keychain::account(item));
        }
    }
};

TEST_F(KeychainUnlocked, StoresReadsUpdatesInPlaceAndRemovesWithTheEmptyPassword)
{
    // All that is printed while this runs is collected and has to be empty at the end: storing,
    // reading and removing make no output when they succeed.
    std::string output = printedDuring([] {
        EXPECT_TRUE(Keychain::store(Item::sipPassword, umlautPassword, false)) << "a stored password was reported missing";
        EXPECT_TRUE(Keychain::load(Item::sipPassword, false) == umlautPassword) << "the umlauts did not come back unchanged";
        EXPECT_EQ(itemCount(Keychain::service(Item::sipPassword), Keychain::account(Item::sipPassword)), 1);

        // Once with a new value and once with the same one again: both replace the item, so the
        // count stays 1 and no second item appears beside it.
        Keychain::store(Item::sipPassword, otherPassword, false);
        Keychain::store(Item::sipPassword, otherPassword, false);
        EXPECT_TRUE(Keychain::load(Item::sipPassword, false) == otherPassword) << "the update was not read back";
        EXPECT_EQ(itemCount(Keychain::service(Item::sipPassword), Keychain::account(Item::sipPassword)), 1);
        // The other item is a separate one.
        EXPECT_TRUE(Keychain::load(Item::routerPassword, false).isEmpty());

        // The empty password removes the item instead of storing an empty secret, and the result
        // is false because no password is there afterwards.
        EXPECT_FALSE(Keychain::store(Item::sipPassword, QString(), false)) << "no password is stored after removing it";
        EXPECT_EQ(itemCount(Keychain::service(Item::sipPassword), Keychain::account(Item::sipPassword)), 0);
        EXPECT_TRUE(Keychain::load(Item::sipPassword, false).isEmpty());
    });
    EXPECT_EQ(output, "");
}

TEST_F(KeychainUnlocked, TakesTheFormerNamesPasswordOverWheneverTheCurrentOneIsMissing)
{
    Item item = Item::routerPassword;
    // Written directly through SecretStore, since the former service name has to be given. The
    // rest of the test depends on this item, hence the assertion.
    ASSERT_EQ(SecretStore::write(Keychain::formerService(item), Keychain::account(item), formerPassword).status,
              SecretStore::Status::ok);

    EXPECT_TRUE(Keychain::load(item, false) == formerPassword);
    // Reads the current item past Keychain. Another load could not tell a copied password from one
    // fetched from the former item again.
    SecretStore::Reply current = SecretStore::read(Keychain::service(item), Keychain::account(item));
    EXPECT_TRUE(current.status == SecretStore::Status::ok && QString::fromUtf8(current.secret) == formerPassword)
        << "the former password was not copied to the current item";

    // A newer current password wins; the former item stays as it was.
    Keychain::store(item, otherPassword, false);
    EXPECT_TRUE(Keychain::load(item, false) == otherPassword);
    // The former item is read directly too: neither taking its password over nor storing a newer
    // one may change or remove it.
    SecretStore::Reply former = SecretStore::read(Keychain::formerService(item), Keychain::account(item));
    EXPECT_TRUE(former.status == SecretStore::Status::ok && QString::fromUtf8(former.secret) == formerPassword);

    // After the user emptied the current password, the former one comes back again.
    Keychain::store(item, QString(), false);
    // The former item is still there, so emptying the current password does not last: the next
    // load finds the current one missing and falls back once more.
    EXPECT_TRUE(Keychain::load(item, false) == formerPassword);
}

TEST_F(KeychainUnlocked, StoredBytesThatAreNotUtf8ComeBackWithReplacementCharacters)
{
    QProcess tool;
    // The bytes go in through the command-line tool because Keychain::store takes a QString, which
    // cannot carry a single stray byte. The attributes have to be those that load looks for.
    tool.start(QStringLiteral("secret-tool"), {"store", "--label=rz", "server", Keychain::service(Item::sipPassword), "user",
                                               Keychain::account(Item::sipPassword), "type", "plaintext"});
    ASSERT_TRUE(tool.waitForStarted(5000));
    // The literal is split because b is a hexadecimal digit and would otherwise become part of the
    // escape before it.
    tool.write(QByteArray("a\xff" "b"));
    // The end of the input tells the tool that the secret is complete; with the channel open it
    // could go on waiting until the time limit.
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0);

    // The byte 0xFF never occurs in UTF-8, so it becomes U+FFFD while the letters on both sides
    // stay.
    EXPECT_EQ(Keychain::load(Item::sipPassword, false), QStringLiteral("a\uFFFDb"));
}

TEST_F(KeychainUnlocked, ThePresentationModeNeitherReadsNorWrites)
{
    // A real password is stored first with the mode off, so the empty result that follows comes
    // from the mode and not from a missing item.
    Keychain::store(Item::sipPassword, umlautPassword, false);
    EXPECT_TRUE(Keychain::load(Item::sipPassword, true).isEmpty());
    EXPECT_FALSE(Keychain::store(Item::sipPassword, otherPassword, true));
    // The sip item tests overwriting and this one creating: the item count of 0 below shows that
    // nothing was added.
    EXPECT_FALSE(Keychain::store(Item::routerPassword, otherPassword, true));
    EXPECT_TRUE(Keychain::load(Item::sipPassword, false) == umlautPassword) << "the presentation mode changed the item";
    EXPECT_EQ(itemCount(Keychain::service(Item::routerPassword), Keychain::account(Item::routerPassword)), 0);
}

TEST(KeychainLocked, ReadsNothingAndWritesNothingWithoutPrintingThePassword)
{
    if (!keyringIs("locked"))
        GTEST_SKIP() << "needs RZ_KEYRING=locked (run through with-keyring.sh)";
    // The item has to exist before the keyring is locked. Otherwise the empty result would show
    // only that there was nothing to read.
    Keychain::store(Item::sipPassword, umlautPassword, false);
    ASSERT_TRUE(lockDefaultKeyring());

    QString loaded;
    std::string output = printedDuring([&] {
        loaded = Keychain::load(Item::sipPassword, false);
        EXPECT_FALSE(Keychain::store(Item::sipPassword, otherPassword, false)) << "a refused write was reported as stored";
        // Tries a new item as well as the overwriting above, so both kinds of write are covered by
        // the search for printed passwords.
        Keychain::store(Item::routerPassword, otherPassword, false);
    });
    EXPECT_TRUE(loaded.isEmpty()) << "a locked keyring gave a password";
    EXPECT_NE(output.find("konnte nicht gespeichert werden"), std::string::npos) << output;
    // Both passwords are looked for, the one already stored and the one whose write was refused.
    EXPECT_FALSE(mentions(output, umlautPassword) || mentions(output, otherPassword)) << "a password was printed";
}

TEST(KeychainWithoutBus, GivesTheEmptyStringAndNamesTheFailureWithoutThePassword)
{
    if (!keyringIs("none"))
        GTEST_SKIP() << "needs RZ_KEYRING=none and no session bus";
    QString loaded;
    std::string output = printedDuring([&] {
        Keychain::store(Item::sipPassword, umlautPassword, false);
        loaded = Keychain::load(Item::sipPassword, false);
        // Clearing a password also needs the keyring, so its output is collected and searched
        // along with that of storing and loading.
        Keychain::store(Item::routerPassword, QString(), false);
    });
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_NE(output.find("Schlüsselbund: SIP-Passwort konnte nicht gespeichert werden"), std::string::npos) << output;
    // The caller gets the reason as a sentence for the user.
    const Keychain::SaveResult saved = Keychain::save(Item::routerPassword, umlautPassword, false);
    EXPECT_FALSE(saved.stored);
    // Only the start of the sentence is compared, because the reason after the dash depends on
    // what the failed connection reports.
    EXPECT_TRUE(saved.problem.startsWith(QStringLiteral("Das FRITZ!Box-Passwort konnte nicht im Schlüsselbund gespeichert werden – ")))
        << saved.problem.toStdString();
    EXPECT_FALSE(mentions(saved.problem.toStdString(), umlautPassword));
    // The collected output has to name the failed reading as well as the failed writing, since
    // load itself returns just an empty string.
    EXPECT_NE(output.find("nicht lesbar"), std::string::npos) << output;
    EXPECT_FALSE(mentions(output, umlautPassword)) << "the password was printed";
}

} // namespace
} // namespace rz
