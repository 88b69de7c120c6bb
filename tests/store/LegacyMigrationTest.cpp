// Taking over the former name's preferences and data folder, on temporary XDG folders.
#include "platform/desktop/Preferences.h"
#include "store/files/LegacyMigration.h"
#include "store/PhoneStore.h"
#include "support/qt/EnforcedFilePermissions.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/XdgSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace rz {
namespace legacy_migration_test {

using test::printedDuring;
using test::readFile;
using test::writeFile;

// Builds the former and the current layout inside one temporary sandbox. Each test lays out files
// through places, lets LegacyMigration::run work on them, and then compares what is on disk and in
// the preferences with what should be there.
class LegacyMigrationTest : public ::testing::Test {
protected:
    // preferences() is called here while members are still being built. That works only because
    // xdg and preferences_ are declared before places: by then the sandbox stands and the pointer
    // is empty, so the object is made at this point.
    LegacyMigrationTest() : places(LegacyMigration::places(preferences())) {}

    // Made on first use and then kept, so the assertions read the same object that was handed to
    // LegacyMigration::places.
    Preferences& preferences()
    {
        if (!preferences_)
            preferences_ = std::make_unique<Preferences>(Preferences::domainPath(Preferences::standardDomain()));
        return *preferences_;
    }

    // An absent file reads as "<missing>": never equal to empty content, and named so in a failure.
    static QByteArray read(const QString& path) { return readFile(path, "<missing>"); }

    void writeFormerDomain(const QJsonObject& values) { writeFile(places.formerPreferencesFile, QJsonDocument(values).toJson()); }

    // The former folder: contacts, a voice message in a subfolder and a hidden file.
    void makeFormerFolder()
    {
        writeFile(places.formerFolder + "/contacts.json",
                  R"([{"id":"7D3C2D4E-2F64-4A4B-9B8A-0C1D2E3F4A5B","firstName":"Alte","lastName":"Daten","phone":"030 111222",)"
                  R"("email":"","notes":"","favorite":true}])");
        writeFile(places.formerFolder + "/Nachrichten/nachricht-1.wav", QByteArray(64, 'w'));
        writeFile(places.formerFolder + "/.versteckt", "x");
    }

    std::string printedDuringRun() { return printedDuring([&] { LegacyMigration::run(places); }); }

