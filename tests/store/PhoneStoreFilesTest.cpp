// The store on real files in temporary XDG folders: what is written when, what happens to
// files that do not read, and what a folder that cannot be written does.
#include "RecordBuilders.h"
#include "StoreFixture.h"

#include "store/showcase/Showcase.h"
#include "support/qt/EnforcedFilePermissions.h"
#include "support/qt/FilesAndOutput.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

#include <sys/stat.h>

namespace rz {
namespace {

using test::missedCall;
using test::printedDuring;
using test::StoreTest;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// With neither data folder nor preference file present, the three contacts live in memory only.
// Starting and reading must not write, so both paths are still missing after the getters have run;
// the first change is what creates files.
TEST_F(StoreTest, FirstStartShowsTheSampleContactsAndCreatesNothing)
{
    // A missing file is a normal first start and not damage, so nothing may be printed, unlike for
    // a file that exists but does not read.
    CaptureStdout();
    auto store = makeStore();
    EXPECT_EQ(GetCapturedStdout(), "");

    ASSERT_EQ(store->contacts().size(), 3);
    EXPECT_TRUE(store->contacts()[0].favorite);
    EXPECT_TRUE(store->contacts()[1].favorite);
    EXPECT_FALSE(store->contacts()[2].favorite);
    EXPECT_TRUE(store->calls().isEmpty());
    // With no stored value the seen time begins at the current clock, not at zero.
    EXPECT_EQ(store->historySeenAt(), clock);
    EXPECT_FALSE(QFileInfo::exists(xdg.dataFolder()));
    EXPECT_FALSE(QFileInfo::exists(preferences().filePath()));
    // The recorder keeps one entry for each count it is given, so the single 0 shows that the
    // start sets the badge once, even with nothing to count.
    EXPECT_EQ(badge->counts, std::vector<int>{0});
}

TEST_F(StoreTest, EveryChangeIsWrittenAndASecondStartReadsItBack)
{
    auto store = makeStore();
    // Only the outer blanks go: " 030 / 123 45 " is stored as "030 / 123 45", with the inner
    // spaces and the slash as typed.
    store->addBlocked(QStringLiteral(" 030 / 123 45 "), QStringLiteral("Werbung"));
    QJsonArray blocked = QJsonDocument::fromJson(readData(QStringLiteral("blocked.json"))).array();
    ASSERT_EQ(blocked.size(), 1);
    EXPECT_EQ(blocked[0].toObject().value("number").toString(), "030 / 123 45");
    // The time is stored as a plain number counted from the TimePoint reference, while
    // historySeenAt in the preferences counts from 1970. Mixing the two would shift stored dates.
    EXPECT_EQ(blocked[0].toObject().value("added").toDouble(), clock.sinceReference());

    QFileInfo folder(xdg.dataFolder());
    // The mask keeps just the read and write bits of group and others, and none of them may be
    // set, since the folder holds phone numbers and contacts. Owner rights and execute bits do not
    // influence the result.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    store->insertCall(missedCall(QStringLiteral("030 1"), clock));
    EXPECT_EQ(QJsonDocument::fromJson(readData(QStringLiteral("calls.json"))).array().size(), 1);

    CallFilterSettings filter;
    filter.blockAnonymous = true;
    store->setCallFilter(filter);
    store->setShowDockBadge(false);
    Preferences stored = reloadedPreferences();
    // The filter is stored as an object under one key, so the whole struct must survive the way
    // through toJson and back; the dock switch is a plain boolean.
    EXPECT_EQ(stored.objectValue(QStringLiteral("callFilter")), filter.toJson());
    EXPECT_EQ(stored.boolValue(QStringLiteral("showDockBadge")), false);

    // A second start reads back what the first wrote.
    auto again = makeStore();
    // The first store is still alive, so its lists in memory serve as the expected values. Whole
    // lists are compared, not just their sizes.
    EXPECT_EQ(again->blockedNumbers(), store->blockedNumbers());
    EXPECT_EQ(again->calls(), store->calls());
    EXPECT_EQ(again->callFilter(), filter);
    EXPECT_FALSE(again->showDockBadge());
}

// Six files are damaged in different ways. For each one the start must leave a byte-exact copy and
// print one line, then go on as if the file were not there.
TEST_F(StoreTest, AnUnreadableFileIsCopiedAsideAndTheListStartsEmpty)
{
    struct Row {
        QString file;
        QByteArray content;
    };
    // This entry is complete, so in the contacts row only the second entry, {"id":"x"}, is at
    // fault. That shows one bad entry rejects the whole list.
    const QByteArray goodContact
        = R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","firstName":"Ida","lastName":"","phone":"1","email":"","notes":"","favorite":false})";
    // The cases are text that is no JSON, a good entry beside a bad one, a lone entry that does
    // not decode, an object where an array is expected, a file of zero bytes, and an array holding
    // a number. The empty file counts as damaged, while a missing one does not.
    const Row rows[] = {
        {QStringLiteral("calls.json"), "this is not JSON"},
        {QStringLiteral("contacts.json"), "[" + goodContact + R"(,{"id":"x"}])"},
        {QStringLiteral("blocked.json"), R"([{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"030 1","added":5}])"},
        {QStringLiteral("greetings.json"), R"({"not":"an array"})"},
        {QStringLiteral("messages.json"), ""},
        {QStringLiteral("fritzbox-telefonbuch.json"), "[1]"},
    };
    for (const Row& row : rows)
        writeData(row.file, row.content);

    std::unique_ptr<PhoneStore> store;
    // The files are read while the store is being made, so the capture has to surround the
    // construction itself.
    QString printed = QString::fromStdString(printedDuring([&] { store = makeStore(); }));

    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.toStdString());
        // The copy sits beside its original, and its name ends in the whole seconds of the test
        // clock. The clock stands still here, so the name can be worked out in advance.
        QString copy = dataPath(row.file) + QStringLiteral(".sicherung-") + QString::number(clockSeconds());
        QFile backup(copy);
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(backup.readAll(), row.content);
        // The line gives the damaged file by its bare name and the copy by its full path. Passing
        // both to one arg() call fills them in a single pass, so a percent sign in the path is not
        // taken for a placeholder.
        EXPECT_TRUE(printed.contains(QStringLiteral("Datei %1 nicht lesbar – Sicherung angelegt: %2\n").arg(row.file, copy)));
        EXPECT_EQ(readData(row.file), row.content);  // left in place until the next write
    }
    // Contacts fall back to the three samples, as on a first start, and the other lists to empty.
    // Ida's readable entry is not rescued from the rejected file; it survives only in the file and
    // its copy.
    EXPECT_EQ(store->contacts().size(), 3);  // the sample contacts, not Ida
    EXPECT_NE(store->contacts()[0].firstName, "Ida");
    EXPECT_TRUE(store->calls().isEmpty());
    EXPECT_TRUE(store->blockedNumbers().isEmpty());
    EXPECT_TRUE(store->greetings().isEmpty());
    EXPECT_TRUE(store->voiceMessages().isEmpty());
    EXPECT_TRUE(store->boxContacts().isEmpty());

