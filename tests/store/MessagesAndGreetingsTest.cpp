/*
 * Checks that voice messages and greetings stay consistent in three places: the store's memory,
 * the JSON lists and the audio files in the folders Nachrichten and Ansagen. The tests add,
 * rename, import and delete through PhoneStore or its mailbox and greeting library, then compare
 * the three. Restarts are played by building a new store over the same data folder, which shows
 * what was really stored and what lived only in memory. Background imports finish only when the
 * test runs the event loop, so those tests process events before they look at results.
 */
#include "StoreFixture.h"

#include "media/base/SIPError.h"
#include "media/sound/TelephoneAudio.h"
#include "store/files/DataFiles.h"
#include "store/files/JsonFields.h"
#include "store/greetings/GreetingImportCheck.h"
#include "support/qt/EnforcedFilePermissions.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <map>

#include <sys/stat.h>

namespace rz::test {
namespace {

using namespace std::chrono_literals;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using Samples = std::vector<std::int16_t>;

// A sawtooth that climbs by 10 per sample and starts again after 2000: index 0 gives -10000, index
// 1000 gives 0, index 1999 gives 9990. The values stay well inside 16 bits, and a shifted or
// shortened copy is told apart from the original. At telephone rate 8000 samples are one second.
Samples ramp(std::size_t count)
{
    Samples s(count);
    for (std::size_t i = 0; i < count; ++i)
        s[i] = std::int16_t(int(i % 2000) * 10 - 10000);
    return s;
}

// Goes through the encoded bytes of the name, so that names with umlauts such as „Begrüßung.WAV“
// reach the standard library as the same file Qt sees.
std::filesystem::path local(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Starts each test with a ready store and an empty folder for source files. Tests may replace the
// store to play a restart; sources stays as it is.
class MessagesAndGreetings : public StoreTest {
protected:
    void SetUp() override
    {
        // Creates the sources folder itself; writing the first source file would fail without it.
        sources.mkpath(QStringLiteral("."));
        store = makeStore();
    }

    // A telephone WAV file outside the data folder, as a user would pick it.
    QString sourceFile(const QString& name, std::size_t samples)
    {
        QString path = sources.filePath(name);
        TelephoneAudio::writeWAV(ramp(samples), local(path));
        return path;
    }

    // Flushes first, so that pending writes are on disk before the folder is listed. Hidden files
    // are included so that a partial import shows up, and sorting by name makes the result
    // comparable with the two helpers below.
    QStringList folderEntries(const QString& folder)
    {
        flushStores();
        return QDir(dataPath(folder)).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    // Takes the names from the list on disk rather than from the store. They are sorted because
    // the stored order is that of the records, not of the folder. A record without the field would
    // give an empty name and so break the comparison.
    QStringList storedFileNames(const QString& jsonFile)
    {
        QStringList names;
        for (const QJsonValue& v : QJsonDocument::fromJson(readData(jsonFile)).array())
            names.append(v.toObject().value(QStringLiteral("fileName")).toString());
        names.sort();
        return names;
    }

    // The counterpart for records in memory, sorted for the same reason.
    QStringList recordFileNames(const QList<Greeting>& greetings) const
    {
        QStringList names;
        for (const Greeting& g : greetings)
            names.append(g.fileName);
        names.sort();
        return names;
    }

    // Lies next to the data home and not in it, so the source files never appear in the folders
    // the tests list.
    QDir sources{xdg.dataHome() + QStringLiteral("/../quellen")};
    std::unique_ptr<PhoneStore> store;
};

TEST_F(MessagesAndGreetings, RecordedMessagesBecomeFileAndRecordTogether)
{
    Contact erika;
    erika.firstName = QStringLiteral("Erika");
    erika.lastName = QStringLiteral("Muster");
    erika.phone = QStringLiteral("030 555 01");
    store->setContacts({erika});

    // 96000 samples at 8000 per second are the 12.0 seconds expected below.
    Samples twelveSeconds = ramp(96000);
    // The number is written differently from the contact's "030 555 01", so the name is found only
    // if both forms are compared as the same number.
    auto first = store->addVoiceMessage(QStringLiteral("+49 30 55501"), QStringLiteral("Anderer Name"), twelveSeconds, false);
    auto second = store->addVoiceMessage(QStringLiteral("0170 1"), std::nullopt, ramp(12000), true);
    ASSERT_TRUE(first && second);

    EXPECT_EQ(first->name, QStringLiteral("Erika Muster"));  // the contact wins over the given name
    EXPECT_FALSE(second->name.has_value());
    EXPECT_EQ(first->duration, 12.0);
    EXPECT_EQ(first->date, clock);
    EXPECT_TRUE(first->isNew);
    EXPECT_TRUE(second->whileBusy);
    EXPECT_TRUE(first->fileName.startsWith(QStringLiteral("nachricht-")));
    EXPECT_TRUE(first->fileName.endsWith(QStringLiteral(".wav")));
    // 10 characters for "nachricht-", 36 for the UUID and 4 for ".wav" make 50.
    EXPECT_EQ(first->fileName.size(), 10 + 36 + 4);
    EXPECT_EQ(first->fileName.mid(10, 36), first->fileName.mid(10, 36).toUpper());
    // The UUID in the file name is one of its own; nobody may work out the file from the record's
    // id.
    EXPECT_NE(first->fileName.mid(10, 36), JsonFields::uuidText(first->id));
    EXPECT_NE(first->fileName, second->fileName);

    // Newest first, in memory, in messages.json and as files.
    ASSERT_EQ(store->voiceMessages().size(), 2);
    EXPECT_EQ(store->voiceMessages().at(0).id, second->id);
    EXPECT_EQ(store->newMessageCount(), 2);
    EXPECT_EQ(storedFileNames(QStringLiteral("messages.json")), folderEntries(QStringLiteral("Nachrichten")));
    // Reading the file back must give the very samples handed in: messages are stored as recorded,
    // while greetings are normalized for playing.
    EXPECT_EQ(TelephoneAudio::readWAV(local(store->url(*first)->toLocalFile())), twelveSeconds);
    // Qt keeps the permission groups in hexadecimal digits, so 0x0077 covers group and others.
    // Zero means that only the owner can get at the recordings.
    EXPECT_EQ(QFileInfo(dataPath(QStringLiteral("Nachrichten"))).permissions().toInt() & 0x0077, 0);
}

TEST_F(MessagesAndGreetings, AMessageThatCannotBeWrittenLeavesNoRecord)
{
    store->upsert(Contact{});  // creates the data folder
    store->flush();
    // 0500 lets the owner read and enter the folder but not create entries in it, so neither a new
    // subfolder nor messages.json can be made there.
    ASSERT_EQ(::chmod(xdg.dataFolder().toLocal8Bit().constData(), 0500), 0);
    std::optional<VoiceMessage> added;
    QString printed;
    {
        EnforcedFilePermissions enforced;
        printed = QString::fromStdString(
            test::printedDuring([&] { added = store->addVoiceMessage(QStringLiteral("030 1"), std::nullopt, ramp(16000), false); }));
    }
    ::chmod(xdg.dataFolder().toLocal8Bit().constData(), 0700);
    // The rights were given back just before, so a failing check does not leave a folder that
    // cannot be cleared away.
    EXPECT_FALSE(added);
    EXPECT_TRUE(printed.startsWith(QStringLiteral("Nachricht konnte nicht gespeichert werden: "))) << printed.toStdString();
    EXPECT_TRUE(store->voiceMessages().isEmpty());
    EXPECT_FALSE(dataExists(QStringLiteral("messages.json")));
}

TEST_F(MessagesAndGreetings, HearingDeletingAndTranscribingMessages)
{
    auto kept = store->addVoiceMessage(QStringLiteral("030 1"), std::nullopt, ramp(8000), false);
    auto gone = store->addVoiceMessage(QStringLiteral("030 2"), std::nullopt, ramp(8000), false);
    ASSERT_TRUE(kept && gone);

    // Uses the mailbox with the id as text, while the next call passes the record to the store;
    // both ways have to reach the same message.
    store->mailbox()->markHeard(JsonFields::uuidText(kept->id));
    EXPECT_EQ(store->newMessageCount(), 1);
    // Already heard: nothing is written.
    removeData(QStringLiteral("messages.json"));
    // kept is the copy returned on adding and still says new. That nothing is written therefore
    // depends on the store looking at its own record and not at the argument.
    store->markHeard(*kept);
    EXPECT_FALSE(dataExists(QStringLiteral("messages.json")));

    // A file already gone does not keep the record.
    QFile::remove(store->url(*gone)->toLocalFile());
    store->deleteVoiceMessage(*gone);
    ASSERT_EQ(store->voiceMessages().size(), 1);
    EXPECT_EQ(storedFileNames(QStringLiteral("messages.json")), folderEntries(QStringLiteral("Nachrichten")));
    // An unknown id still writes the list.
    removeData(QStringLiteral("messages.json"));
    store->mailbox()->deleteVoiceMessage(JsonFields::uuidText(QUuid::createUuid()));
    EXPECT_TRUE(dataExists(QStringLiteral("messages.json")));

    store->setTranscribing(kept->id, true);
    EXPECT_EQ(store->voiceMessages().at(0).transcribing, true);
    // A transcript of nothing but white space counts as none, yet it still ends the transcribing
    // state set just before.
    store->setTranscript(kept->id, QStringLiteral(" \n\t "));
    EXPECT_FALSE(store->voiceMessages().at(0).transcript.has_value());
    EXPECT_FALSE(store->voiceMessages().at(0).transcribing.has_value());
    store->setTranscribing(kept->id, true);
    store->setTranscribing(kept->id, false);
    EXPECT_FALSE(store->voiceMessages().at(0).transcribing.has_value());  // absent, not false
    store->setTranscript(kept->id, QStringLiteral("\n Bitte zurückrufen. \n"));
    EXPECT_EQ(store->voiceMessages().at(0).transcript, QStringLiteral("Bitte zurückrufen."));

    // A transcription whose answer was lost when the program ended leaves no flag behind.
    store->setTranscribing(kept->id, true);
    // Destroyed before the next one is made: a plain assignment would build the new store while
    // the old one still exists.
    store.reset();
    store = makeStore();
    ASSERT_EQ(store->voiceMessages().size(), 1);
    EXPECT_FALSE(store->voiceMessages().at(0).transcribing.has_value());
    EXPECT_EQ(store->voiceMessages().at(0).transcript, QStringLiteral("Bitte zurückrufen."));

    store->deleteAllVoiceMessages();
    EXPECT_TRUE(store->voiceMessages().isEmpty());
    EXPECT_TRUE(folderEntries(QStringLiteral("Nachrichten")).isEmpty());
    EXPECT_EQ(store->newMessageCount(), 0);
}

TEST_F(MessagesAndGreetings, GreetingFilesAndRecordsStayInStep)
{
    // The three sources differ on purpose: an upper-case ending that becomes ".wav", no ending,
    // which becomes ".audio", and a file that is to be moved.
    QString upper = sourceFile(QStringLiteral("Begrüßung.WAV"), 16000);
    QString bare = sourceFile(QStringLiteral("ohne-endung"), 8000);
    QString moved = sourceFile(QStringLiteral("verschieben.wav"), 8000);

    Greeting a = store->addGreeting(upper, QStringLiteral("  Büro \n"), Greeting::Source::imported, std::nullopt, false);
    Greeting b = store->addGreeting(bare, QString(), Greeting::Source::recorded, std::nullopt, false);
    // A blank name is replaced by „Ansage“ and a number that follows the greetings already there:
    // one before b gives 2, two before c give 3.
    Greeting c = store->addGreeting(moved, QStringLiteral(" \t"), Greeting::Source::speech, QStringLiteral("Hallo"), true);

    EXPECT_EQ(a.name, QStringLiteral("Büro"));
    EXPECT_EQ(b.name, QStringLiteral("Ansage 2"));
    EXPECT_EQ(c.name, QStringLiteral("Ansage 3"));
    EXPECT_TRUE(a.fileName.startsWith(QStringLiteral("ansage-")) && a.fileName.endsWith(QStringLiteral(".wav")));
    EXPECT_TRUE(b.fileName.endsWith(QStringLiteral(".audio")));
    EXPECT_EQ(a.duration, 2.0);
    EXPECT_EQ(c.text, QStringLiteral("Hallo"));
    EXPECT_EQ(c.created, clock);
    // Copied, or moved when asked.
    EXPECT_TRUE(QFileInfo::exists(upper));
    EXPECT_FALSE(QFileInfo::exists(moved));
    EXPECT_EQ(QFile(store->url(a)->toLocalFile()).size(), QFile(upper).size());

    // Compares memory with folder and list with folder, as sorted names. A file without a record
    // fails as surely as a record without a file.
    auto inStep = [&] {
        EXPECT_EQ(recordFileNames(store->greetings()), folderEntries(QStringLiteral("Ansagen")));
        EXPECT_EQ(storedFileNames(QStringLiteral("greetings.json")), folderEntries(QStringLiteral("Ansagen")));
    };
    inStep();

    store->greetingLibrary()->renameGreeting(JsonFields::uuidText(b.id), QStringLiteral(" Mittagspause "));
    // A blank new name is ignored and the old one stays; it does not fall back to a newly numbered
    // one.
    store->renameGreeting(c, QStringLiteral("  \n"));
    EXPECT_EQ(store->greeting(b.id)->name, QStringLiteral("Mittagspause"));
    EXPECT_EQ(store->greeting(c.id)->name, QStringLiteral("Ansage 3"));
    // Renaming touches only the shown name. The file keeps its own, so no reference to it has to
    // follow.
    EXPECT_EQ(store->greeting(b.id)->fileName, b.fileName);
    inStep();

    // A file that is no audio: its message, and nothing created.
    QString text = sources.filePath(QStringLiteral("notiz.mp3"));
    QFile note(text);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write(QByteArray("Einkaufsliste: Milch, Brot, Kaffee.\n").repeated(50));
    note.close();
    try {
        // Asks for a move, so the check further down that the source still exists shows that a
        // failed import does not take the user's file away.
        store->addGreeting(text, QStringLiteral("Kaputt"), Greeting::Source::imported, std::nullopt, true);
        FAIL() << "a text file became a greeting";
    } catch (const SIPError& e) {
        EXPECT_EQ(e.message(), "Dieses Audioformat kann nicht umgewandelt werden.");
    }
    EXPECT_TRUE(QFileInfo::exists(text));
    EXPECT_EQ(store->greetings().size(), 3);
    inStep();

    // Deleting the greeting of the no-answer rule switches the rule off; deleting the hold
    // greeting leaves hold music on with the melody.
    AnnouncementSettings settings = store->announcementSettings();
    // The greeting a is used by the no-answer rule and as hold greeting, b only by the busy rule.
    // Deleting a must change the first two and leave the third exactly as set.
    settings.noAnswer = {true, a.id, AnnouncementAction::record};
    settings.busy = {true, b.id, AnnouncementAction::hangUp};
    settings.holdMusicEnabled = true;
    settings.holdGreetingID = a.id;
    store->setAnnouncementSettings(settings);
    store->greetingLibrary()->deleteGreeting(JsonFields::uuidText(a.id));
    EXPECT_FALSE(store->greeting(a.id));
    // The rule is off and names no greeting, but its action is kept, so it is still there when the
    // user picks another greeting.
    EXPECT_EQ(store->announcementSettings().noAnswer, (AnnouncementRule{false, std::nullopt, AnnouncementAction::record}));
    EXPECT_EQ(store->announcementSettings().busy, (AnnouncementRule{true, b.id, AnnouncementAction::hangUp}));
    EXPECT_TRUE(store->announcementSettings().holdMusicEnabled);
    EXPECT_FALSE(store->announcementSettings().holdGreetingID);
    EXPECT_EQ(store->holdMusicSamples(), TelephoneAudio::builtInHoldMelody());
    inStep();
    EXPECT_EQ(folderEntries(QStringLiteral("Ansagen")).size(), 2);
}

TEST_F(MessagesAndGreetings, ADamagedRecordFileKeepsTheAudioFiles)
{
    Greeting kept = store->addGreeting(sourceFile(QStringLiteral("a.wav"), 8000), QStringLiteral("A"),
                                       Greeting::Source::imported, std::nullopt, false);
    ASSERT_TRUE(store->addVoiceMessage(QStringLiteral("030 1"), std::nullopt, ramp(8000), false));
    QStringList audio = folderEntries(QStringLiteral("Ansagen")) + folderEntries(QStringLiteral("Nachrichten"));
    // The old store has to be gone before the files are edited, or a late write could replace the
    // damaged content.
    store.reset();

    QByteArray damaged = readData(QStringLiteral("greetings.json"));
    // The JSON stays readable here and only a field the record needs is missing, whereas
    // messages.json below is cut off in the middle. Both kinds of damage must end the same way.
    damaged.replace("\"source\"", "\"quelle\"");
    writeData(QStringLiteral("greetings.json"), damaged);
    writeData(QStringLiteral("messages.json"), "[{\"id\": 1");
    CaptureStdout();
    store = makeStore();
    // Ends the capture and drops the text: what is printed about the damage is not checked here.
    GetCapturedStdout();

    // The lists start empty, the damaged files are set aside, and no audio file is lost.
    EXPECT_TRUE(store->greetings().isEmpty());
    EXPECT_TRUE(store->voiceMessages().isEmpty());
    // The suffix is the fixture's clock in seconds, which makes the name of the set-aside file
    // predictable.
    EXPECT_TRUE(QFileInfo::exists(dataPath(QStringLiteral("greetings.json.sicherung-%1").arg(clockSeconds()))));
    EXPECT_TRUE(QFileInfo::exists(dataPath(QStringLiteral("messages.json.sicherung-%1").arg(clockSeconds()))));
    EXPECT_EQ(folderEntries(QStringLiteral("Ansagen")) + folderEntries(QStringLiteral("Nachrichten")), audio);
    EXPECT_FALSE(store->greeting(kept.id));

    // New records are written beside the old files, which nothing deletes.
    Greeting fresh = store->addGreeting(sourceFile(QStringLiteral("b.wav"), 8000), QString(), Greeting::Source::imported,
                                        std::nullopt, false);
    // Numbering follows the records, not the files: the list is empty, so it begins at 1 although
    // an older audio file still lies in the folder.
    EXPECT_EQ(fresh.name, QStringLiteral("Ansage 1"));
    EXPECT_EQ(storedFileNames(QStringLiteral("greetings.json")), QStringList{fresh.fileName});
    EXPECT_EQ(folderEntries(QStringLiteral("Ansagen")).size(), 2);
}

TEST_F(MessagesAndGreetings, StoredFileNamesNeverReachOutsideTheirFolder)
{
    // A planted record file names files beside and above the audio folders.
    QDir().mkpath(dataPath(QStringLiteral("Nachrichten")));
    QDir().mkpath(dataPath(QStringLiteral("Ansagen")));
    // The files that must survive, relative to the data folder; the last one lies one level above
    // it.
    const QStringList outside = {QStringLiteral("x"), QStringLiteral("wichtig.txt"), QStringLiteral("../x")};
    for (const QString& name : outside) {
        QDir().mkpath(QFileInfo(dataPath(name)).absolutePath());
        writeData(name, "bleibt");
    }
    // Seen from an audio folder, the first three lead to exactly those files. The fourth is an
    // absolute path, and the last two name a folder instead of a file.
    const QString hostile[] = {QStringLiteral("../x"), QStringLiteral("../wichtig.txt"), QStringLiteral("../../x"),
                               dataPath(QStringLiteral("x")), QStringLiteral(".."), QStringLiteral(".")};
    QJsonArray messages;
    QJsonArray greetings;
    for (const QString& name : hostile) {
        // Made through toJson, so the records are well formed apart from the file name and are
        // loaded instead of being set aside as damaged.
        VoiceMessage m;
        m.number = QStringLiteral("030 1");
        m.fileName = name;
        messages.append(m.toJson());
        Greeting g;
        g.name = name;
        g.fileName = name;
        greetings.append(g.toJson());
    }
    store.reset();
    writeData(QStringLiteral("messages.json"), QJsonDocument(messages).toJson());
    writeData(QStringLiteral("greetings.json"), QJsonDocument(greetings).toJson());
    store = makeStore();
    // Loading keeps the six records of each kind; the names are refused only when a path is made
    // from them.
    ASSERT_EQ(store->voiceMessages().size(), 6);
    ASSERT_EQ(store->greetings().size(), 6);

    for (const VoiceMessage& m : store->voiceMessages()) {
        EXPECT_FALSE(store->url(m)) << m.fileName.toStdString();
        EXPECT_TRUE(store->mailbox()->messageUrl(JsonFields::uuidText(m.id)).isEmpty());
    }
    // The list model is a further way to a message's URL and has to refuse the name as well.
    EXPECT_TRUE(store->mailbox()->messagesModel()->data(store->mailbox()->messagesModel()->index(0), Qt::UserRole + 2).toUrl().isEmpty());
    // Without a path there are no samples, and without samples no plan, even though the rule is
    // switched on and its greeting exists.
    for (const Greeting& g : store->greetings()) {
        EXPECT_FALSE(store->url(g));
        EXPECT_FALSE(store->telephoneSamples(g));
        EXPECT_FALSE(store->plan({true, g.id, AnnouncementAction::hangUp}));
    }
    store->deleteVoiceMessage(store->voiceMessages().at(0));
    store->deleteGreeting(store->greetings().at(0));
    store->deleteAllVoiceMessages();
    // Ends only if each deletion really removes its record. Refusing to delete because there is no
    // usable file would keep this loop running.
    while (!store->greetings().isEmpty())
        store->deleteGreeting(store->greetings().at(0));

    EXPECT_TRUE(store->voiceMessages().isEmpty());
    for (const QString& name : outside)
        EXPECT_EQ(readData(name), QByteArray("bleibt")) << name.toStdString();
}

TEST_F(MessagesAndGreetings, PlansAreSnapshotsOfRuleAndSettings)
{
    Greeting g = store->addGreeting(sourceFile(QStringLiteral("g.wav"), 8000), QString(), Greeting::Source::imported,
                                    std::nullopt, false);
    Samples expected = store->telephoneSamples(g).value();
    // Samples for playing are the normalized form of the file, not its raw content.
    EXPECT_EQ(expected, TelephoneAudio::normalized(ramp(8000)));

    // Three ways to get no plan: the rule is off, it names no greeting, or it names one the store
    // does not know.
    EXPECT_FALSE(store->plan({false, g.id, AnnouncementAction::record}));
    EXPECT_FALSE(store->plan({true, std::nullopt, AnnouncementAction::record}));
    EXPECT_FALSE(store->plan({true, QUuid::createUuid(), AnnouncementAction::record}));

    AnnouncementSettings settings = store->announcementSettings();
    settings.maxRecordingSeconds = 120;
    settings.beepBeforeRecording = true;
    store->setAnnouncementSettings(settings);
    // The recording settings go into the plan whatever the action is, also where nothing will be
    // recorded.
    for (AnnouncementAction action : {AnnouncementAction::record, AnnouncementAction::hangUp, AnnouncementAction::ringThrough}) {
        std::optional<AnnouncementPlan> plan = store->plan({true, g.id, action});
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->samples, expected);
        EXPECT_EQ(plan->action, action);
        EXPECT_EQ(plan->maxRecordingSeconds, 120);
        EXPECT_TRUE(plan->beep);
        EXPECT_FALSE(plan->resumeAfter);
    }
    // Only a plan made after this change carries the new values, because each plan holds its own
    // copies.
    settings.maxRecordingSeconds = 30;
    settings.beepBeforeRecording = false;
    store->setAnnouncementSettings(settings);
    std::optional<AnnouncementPlan> later = store->plan({true, g.id, AnnouncementAction::record});
    EXPECT_EQ(later->maxRecordingSeconds, 30);
    EXPECT_FALSE(later->beep);

    // Played from the cache until the next start, even when the file went away.
    QFile::remove(store->url(g)->toLocalFile());
    EXPECT_TRUE(store->plan({true, g.id, AnnouncementAction::record}));
    // The new store starts with an empty cache and the file is gone, so neither samples nor plan
    // can be had.
    store = makeStore();
    EXPECT_FALSE(store->telephoneSamples(g));
    EXPECT_FALSE(store->plan({true, g.id, AnnouncementAction::record}));
}

TEST_F(MessagesAndGreetings, HoldMusicIsTheHoldGreetingWithItsPauseOrTheMelody)
{
    Greeting tenSeconds = store->addGreeting(sourceFile(QStringLiteral("warte.wav"), 80000), QString(),
                                             Greeting::Source::imported, std::nullopt, false);
    AnnouncementSettings settings = store->announcementSettings();
    settings.holdMusicEnabled = true;
    settings.holdGreetingID = tenSeconds.id;

    struct Case {
        int pause;
        std::size_t silence;
    };
    // The pause becomes silence at 8000 samples per second: 7 gives 56000. A negative pause counts
    // as 0, and 90 is cut to 60 seconds, which gives 480000.
    for (Case c : {Case{7, 56000}, Case{0, 0}, Case{-3, 0}, Case{1, 8000}, Case{90, 480000}}) {
        settings.holdPauseSeconds = c.pause;
        store->setAnnouncementSettings(settings);
        std::optional<Samples> music = store->holdMusicSamples();
        ASSERT_TRUE(music) << c.pause;
        ASSERT_EQ(music->size(), 80000 + c.silence) << c.pause;
        EXPECT_EQ(Samples(music->begin(), music->begin() + 80000), store->telephoneSamples(tenSeconds).value());
        // After the 10 seconds of greeting, 80000 samples, the rest must be pure silence; with no
        // pause the range is empty and the check holds by itself.
        EXPECT_TRUE(std::all_of(music->begin() + 80000, music->end(), [](std::int16_t s) { return s == 0; }));
    }

    settings.holdGreetingID.reset();
    store->setAnnouncementSettings(settings);
    EXPECT_EQ(store->holdMusicSamples(), TelephoneAudio::builtInHoldMelody());
    settings.holdGreetingID = tenSeconds.id;
    // The greeting is still chosen, but the switch decides: with hold music off there are no
    // samples at all, not even the melody.
    settings.holdMusicEnabled = false;
    store->setAnnouncementSettings(settings);
    EXPECT_FALSE(store->holdMusicSamples());
}

TEST_F(MessagesAndGreetings, TheMelodyFileIsWrittenOnce)
{
    std::optional<QUrl> first = store->builtInHoldMelodyURL();
    ASSERT_TRUE(first);
    QString path = first->toLocalFile();
    EXPECT_EQ(QFileInfo(path).absoluteFilePath(),
              QString::fromStdString((temporary.path() / "reziziriza-wartemelodie.wav").string()));
    EXPECT_EQ(TelephoneAudio::readWAV(local(path)), TelephoneAudio::builtInHoldMelody());

    // The second call finds the file and leaves it as it is.
    QFile file(path);
    // The two extra bytes mark the file, because writing it anew would remove them.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("xx");
    file.close();
    EXPECT_EQ(store->builtInHoldMelodyURL(), first);
    // 44 bytes of WAV header, 88800 samples of two bytes each and the two appended bytes: 177646
    // in total.
    EXPECT_EQ(QFileInfo(path).size(), 44 + 2 * 88800 + 2);
}

TEST_F(MessagesAndGreetings, ImportsConvertOffTheMainThreadAndReportBack)
{
    std::vector<std::pair<int, QString>> added;
    std::vector<std::pair<int, QString>> failed;
    QObject::connect(store->greetingLibrary(), &GreetingLibrary::greetingAdded, [&](int r, const QString& id) { added.emplace_back(r, id); });
    QObject::connect(store->greetingLibrary(), &GreetingLibrary::greetingFailed, [&](int r, const QString& m) { failed.emplace_back(r, m); });

    // One import is given as a file URL and is to be moved, the other as a plain path to a file
    // that does not exist. Both come back at once with a number that their later report carries.
    QString good = sourceFile(QStringLiteral("gut.wav"), 24000);
    int ok = store->greetingLibrary()->importGreeting(QUrl::fromLocalFile(good).toString(), QStringLiteral("Gut"), QStringLiteral("recorded"),
                                   QString(), true);
    int bad = store->greetingLibrary()->importGreeting(sources.filePath(QStringLiteral("fehlt.wav")), QString(), QStringLiteral("imported"),
                                    QString(), false);
    EXPECT_NE(ok, bad);
    EXPECT_EQ(store->greetingImportsRunning(), 2);
    EXPECT_TRUE(store->greetings().isEmpty());  // nothing happens before the main thread is back

    // The results are delivered by the event loop, so waiting without processing events would
    // never bring the count to zero.
    ASSERT_TRUE(processEventsUntil([&] { return store->greetingImportsRunning() == 0; }, 20s));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].first, ok);
    std::optional<Greeting> g = store->greeting(JsonFields::parseUuid(added[0].second));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->name, QStringLiteral("Gut"));
    EXPECT_EQ(g->source, Greeting::Source::recorded);
    EXPECT_FALSE(g->text);
    // 24000 samples at 8000 per second.
    EXPECT_EQ(g->duration, 3.0);
    EXPECT_FALSE(QFileInfo::exists(good));
    EXPECT_EQ(failed, (std::vector<std::pair<int, QString>>{{bad, QStringLiteral("Die Audiodatei „fehlt.wav“ konnte nicht geöffnet werden.")}}));