    // Looks beside the current folder, not inside it. The names begin with a dot, so without
    // QDir::Hidden the list would be empty even with a copy left over, and the checks on it would
    // prove nothing.
    QStringList unfinishedCopies() const
    {
        return QDir(QFileInfo(places.currentFolder).absolutePath())
            .entryList({".ReziziRiza-uebernahme-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    test::XdgSandbox xdg;
    std::unique_ptr<Preferences> preferences_;
    LegacyMigration::Places places;
};

TEST_F(LegacyMigrationTest, TakesOverMissingKeysAndTheWholeFolderOnce)
{
    QJsonObject hours{{"enabled", true}, {"closedOnHolidays", false}};
    writeFormerDomain({{"showAppleContacts", true}, {"businessHours", hours}, {"forwardEmail", "alt@example.org"}});
    // forwardEmail now has a value on both sides; the expectations below want the current one to
    // stay, while the two keys missing here are taken over.
    preferences().setString("forwardEmail", "neu@example.org");
    makeFormerFolder();

    EXPECT_EQ(printedDuringRun(), "");

    // Written out first, because reread is a second object that cannot see what only the first one
    // holds in memory.
    preferences().flush();
    Preferences reread(Preferences::domainPath(Preferences::standardDomain()));
    EXPECT_EQ(reread.boolValue("showAppleContacts"), true);
    EXPECT_EQ(reread.objectValue("businessHours"), hours);
    EXPECT_EQ(reread.stringValue("forwardEmail"), "neu@example.org");
    EXPECT_EQ(reread.boolValue(LegacyMigration::markerKey()), true);

    EXPECT_EQ(read(places.currentFolder + "/Nachrichten/nachricht-1.wav"), QByteArray(64, 'w'));
    EXPECT_EQ(read(places.currentFolder + "/.versteckt"), "x");
    EXPECT_EQ(QFileInfo(places.currentFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_TRUE(unfinishedCopies().isEmpty());
    EXPECT_EQ(read(places.formerFolder + "/.versteckt"), "x") << "the former folder must stay";

    // The store finds the copied files.
    PhoneStore::Environment environment;
    environment.directory = places.currentFolder;
    environment.preferences = &preferences();
    PhoneStore store(std::move(environment));
    ASSERT_EQ(store.contacts().size(), 1);
    EXPECT_EQ(store.contacts()[0].lastName, "Daten");

    // A second start reads and copies nothing, even when there would be something new.
    QDir(places.currentFolder).removeRecursively();
    writeFormerDomain({{"transcribeMessages", false}});
    // The marker from the first run has to stop this one: the removed folder and the new key would
    // otherwise both be there to take over.
    LegacyMigration::run(places);
    EXPECT_FALSE(QFileInfo::exists(places.currentFolder));
    EXPECT_FALSE(preferences().contains("transcribeMessages"));
}

TEST_F(LegacyMigrationTest, AnExistingCurrentFolderWins)
{
    makeFormerFolder();
    // One unrelated file is enough to make the folder count as existing. Were the two folders
    // merged, contacts.json would turn up beside it.
    writeFile(places.currentFolder + "/calls.json", "[]");

    LegacyMigration::run(places);

    EXPECT_FALSE(QFileInfo::exists(places.currentFolder + "/contacts.json"));
    EXPECT_EQ(read(places.currentFolder + "/calls.json"), "[]");
    EXPECT_EQ(preferences().boolValue(LegacyMigration::markerKey()), true);
}

TEST_F(LegacyMigrationTest, WithoutFormerDataOnlyTheMarkerIsSetAndADamagedFormerDomainIsLeftAlone)
{
    writeFile(places.formerPreferencesFile, "kein JSON");

    EXPECT_EQ(printedDuringRun(), "");

    // Comparing the whole key list shows that the unreadable text added no key besides the marker.
    EXPECT_EQ(preferences().keys(), QStringList{LegacyMigration::markerKey()});
    EXPECT_EQ(read(places.formerPreferencesFile), "kein JSON");
    EXPECT_FALSE(QFileInfo::exists(places.currentFolder));
}

TEST_F(LegacyMigrationTest, AnInterruptedCopyLeavesNothingBehindAndIsTriedAgainAtTheNextStart)
{
    makeFormerFolder();
    QString unreadable = places.formerFolder + "/Nachrichten/nachricht-2.wav";
    writeFile(unreadable, QByteArray(32, 'u'));
    // An empty permission set takes away even the owner's right to read, so this one file makes
    // the copy fail.
    QFile::setPermissions(unreadable, QFileDevice::Permissions());

    std::string output;
    {
        test::EnforcedFilePermissions enforced;
        output = printedDuringRun();
    }

    EXPECT_NE(output.find("Übernahme der Daten aus"), std::string::npos) << output;
    EXPECT_FALSE(QFileInfo::exists(places.currentFolder)) << "a partial copy was left in place";
    EXPECT_TRUE(unfinishedCopies().isEmpty());
    // Without the marker the next run starts over; setting it after a failure would keep the
    // former data from being taken over later.
    EXPECT_FALSE(preferences().contains(LegacyMigration::markerKey()));

    QFile::setPermissions(unreadable, QFile::ReadOwner | QFile::WriteOwner);
    LegacyMigration::run(places);
    EXPECT_EQ(read(places.currentFolder + "/Nachrichten/nachricht-2.wav"), QByteArray(32, 'u'));
    EXPECT_EQ(read(places.currentFolder + "/contacts.json"), read(places.formerFolder + "/contacts.json"));
    EXPECT_EQ(preferences().boolValue(LegacyMigration::markerKey()), true);
}

TEST_F(LegacyMigrationTest, ACopyCutShortByACrashIsSweptAway)
{
    makeFormerFolder();
    QString leftover = QFileInfo(places.currentFolder).absolutePath() + "/.ReziziRiza-uebernahme-abc123";
    // The cut-off content differs from the real contacts.json, so the comparison below would fail
    // if the leftover were simply put in place.
    writeFile(leftover + "/contacts.json", "[");

    LegacyMigration::run(places);

    EXPECT_TRUE(unfinishedCopies().isEmpty());
    EXPECT_EQ(read(places.currentFolder + "/contacts.json"), read(places.formerFolder + "/contacts.json"));
}

} // namespace legacy_migration_test
} // namespace rz