    // Once the copy exists the next change may replace the damaged file, so calls.json then holds
    // exactly the one new call.
    store->insertCall(missedCall(QStringLiteral("030 1"), clock));
    EXPECT_EQ(QJsonDocument::fromJson(readData(QStringLiteral("calls.json"))).array().size(), 1);
}

// As long as no copy of a damaged file could be made, that file is the only place its content
// exists, so writes to it must fail and leave its bytes alone.
TEST_F(StoreTest, AFailedBackupNeverLetsAWriteDestroyTheOnlyCopy)
{
    // This is valid JSON, but the record has only an id and a number and does not decode as a
    // call. The file is therefore damaged although a parser accepts it.
    const QByteArray damaged = R"([{"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","number":"030 1"}])";
    writeData(QStringLiteral("calls.json"), damaged);
    // Something already sits where the copy would go, so the copy fails.
    QString blockedCopy = dataPath(QStringLiteral("calls.json.sicherung-")) + QString::number(clockSeconds());
    // A directory under the exact name of the copy blocks it, because no file can be created
    // there. The name holds the current clock second, so the clock must not move before the store
    // has started.
    ASSERT_TRUE(QDir().mkpath(blockedCopy));

    // Declared outside the lambda because the store is checked and changed again after the capture
    // ends.
    std::unique_ptr<PhoneStore> store;
    QString printed = QString::fromStdString(printedDuring([&] {
        store = makeStore();
        store->insertCall(missedCall(QStringLiteral("030 2"), clock));
        // Writing happens on another thread, so the flush must come before the capture ends, or
        // the failure line could be printed too late to be seen.
        store->flush();
    }));

    // The two lines come from two moments: the first from reading at the start, the second from
    // the write that is refused because the copy is still owed.
    EXPECT_TRUE(printed.contains(QStringLiteral("Datei calls.json nicht lesbar – Sicherung fehlgeschlagen")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Speichern fehlgeschlagen (calls.json): ")));
    EXPECT_EQ(readData(QStringLiteral("calls.json")), damaged);
    ASSERT_EQ(store->calls().size(), 1);  // the change is kept in memory

    // A second later the copy can be made, and then the file is replaced.
    clock = clock + 1;
    // The clock is one second on, so the copy gets a new name that the directory does not occupy.
    // The next write tries the copy again before it replaces the file, and no restart is needed.
    printed = QString::fromStdString(printedDuring([&] {
        store->insertCall(missedCall(QStringLiteral("030 3"), clock));
        store->flush();
    }));
    QString copy = dataPath(QStringLiteral("calls.json.sicherung-")) + QString::number(clockSeconds());
    EXPECT_TRUE(printed.contains(QStringLiteral("Sicherung angelegt: ") + copy));
    QFile backup(copy);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), damaged);
    // The two entries are "030 2", kept in memory since the refused write, and "030 3". The
    // damaged record is not merged in; it remains in the copy only.
    EXPECT_EQ(QJsonDocument::fromJson(readData(QStringLiteral("calls.json"))).array().size(), 2);
}