    // A store that is gone when the conversion ends is left alone.
    store->greetingLibrary()->importGreeting(sourceFile(QStringLiteral("spät.wav"), 8000), QString(), QStringLiteral("imported"), QString(), false);
    store.reset();
    // Waits for the worker first and then handles events, so that a late result would have arrived
    // before the count is checked again.
    QThreadPool::globalInstance()->waitForDone(20000);
    QCoreApplication::processEvents();
    EXPECT_EQ(added.size(), 1u);
}

// What a user may pick that is no audio file is refused before anything is read or copied,
// with a German sentence; a copy in progress never shows in the folder.
TEST_F(MessagesAndGreetings, ImportsRefuseWhatIsNoAudioFileAndCopyNothing)
{
    auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(sources.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString fifo = sources.filePath(QStringLiteral("rohr.mp3"));
    // Opening a pipe for reading waits until someone writes to it, and /dev/zero never ends. Both
    // must be refused by their kind, before reading starts.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString huge = write(QStringLiteral("riesig.wav"), {});
    // One byte above the limit, the smallest size that is refused.
    ASSERT_TRUE(QFile(huge).resize(qint64(GreetingImportCheck::maximumBytes) + 1));  // sparse
    struct Case {
        QString file;
        QString message;
    };
    // One playlist is known by its ending, the other by its first line despite being called .mp3.
    // The last file is ordinary text and gets the sentence for sound that cannot be converted.
    const Case cases[] = {
        {fifo, QStringLiteral("„rohr.mp3“ ist keine gewöhnliche Datei – bitte eine Audiodatei wählen.")},
        {QStringLiteral("/dev/zero"), QStringLiteral("„zero“ ist keine gewöhnliche Datei – bitte eine Audiodatei wählen.")},
        {sources.path(), QStringLiteral("„quellen“ ist keine gewöhnliche Datei – bitte eine Audiodatei wählen.")},
        {huge, QStringLiteral("Die Datei „riesig.wav“ ist größer als 200 MB – für eine Ansage bitte eine kürzere Datei wählen.")},
        {write(QStringLiteral("liste.m3u"), "musik.mp3\n"), QStringLiteral("„liste.m3u“ ist eine Wiedergabeliste, keine Audiodatei.")},
        {write(QStringLiteral("getarnt.mp3"), "#EXTM3U\n#EXTINF:1,x\n/etc/passwd\n"),
         QStringLiteral("„getarnt.mp3“ ist eine Wiedergabeliste, keine Audiodatei.")},
        {write(QStringLiteral("text.mp3"), QByteArray("Das ist kein Ton, nur Text.\n").repeated(200)),
         QStringLiteral("Dieses Audioformat kann nicht umgewandelt werden.")},
    };
    // Keyed by request number, since the imports may end in a different order than they were
    // started.
    std::map<int, QString> failed;
    QObject::connect(store->greetingLibrary(), &GreetingLibrary::greetingFailed, [&](int r, const QString& m) { failed[r] = m; });
    std::map<int, QString> expected;
    for (const Case& c : cases)
        expected[store->addGreetingInBackground(c.file, QString(), Greeting::Source::imported, std::nullopt, false)] = c.message;
    ASSERT_TRUE(processEventsUntil([&] { return store->greetingImportsRunning() == 0; }, 20s));
    // Comparing whole maps also finds a request that never reported and a report with an unknown
    // number.
    EXPECT_EQ(failed, expected);
    EXPECT_TRUE(store->greetings().isEmpty());
    EXPECT_TRUE(folderEntries(QStringLiteral("Ansagen")).isEmpty());
}

// Leaving the page during an import gives it up: no row, no file, no report; so does a store
// that goes, and a copy an ended program left behind is gone at the next start.
TEST_F(MessagesAndGreetings, AGivenUpImportLeavesNeitherFileNorRow)
{
    // Counts both signals. Since it must still be 0 later, the direct addGreeting below may not
    // report through them either.
    int reports = 0;
    auto count = [&] { ++reports; };
    QObject::connect(store->greetingLibrary(), &GreetingLibrary::greetingAdded, count);
    QObject::connect(store->greetingLibrary(), &GreetingLibrary::greetingFailed, count);
    // A file the store has seen creates the folder, so that a leftover would show.
    store->addGreeting(sourceFile(QStringLiteral("da.wav"), 800), QStringLiteral("Da"), Greeting::Source::imported, std::nullopt, false);
    const QStringList before = folderEntries(QStringLiteral("Ansagen"));

    // Two minutes of sound, 960000 samples, make it likely that the worker is still busy when the
    // import is given up.
    const QString source = sourceFile(QStringLiteral("lang.wav"), 8000 * 120);
    int request = store->addGreetingInBackground(source, QString(), Greeting::Source::imported, std::nullopt, false);
    store->greetingLibrary()->cancelImport(request);
    // The count drops on cancelling, not only when the worker has finished.
    EXPECT_EQ(store->greetingImportsRunning(), 0);
    QThreadPool::globalInstance()->waitForDone(20000);
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(store->greetings().size(), 1);
    EXPECT_EQ(folderEntries(QStringLiteral("Ansagen")), before);
    EXPECT_TRUE(QFileInfo::exists(source));

    store->addGreetingInBackground(source, QString(), Greeting::Source::imported, std::nullopt, false);
    store.reset();
    QThreadPool::globalInstance()->waitForDone(20000);
    QCoreApplication::processEvents();
    // Named like a hidden partial copy; folderEntries lists hidden files, so it would show if the
    // new store did not remove it.
    QFile leftover(dataPath(QStringLiteral("Ansagen/.import-abgebrochen.part")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    store = makeStore();
    EXPECT_EQ(store->greetings().size(), 1);
    EXPECT_EQ(folderEntries(QStringLiteral("Ansagen")), before);
}

TEST_F(MessagesAndGreetings, GreetingsThatSettingsPlayAreConvertedAheadOfUse)
{
    Greeting busy = store->addGreeting(sourceFile(QStringLiteral("besetzt.wav"), 8000), QString(), Greeting::Source::imported,
                                       std::nullopt, false);
    AnnouncementSettings settings = store->announcementSettings();
    settings.busy = {true, busy.id, AnnouncementAction::record};
    store->setAnnouncementSettings(settings);

    // After a restart the cache is empty; the store fills it on its own.
    store = makeStore();
    ASSERT_TRUE(processEventsUntil([&] { return !store->preparingGreetings(); }, 20s));
    // With the file gone, the plan can get its samples only from what was converted beforehand.
    QFile::remove(store->url(busy)->toLocalFile());
    std::optional<AnnouncementPlan> plan = store->plan(store->announcementSettings().busy);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->samples, TelephoneAudio::normalized(ramp(8000)));
}

} // namespace
} // namespace rz::test

