// Theme sounds: where they are found, what is decoded of them, and how a sound that is not
// there yet, or never, behaves.
#include "ThemeFolder.h"
#include "platform/audio/FakeClipPlayer.h"
#include "platform/engine/VirtualTime.h"
#include "sounds/SystemSound.h"
#include "support/qt/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace rz {
namespace system_sound_test {

using test::ThemeFolder;

// Two names are translated and a name such as "bell" passes through unchanged, so callers can hand
// over either kind.
TEST(SystemSound, StandsInForTheOtherPlatformsSoundsWithTheThemesOwn)
{
    EXPECT_EQ(SystemSound::themeName(QStringLiteral("Submarine")), QStringLiteral("phone-incoming-call"));
    EXPECT_EQ(SystemSound::themeName(QStringLiteral("Tink")), QStringLiteral("message-new-instant"));
    EXPECT_EQ(SystemSound::themeName(QStringLiteral("bell")), QStringLiteral("bell"));
}

TEST(SystemSound, IsFoundByNameThenByShorterNamesInEveryDataFolder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> files; // (folder, file name)
        int folder;                                     // -1: none
        std::string found;
    };
    // The name sought loses its last "-" part step by step: phone-incoming-call, phone-incoming,
    // phone. Length of name outranks both folder order and file type: with phone-incoming.oga in
    // folder 0 and phone-incoming-call.wav in folder 1, the wave file in folder 1 is found. A
    // sibling such as phone-outgoing-busy is no match, as it is not a shortened form of the name.
    const std::vector<Case> cases{
        {"in the first folder", {{0, "phone-incoming-call.oga"}, {1, "phone-incoming-call.oga"}}, 0,
         "phone-incoming-call.oga"},
        {"only in the second", {{1, "phone-incoming-call.oga"}}, 1, "phone-incoming-call.oga"},
        {".oga before .ogg before .wav", {{0, "phone-incoming-call.wav"}, {0, "phone-incoming-call.ogg"}}, 0,
         "phone-incoming-call.ogg"},
        {"a wave file", {{0, "phone-incoming-call.wav"}}, 0, "phone-incoming-call.wav"},
        {"the whole name anywhere before a shorter one", {{0, "phone-incoming.oga"}, {1, "phone-incoming-call.wav"}},
         1, "phone-incoming-call.wav"},
        {"a shorter name", {{1, "phone-incoming.oga"}, {0, "phone.oga"}}, 1, "phone-incoming.oga"},
        {"the shortest", {{1, "phone.oga"}}, 1, "phone.oga"},
        {"another sound only", {{0, "bell.oga"}, {0, "phone-outgoing-busy.oga"}}, -1, ""},
        {"nothing", {}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New folders for each case, so that no file of an earlier case can be found in a later
        // one.
        ThemeFolder first, second;
        // The content "x" is no audio: the search goes by file name alone, and whether a file can
        // be decoded shows only later.
        for (const auto& [folder, name] : c.files)
            (folder == 0 ? first : second).add(name, "x");
        const auto found =
            SystemSound::find(QStringLiteral("phone-incoming-call"), {first.folder(), second.folder()});
        // Must leave the loop body here: with folder -1 the choice below would fall on the second
        // folder and compare against a path with no file name.
        if (c.folder < 0) {
            EXPECT_EQ(found, std::nullopt);
            continue;
        }
        ThemeFolder& where = c.folder == 0 ? first : second;
        EXPECT_EQ(found, QString::fromStdString((where.stereo() / c.found).string()));
    }
}

TEST(SystemSound, SkipsWhatIsNoFile)
{
    ThemeFolder theme;
    // A folder bearing the preferred .oga name must not end the search; the .wav beside it is
    // still found.
    std::filesystem::create_directory(theme.stereo() / "phone-incoming-call.oga");
    theme.add("phone-incoming-call.wav", "x");
    EXPECT_EQ(SystemSound::find(QStringLiteral("phone-incoming-call"), {theme.folder()}),
              QString::fromStdString((theme.stereo() / "phone-incoming-call.wav").string()));
    // This path would lead back into the same folder to the .wav that exists there, so finding
    // nothing shows that a name with path parts is refused, not merely missed.
    EXPECT_EQ(SystemSound::find(QStringLiteral("../stereo/phone-incoming-call"), {theme.folder()}), std::nullopt);
}

TEST(SystemSound, DataFoldersFollowTheEnvironment)
{
    ThemeFolder home, shared;
    test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", home.folder().toUtf8());
    environment.set("XDG_DATA_DIRS", (shared.folder() + QStringLiteral(":/nonexistent")).toUtf8());
    const QStringList folders = SystemSound::standardDataFolders();
    // Only the first two places are fixed, the home folder ahead of the shared ones; the test
    // leaves open whether a folder that does not exist is listed.
    ASSERT_GE(folders.size(), 2);
    EXPECT_EQ(folders[0], home.folder());
    EXPECT_EQ(folders[1], shared.folder());
}

TEST(SystemSound, TheInstalledThemesRingingDecodesToAboutASecondAndAHalf)
{
    const auto file = SystemSound::find(QStringLiteral("phone-incoming-call"), {QStringLiteral("/usr/share")});
    ASSERT_TRUE(file) << "sound-theme-freedesktop is not installed";
    const auto samples = SystemSound::decode(*file);
    ASSERT_TRUE(samples);
    // Size over rate gives seconds only because one sample stands for one moment, that is, a
    // single channel. From 1.36 to 1.56 seconds pass.
    EXPECT_NEAR(double(samples->size()) / ClipPlayer::sampleRate, 1.46, 0.1);
    int peak = 0;
    for (std::int16_t s : *samples)
        peak = std::max(peak, std::abs(int(s)));
    // A decoder that returned silence of the right length would pass the check above, but not this
    // one.
    EXPECT_GT(peak, 3000);
}

TEST(SystemSound, AFileThatIsDamagedHugeOrNoAudioGivesNothing)
{
    ThemeFolder theme;
    const std::string installed = "/usr/share/sounds/freedesktop/stereo/phone-incoming-call.oga";
    std::string real;
    {
        std::ifstream in(installed, std::ios::binary);
        real.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A file that could not be opened reads as an empty string; stopping here also keeps the cuts
    // and changes below within real data.
    ASSERT_GT(real.size(), 1000u);
    std::string scrambled = real;
    // The first 200 bytes stay whole, so the file still begins as Ogg and the damage is met
    // further in. The XOR value is not zero, so each byte touched really changes.
    for (std::size_t i = 200; i < scrambled.size(); i += 7)
        scrambled[i] = char(scrambled[i] ^ 0x5A);
    const auto huge = theme.stereo() / "huge.wav";
    theme.addTone("huge.wav", 440, 0.1);
    // The file begins as a proper wave file of a tenth of a second and is then stretched to 64
    // MiB, so it is not turned down for lacking a valid start. It has to exist first, since
    // resize_file throws for a missing file.
    std::filesystem::resize_file(huge, 64ull * 1024 * 1024);

    struct Case {
        const char* what;
        std::filesystem::path file;
    };
    for (const Case& c : {
             Case{"text", theme.add("text.oga", "Das ist kein Klang, sondern Text.\n")},
             Case{"empty", theme.add("empty.oga", "")},
             Case{"an Ogg header only", theme.add("header.oga", real.substr(0, 60))},
             Case{"scrambled", theme.add("scrambled.oga", scrambled)},
             Case{"huge", huge},
             Case{"missing", theme.stereo() / "missing.oga"},
         }) {
        const auto samples = SystemSound::decode(QString::fromStdString(c.file.string()));
        // A damaged stream may still give what came before the damage; never anything else.
        if (std::string(c.what) == "scrambled" && samples)
            EXPECT_LT(samples->size(), std::size_t(2 * ClipPlayer::sampleRate)) << c.what;
        else
            EXPECT_FALSE(samples) << c.what;
    }
}

TEST(SystemSound, ALongFileIsCutToHalfAMinute)
{
    ThemeFolder theme;
    // Too long is treated differently from too large: 45 seconds of tone still decode, but exactly
    // 30 seconds of samples come back.
    const auto file = theme.addTone("long.wav", 440, 45);
    const auto samples = SystemSound::decode(QString::fromStdString(file.string()));
    ASSERT_TRUE(samples);
    EXPECT_EQ(samples->size(), std::size_t(30 * ClipPlayer::sampleRate));
}

// Nothing runs by itself here: reading jobs wait in a deque and main-queue work waits on virtual
// time, so a test can act between asking for a sound and its arrival.
class SystemSoundPlaying : public testing::Test {
protected:
    std::unique_ptr<SystemSound> sound(const QString& name, const ThemeFolder& theme)
    {
        // The theme folder is the only data folder, which keeps sounds installed on the machine
        // out of the result. The background function holds the fixture's address, so a sound must
        // not outlive the fixture.
        return std::make_unique<SystemSound>(
            name, SystemSound::Environment{.clips = clips,
                                           .background = [this](std::function<void()> job) { jobs.push_back(std::move(job)); },
                                           .mainQueue = mainQueue,
                                           .dataFolders = {theme.folder()}});
    }
    void finishBackgroundWork()
    {
        // Each job is taken out of the deque before it runs, so a job may queue another, which
        // this loop then runs too.
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
        // Comes after the jobs, because what they post to the main queue is delivered only here.
        time->runDue();
    }

    std::shared_ptr<VirtualTime> time = VirtualTime::create();
    // Built from the member above, so the two must stay in this order.
    std::shared_ptr<SerialQueue> mainQueue = time->makeQueue("main");
    std::shared_ptr<FakeClipPlayer> clips = std::make_shared<FakeClipPlayer>();
    std::deque<std::function<void()>> jobs;
};

TEST_F(SystemSoundPlaying, APlayBeforeTheSoundIsReadSoundsOnceItIs)
{
    ThemeFolder theme;
    theme.addTone("message-new-instant.wav", 880, 0.3);
    auto tink = sound(QStringLiteral("Tink"), theme);
    tink->play(false, 0.7f);
    // The second play queues no second job and replaces the first one's volume: one clip starts,
    // at 0.6 and not 0.7.
    tink->play(false, 0.6f);
    EXPECT_EQ(jobs.size(), 1u) << "read once";
    finishBackgroundWork();
    ASSERT_EQ(clips->clips().size(), 1u);
    EXPECT_FALSE(clips->clips()[0].loop);
    EXPECT_FLOAT_EQ(clips->clips()[0].volume(), 0.6f);
    EXPECT_EQ(clips->clips()[0].samples->size(), std::size_t(RingtoneSynth::samples(0.3)));

    // Again: from the start, the earlier one stopped.
    tink->play(false, 1.0f);
    // The samples are kept from the first reading, so the second clip starts within the call,
    // without any background work.
    EXPECT_TRUE(jobs.empty());
    ASSERT_EQ(clips->clips().size(), 2u);
    EXPECT_TRUE(clips->clips()[0].stopped);
    EXPECT_TRUE(clips->clips()[1].sounding());
}

TEST_F(SystemSoundPlaying, AStopBeforeTheSoundIsReadVoidsThePlay)
{
    ThemeFolder theme;
    theme.addTone("phone-incoming-call.wav", 440, 0.3);
    auto submarine = sound(QStringLiteral("Submarine"), theme);
    submarine->play(true, 1.0f);
    // The reading job stays queued and still runs below; its result just starts no clip.
    submarine->stop();
    finishBackgroundWork();
    EXPECT_TRUE(clips->clips().empty());
}

TEST_F(SystemSoundPlaying, AMissingOrUnreadableSoundIsSilent)
{
    ThemeFolder none, notAudio;
    notAudio.add("phone-incoming-call.oga", "<html>kein Klang</html>");
    for (const ThemeFolder* theme : {&none, &notAudio}) {
        auto submarine = sound(QStringLiteral("Submarine"), *theme);
        submarine->play(true, 1.0f);
        finishBackgroundWork();
        // The failure is remembered: the second play asks for no new job, whether the file was
        // missing or could not be decoded.
        submarine->play(true, 1.0f);
        EXPECT_TRUE(jobs.empty()) << "not read again";
        submarine->stop();
    }
    EXPECT_TRUE(clips->clips().empty());
}

} // namespace system_sound_test
} // namespace rz