TEST_F(StoreTest, AFolderThatCannotBeWrittenGivesTheFailureLineAndKeepsTheChange)
{
    // Before the store: its writer thread takes the rights of the thread that makes it.
    test::EnforcedFilePermissions enforced;
    auto store = makeStore();
    store->upsert(Contact{});  // creates the folder
    // The writer has to finish contacts.json before the rights are taken away. Otherwise the
    // folder might not exist yet for chmod, or the contact's own write could fail and add a line
    // ahead of the expected ones.
    store->flush();
    // Mode 0500 lets the owner list and enter the folder but not create or replace files in it, so
    // reading goes on working while saves fail.
    ASSERT_EQ(::chmod(xdg.dataFolder().toLocal8Bit().constData(), 0500), 0);
    {
        QString printed = QString::fromStdString(printedDuring([&] {
            store->insertCall(missedCall(QStringLiteral("030 1"), clock));
            store->addBlocked(QStringLiteral("0301234"), QString());
            store->flush();
        }));
        // Nothing may be printed ahead of the calls line, and the leading line break in the second
        // check shows that the blocked line starts on its own. Each file reports its own failure,
        // in the order of the changes.
        EXPECT_TRUE(printed.startsWith(QStringLiteral("Speichern fehlgeschlagen (calls.json): "))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("\nSpeichern fehlgeschlagen (blocked.json): ")));
    }
    ::chmod(xdg.dataFolder().toLocal8Bit().constData(), 0700);
    // Failed saves do not undo the change. The number was blocked as "0301234" and is asked for as
    // "030 1234", so the match also has to ignore the spacing.
    EXPECT_EQ(store->calls().size(), 1);
    EXPECT_TRUE(store->isBlocked(QStringLiteral("030 1234")));
    // A failed save leaves no file under the final name, not even an empty one that the next start
    // would take for damage.
    EXPECT_FALSE(dataExists(QStringLiteral("calls.json")));
    // The next change writes the whole list, earlier change included.
    store->insertCall(missedCall(QStringLiteral("030 2"), clock));
    // The two calls are "030 1", whose save failed, and "030 2". A list is written as a whole, so
    // one later success makes up for earlier failures.
    EXPECT_EQ(QJsonDocument::fromJson(readData(QStringLiteral("calls.json"))).array().size(), 2);
}