namespace rz::test {
namespace {

// What a crash between the two steps of a deletion would leave: at the moment a file goes,
// the list on disk no longer names it, so no listed message or greeting is ever without its
// audio. When the list cannot be written, the file stays.
TEST_F(MessagesAndGreetings, AFileGoesOnlyOnceTheListWithoutItIsStored)
{
    // Before the store: its writer thread takes the rights of the thread that makes it.
    EnforcedFilePermissions enforced;
    store = makeStore();
    QStringList listedWhenRemoved;
    // Called just before a file is removed. It notes the name if the list on disk still holds it
    // or if the file has already gone, so an empty result means the order was kept. The prefix of
    // the name tells which list to read.
    store->dataFiles().setBeforeRemoving([&](const QString& path) {
        QString name = QFileInfo(path).fileName();
        QString list = name.startsWith(QStringLiteral("ansage-")) ? QStringLiteral("greetings.json") : QStringLiteral("messages.json");
        if (readFile(dataPath(list)).contains(name.toUtf8()) || !QFileInfo::exists(path))
            listedWhenRemoved.append(name);
    });
    auto first = store->addVoiceMessage(QStringLiteral("030 1"), std::nullopt, ramp(800), false);
    auto second = store->addVoiceMessage(QStringLiteral("030 2"), std::nullopt, ramp(800), false);
    auto third = store->addVoiceMessage(QStringLiteral("030 3"), std::nullopt, ramp(800), false);
    Greeting greeting = store->addGreeting(sourceFile(QStringLiteral("g.wav"), 800), QStringLiteral("G"),
                                           Greeting::Source::imported, std::nullopt, false);
    ASSERT_TRUE(first && second && third);

    // Covers the three ways to delete: a single message, a greeting, and the two messages that are
    // left.
    store->deleteVoiceMessage(*first);
    store->deleteGreeting(greeting);
    store->deleteAllVoiceMessages();
    EXPECT_TRUE(folderEntries(QStringLiteral("Nachrichten")).isEmpty());
    EXPECT_TRUE(folderEntries(QStringLiteral("Ansagen")).isEmpty());
    EXPECT_TRUE(listedWhenRemoved.isEmpty()) << listedWhenRemoved.join(u' ').toStdString();

    // The list cannot be written: the message stays listed on disk, and so does its audio.
    auto kept = store->addVoiceMessage(QStringLiteral("030 4"), std::nullopt, ramp(800), false);
    ASSERT_TRUE(kept);
    // Puts the record on disk before the folder is closed to writing; otherwise the list would not
    // name the message in the first place.
    store->flush();
    QString audio = store->url(*kept)->toLocalFile();
    // Only the data folder itself loses the right to write. The subfolder with the audio keeps its
    // own rights, so the file could still be removed there, and its survival shows that the store
    // held back.
    ASSERT_EQ(::chmod(xdg.dataFolder().toLocal8Bit().constData(), 0500), 0);
    QString printed = QString::fromStdString(test::printedDuring([&] {
        store->deleteVoiceMessage(*kept);
        // Waits for the failing write inside the capture, so that its message is part of printed.
        store->flush();
    }));
    ::chmod(xdg.dataFolder().toLocal8Bit().constData(), 0700);
    EXPECT_TRUE(printed.startsWith(QStringLiteral("Speichern fehlgeschlagen (messages.json): "))) << printed.toStdString();
    EXPECT_TRUE(QFileInfo::exists(audio));
}

} // namespace
} // namespace rz::test