TEST_F(StoreTest, APlainFileInPlaceOfTheDataFolderGivesTheFailureLine)
{
    // Opening for writing creates an empty file at the folder's path, so the store can neither
    // create the folder nor place a file inside it.
    QFile blocker(xdg.dataFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto store = makeStore();
    QString printed = QString::fromStdString(printedDuring([&] {
        store->upsert(Contact{});
        store->flush();
    }));
    EXPECT_TRUE(printed.startsWith(QStringLiteral("Speichern fehlgeschlagen (contacts.json): ")));
    // The three sample contacts and the new empty one remain in memory, although none of them
    // reached the disk.
    EXPECT_EQ(store->contacts().size(), 4);
}

// Each setting is read on its own: one that does not fit falls back to its default without a
// message, and the others keep their stored values.
TEST_F(StoreTest, PreferencesThatDoNotDecodeFallBackSilently)
{
    // Most values have the wrong type or do not decode, such as a string for a switch or an
    // unknown action. Two are different: historySeenAt has the right type but 0 counts as not set,
    // and transcribeMessages is a proper false that must be respected.
    Preferences& prefs = preferences();
    prefs.setString(QStringLiteral("showDockBadge"), QStringLiteral("no"));
    prefs.setObject(QStringLiteral("announcementSettings"), QJsonObject{{"busy", QJsonObject{{"enabled", true}}}});
    prefs.setDouble(QStringLiteral("historySeenAt"), 0);
    prefs.setString(QStringLiteral("quickActions"), QStringLiteral("{}"));
    prefs.setObject(QStringLiteral("vacation"), QJsonObject{{"useDates", 1}});
    prefs.setObject(QStringLiteral("callFilter"), QJsonObject{{"action", "shout"}});
    prefs.setObject(QStringLiteral("businessHours"), QJsonObject{{"enabled", "yes"}});
    prefs.setBool(QStringLiteral("transcribeMessages"), false);
    prefs.setInteger(QStringLiteral("separateCallWindow"), 0);

    CaptureStdout();
    auto store = makeStore();
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_TRUE(store->showDockBadge());
    // The stored object names only part of the busy rule. It is not filled up field by field; the
    // complete default comes back instead.
    EXPECT_EQ(store->announcementSettings(), AnnouncementSettings());
    // The default is pinned as a number because the comparison above has defaults on both sides
    // and would not notice if the value itself changed.
    EXPECT_EQ(store->announcementSettings().holdPauseSeconds, 7);
    EXPECT_EQ(store->historySeenAt(), clock);
    EXPECT_FALSE(store->quickActions().enabled);
    EXPECT_EQ(store->quickActions().sections.size(), 2);
    // The vacation default depends on the current time, so the expected value is built from the
    // same clock the store uses.
    EXPECT_EQ(store->vacation(), VacationSettings::makeDefault(clock));
    EXPECT_EQ(store->callFilter(), CallFilterSettings());
    EXPECT_EQ(store->businessHours(), BusinessHours());
    // The one well-formed switch keeps its stored value, which shows that the bad entries around
    // it do not reset everything.
    EXPECT_FALSE(store->transcribeMessages());
    // The integer 0 is not read as false: the switch needs a real boolean, so its default, true,
    // stays.
    EXPECT_TRUE(store->separateCallWindow());
    // Nothing was stored for this switch or the next one, so these are the defaults for absent
    // keys.
    EXPECT_TRUE(store->autoCallbackForMissed());
    EXPECT_FALSE(store->showAppleContacts());
}

TEST_F(StoreTest, HistorySeenAtIsKeptAsSecondsSince1970)
{
    auto store = makeStore();
    store->setHistorySeenAt(TimePoint::fromUnix(1700000000.5));
    // The half second shows that fractions are kept. 1700000000.5 has an exact binary form, so
    // comparing doubles for equality is sound here.
    EXPECT_EQ(reloadedPreferences().doubleValue(QStringLiteral("historySeenAt")), 1700000000.5);
    EXPECT_EQ(makeStore()->historySeenAt(), TimePoint::fromUnix(1700000000.5));
}

// The badge is the sum of missed calls later than the seen time, new messages in the store and new
// messages reported for the box. The numbers below follow that sum through each change.
TEST_F(StoreTest, TheBadgeCountsUnseenMissedCallsAndNewMessages)
{
    auto store = makeStore();
    store->setHistorySeenAt(clock);
    store->insertCall(missedCall(QStringLiteral("030 1"), clock + 1));
    store->insertCall(missedCall(QStringLiteral("030 2"), clock + 2));
    // Only calls strictly later than the seen time count, so clock + 1 and clock + 2 give 2 and
    // this one adds nothing.
    store->insertCall(missedCall(QStringLiteral("030 3"), clock));  // at the same instant: seen
    VoiceMessage message;
    store->setVoiceMessages({message});
    EXPECT_EQ(store->unseenMissedCount(), 2);
    // Two unseen calls and one message give 3; a VoiceMessage with its default values counts as
    // new.
    EXPECT_EQ(badge->counts.back(), 3);
    EXPECT_EQ(store->badgeCount(), 3);

    // The number of entries is compared and not the last value, because setting 3 again would
    // leave back() the same.
    size_t calls = badge->counts.size();
    store->setBoxNewMessageCount(0);  // unchanged: the badge is not touched
    EXPECT_EQ(badge->counts.size(), calls);
    store->setBoxNewMessageCount(2);
    // Two calls, one stored message and two box messages make 5.
    EXPECT_EQ(badge->counts.back(), 5);

    store->setShowDockBadge(false);
    EXPECT_EQ(badge->counts.back(), 0);
    store->setShowDockBadge(true);
    // Moving the clock past both calls lets the seen time cover them. They drop out of the sum,
    // and 0 + 1 + 2 leaves 3; the messages stay new.
    clock = clock + 10;
    store->history()->markHistorySeen();
    EXPECT_EQ(badge->counts.back(), 3);
}

// Real data is written first and remembered byte for byte. Then the showcase store runs, and the
// real files must come out unchanged.
TEST_F(StoreTest, ThePresentationModeSeedsItsOwnFolderAndLeavesTheRealDataAlone)
{
    auto normal = makeStore();
    normal->addBlocked(QStringLiteral("0301234"), QStringLiteral("echt"));
    normal->setShowDockBadge(false);
    QByteArray realBlocked = readData(QStringLiteral("blocked.json"));
    // The preferences must be on disk before their bytes are remembered, or a later write of the
    // same change would look like interference.
    preferences().flush();
    QFile realPrefs(preferences().filePath());
    ASSERT_TRUE(realPrefs.open(QIODevice::ReadOnly));
    QByteArray realPrefsBytes = realPrefs.readAll();
    normal.reset();

    auto showcase = makeStore(true);
    EXPECT_EQ(showcase->contacts().size(), 10);
    EXPECT_EQ(showcase->calls().size(), 14);
    EXPECT_EQ(showcase->voiceMessages().size(), 3);
    EXPECT_EQ(showcase->greetings().size(), 3);
    // The number blocked in the real data must not show up here, which proves the lists come from
    // a separate folder.
    EXPECT_TRUE(showcase->blockedNumbers().isEmpty());
    EXPECT_EQ(showcase->announcementSettings().noAnswerSeconds, 25);
    EXPECT_TRUE(showcase->announcementSettings().noAnswer.enabled);
    EXPECT_TRUE(showcase->announcementSettings().busy.enabled);
    EXPECT_TRUE(showcase->announcementSettings().holdMusicEnabled);
    // The rules refer to greetings by id, so the links are checked against the seeded list: the
    // first greeting serves busy, the second closed hours.
    EXPECT_EQ(showcase->announcementSettings().busy.greetingID, showcase->greetings()[0].id);
    EXPECT_EQ(showcase->businessHours().closedRule.greetingID, showcase->greetings()[1].id);
    EXPECT_TRUE(showcase->businessHours().enabled);
    // 21600 seconds are six hours, so calls from that span count as unseen in the sample data.
    EXPECT_EQ(showcase->historySeenAt(), clock - 21600);
    // The real preferences hold false for this switch, so true shows that the showcase reads its
    // own.
    EXPECT_TRUE(showcase->showDockBadge());
    ASSERT_EQ(showcase->quickActions().sections.size(), 2);
    EXPECT_EQ(showcase->quickActions().sections[0].actions.size(), 4);
    EXPECT_EQ(showcase->quickActions().sections[1].actions.size(), 2);
    // Each sample action must find what it refers to among the seeded greetings; missing() returns
    // an empty optional in that case. The alias names the action when one fails.
    for (const QuickActionSection& section : showcase->quickActions().sections) {
        for (const QuickAction& action : section.actions)
            EXPECT_FALSE(action.missing(showcase->greetings()).has_value()) << action.alias.toStdString();
    }

    QString showcaseFolder = PhoneStore::directory(true);
    EXPECT_TRUE(showcaseFolder.endsWith(QStringLiteral("/ReziziRiza-Vorfuehrung")));
    // readData() starts from the real data folder, so the path climbs out of it to reach the
    // neighbouring showcase folder.
    EXPECT_EQ(QJsonDocument::fromJson(readData(QStringLiteral("../ReziziRiza-Vorfuehrung/calls.json"))).array().size(), 14);
    EXPECT_EQ(reloadedPreferences(true).objectValue(QStringLiteral("announcementSettings"))->value("noAnswerSeconds").toInt(), 25);

    EXPECT_EQ(readData(QStringLiteral("blocked.json")), realBlocked);
    // The normal store never changed its calls, so this file could only come from the showcase
    // writing into the wrong folder.
    EXPECT_FALSE(dataExists(QStringLiteral("calls.json")));
    preferences().flush();
    ASSERT_TRUE(realPrefs.seek(0));
    EXPECT_EQ(realPrefs.readAll(), realPrefsBytes);
}

TEST(Showcase, TheSwitchIsOneWholeArgument)
{
    // The switch must be a complete argument, with exactly one dash and this capitalisation. A
    // second dash, a trailing letter, a missing dash or lower case all leave it off.
    const std::pair<QStringList, bool> rows[] = {
        {{"reziziriza"}, false},
        {{"reziziriza", "-TamberShowcase"}, true},
        {{"reziziriza", "--TamberShowcase"}, false},
        {{"reziziriza", "-TamberShowcaseX"}, false},
        {{"reziziriza", "TamberShowcase"}, false},
        {{"reziziriza", "-tambershowcase"}, false},
    };
    for (const auto& [arguments, on] : rows)
        EXPECT_EQ(Showcase::isOnFor(arguments), on) << arguments.join(' ').toStdString();
}

TEST(Showcase, SampleDataIsLinkedByNumberAndRelativeToNow)
{
    QList<Contact> contacts = Showcase::contacts();
    // A fixed time makes the offsets exact: the first call must start at now - 720, twelve minutes
    // earlier.
    TimePoint now(800000000);
    QList<CallRecord> calls = Showcase::calls(now);
    QList<VoiceMessage> messages = Showcase::voiceMessages(now);
    ASSERT_EQ(contacts.size(), 10);
    ASSERT_EQ(calls.size(), 14);
    ASSERT_EQ(messages.size(), 3);
    // The order of the contacts is part of the data: their numbers end in 401 for the first up to
    // 410 for the tenth.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(contacts[i].phone.endsWith(QString::number(401 + i)));
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const CallRecord& r) { return r.direction == CallDirection::missed; }),
              4);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const CallRecord& r) { return r.needsCallback(); }), 2);
    EXPECT_EQ(calls[0].startedAt, now - 720);
    // Messages belong to calls by position, 0 to 0, 1 to 5 and 2 to 11. Reordering the sample
    // calls would break these pairs.
    EXPECT_EQ(messages[0].number, calls[0].number);
    EXPECT_EQ(messages[1].date, calls[5].startedAt);
    EXPECT_EQ(messages[2].number, calls[11].number);
    // Numbers are compared in normalised form, so spelling does not matter. Only the extra mobile
    // number may lack a contact, and a call carries a name exactly when its number is known.
    for (const CallRecord& r : calls) {
        bool known = std::any_of(contacts.begin(), contacts.end(), [&](const Contact& c) {
            return PhoneStore::normalized(c.phone) == PhoneStore::normalized(r.number);
        });
        EXPECT_EQ(known, r.number != Showcase::extraMobileNumber());
        EXPECT_EQ(r.contactName.has_value(), known);
    }
    // Ids are made anew on each call, so two sample lists cannot be matched by id.
    EXPECT_NE(Showcase::calls(now)[0].id, calls[0].id);
}

} // namespace
} // namespace rz

namespace rz {
namespace {

using test::StoreTest;

TEST_F(StoreTest, TemporaryFilesOfInterruptedWritesAreRemovedAtStart)
{
    QDir().mkpath(dataPath(QStringLiteral("Nachrichten")));
    QDir().mkpath(dataPath(QStringLiteral("Ansagen")));
    // A leftover is recognised by a name the store itself uses followed by a dot and six letters
    // or digits; in the subfolders it is a hidden message name or qt_temp with such an ending.
    const QStringList stale = {
        QStringLiteral("calls.json.aB3xYz"),
        QStringLiteral("fritzbox-telefonbuch.json.000000"),
        QStringLiteral("Nachrichten/.nachricht-0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.wav.Qw9Er7"),
        QStringLiteral("Ansagen/qt_temp.Ab12Cd"),
    };
    // Backups, the user's own files and names that only look alike stay.
    const QStringList kept = {
        QStringLiteral("calls.json"),
        QStringLiteral("calls.json.sicherung-1710406800"),
        QStringLiteral("calls.json.ab12"),
        QStringLiteral("notizen.json.aB3xYz"),
        QStringLiteral("Nachrichten/nachricht-0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D.wav"),
        QStringLiteral("Ansagen/.nachricht-x.wav.Ab12Cd"),
    };
    // All files get the same content, so only the name can decide what is removed. Among those
    // kept, "ab12" is too short, "notizen.json" is no list of the store, and the hidden message
    // name lies in the greetings folder.
    for (const QString& name : stale + kept)
        writeData(name, "[]");

    auto store = makeStore();
    for (const QString& name : stale)
        EXPECT_FALSE(QFileInfo::exists(dataPath(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(dataPath(name))) << name.toStdString();
}

TEST_F(StoreTest, ADamagedFileIsPublishedOnceWithTheNameOfItsCopy)
{
    // One list is cut off in the middle and the other is an object instead of an array, so both a
    // syntax error and a wrong shape must be published.
    writeData(QStringLiteral("calls.json"), "[{\"id\":");
    writeData(QStringLiteral("blocked.json"), "{}");
    test::writeFile(preferences().filePath(), "not a preference file");
    // The store receives a plain pointer to the preferences, so they are declared first and
    // destroyed last.
    std::unique_ptr<Preferences> damagedPreferences;
    std::unique_ptr<PhoneStore> store;
    test::printedDuring([&] {
        // The object is built after the damage is in place, because the fixture's own was already
        // used to find the path. It takes the test clock too, so its copy ends in the same seconds
        // as those of the lists.
        damagedPreferences = std::make_unique<Preferences>(preferences().filePath(), [this] { return clockSeconds(); });
        PhoneStore::Environment environment;
        environment.directory = PhoneStore::directory(false);
        environment.preferences = damagedPreferences.get();
        environment.now = [this] { return clock; };
        store = std::make_unique<PhoneStore>(std::move(environment));
    });
    QString seconds = QString::number(clockSeconds());
    // One line per damaged file, the preferences first and then the lists. Lists with no file on
    // disk add no line.
    QStringList expected = {
        QStringLiteral("Die Datei „de.local.ReziziRiza.json“ war beschädigt und wurde beiseitegelegt als „%1.sicherung-%2“.")
            .arg(preferences().filePath(), seconds),
        QStringLiteral("Die Datei „calls.json“ war beschädigt und wurde beiseitegelegt als „%1.sicherung-%2“.")
            .arg(dataPath(QStringLiteral("calls.json")), seconds),
        QStringLiteral("Die Datei „blocked.json“ war beschädigt und wurde beiseitegelegt als „%1.sicherung-%2“.")
            .arg(dataPath(QStringLiteral("blocked.json")), seconds),
    };
    QStringList shown = store->error().split(u'\n');
    ASSERT_EQ(shown.size(), 3) << store->error().toStdString();
    EXPECT_EQ(shown, expected);

    QSignalSpy changed(store.get(), &PhoneStore::errorChanged);
    store->clearError();
    // The second call finds the text already empty and must not signal again, hence the count of
    // 1.
    store->clearError();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(store->error().isEmpty());
}

TEST_F(StoreTest, NothingAskedForIsLostWhenTheStoreGoesAway)
{
    auto store = makeStore();
    // No flush follows the 200 inserts, so writes may still be waiting when the store is
    // destroyed. The destructor has to finish them, together with the switch set last.
    for (int i = 0; i < 200; ++i)
        store->insertCall(test::missedCall(QStringLiteral("030 %1").arg(i), clock));
    store->setShowDockBadge(false);
    store.reset();
    EXPECT_EQ(QJsonDocument::fromJson(readData(QStringLiteral("calls.json"))).array().size(), 200);
    auto again = makeStore();
    EXPECT_EQ(again->calls().size(), 200);
    // New calls go to the front, so the last one inserted, number 199, is the first row after
    // reading back.
    EXPECT_EQ(again->calls().first().number, QStringLiteral("030 199"));
}


// A caller may hand a delete the row of the list itself (store->contacts().at(i)). Taking
// it out moves the rows behind it into its place, so the delete must not look at the row
// again: once it did, it went on to remove every row behind it. Deleted twice at one place,
// then at the front, after the list stopped being shared with the writer or another list.
TEST_F(StoreTest, DeletingARowOfTheListItselfRemovesThatRowOnly)
{
    // Each entry tells how to fill one list with four rows, read its ids and delete by position,
    // so the same loop can test four unrelated types.
    struct Domain {
        const char* name;
        std::function<void(PhoneStore&)> fillWithFour;
        std::function<QList<QUuid>(const PhoneStore&)> ids;
        std::function<void(PhoneStore&, qsizetype)> deleteAt;
    };
    auto idsOf = [](const auto& rows) {
        QList<QUuid> ids;
        for (const auto& row : rows)
            ids.append(row.id);
        return ids;
    };
    const Domain domains[] = {
        {"contacts",
         [](PhoneStore& s) {
             // Setting the whole list replaces the sample contacts, so exactly four rows remain.
             QList<Contact> rows;
             for (int i = 0; i < 4; ++i)
                 rows.append(test::person(QStringLiteral("Person %1").arg(i), {}, QStringLiteral("030 100%1").arg(i)));
             s.setContacts(rows);
         },
         [&](const PhoneStore& s) { return idsOf(s.contacts()); },
         [](PhoneStore& s, qsizetype at) { s.deleteContact(s.contacts().at(at)); }},
        {"blocked numbers",
         [](PhoneStore& s) {
             for (int i = 0; i < 4; ++i)
                 s.addBlocked(QStringLiteral("040 200%1").arg(i), QString());
         },
         [&](const PhoneStore& s) { return idsOf(s.blockedNumbers()); },
         [](PhoneStore& s, qsizetype at) { s.removeBlocked(s.blockedNumbers().at(at)); }},
        {"voice messages",
         [](PhoneStore& s) {
             QList<VoiceMessage> rows;
             for (int i = 0; i < 4; ++i) {
                 VoiceMessage m;
                 m.number = QStringLiteral("040 300%1").arg(i);
                 m.fileName = QStringLiteral("nachricht-%1.wav").arg(i);
                 rows.append(m);
             }
             s.setVoiceMessages(rows);
         },
         [&](const PhoneStore& s) { return idsOf(s.voiceMessages()); },
         [](PhoneStore& s, qsizetype at) { s.deleteVoiceMessage(s.voiceMessages().at(at)); }},
        {"greetings",
         [](PhoneStore& s) {
             QList<Greeting> rows;
             for (int i = 0; i < 4; ++i) {
                 Greeting g;
                 g.name = QStringLiteral("Ansage %1").arg(i);
                 g.fileName = QStringLiteral("ansage-%1.caf").arg(i);
                 rows.append(g);
             }
             s.setGreetings(rows);
         },
         [&](const PhoneStore& s) { return idsOf(s.greetings()); },
         [](PhoneStore& s, qsizetype at) { s.deleteGreeting(s.greetings().at(at)); }},
    };
    for (const Domain& domain : domains) {
        SCOPED_TRACE(domain.name);
        auto store = makeStore();
        domain.fillWithFour(*store);
        QList<QUuid> expected = domain.ids(*store);
        // With ids a, b, c, d the steps leave a, c, d, then a, d, then d. Position 1 has rows
        // behind it, which would vanish too if the reference were read again after the removal.
        for (qsizetype at : {1, 1, 0}) {
            // While the writer still shares the list, a change detaches it, and the passed row
            // stays intact in the old copy. Flushing first ends that sharing, so the delete works
            // in place, where the reference really does move on to the next row.
            store->flush();
            expected.removeAt(at);
            domain.deleteAt(*store, at);
            EXPECT_EQ(domain.ids(*store), expected);
        }
        // A fresh store reads the files, so the right rows must be gone on disk as well as in
        // memory.
        EXPECT_EQ(domain.ids(*makeStore()), expected);
    }
}

} // namespace
} // namespace rz
