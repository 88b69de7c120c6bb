// The presentation mode's preference domains and its sample recordings.
#include "StoreFixture.h"

#include "media/sound/TelephoneAudio.h"
#include "platform/desktop/Preferences.h"
#include "store/showcase/Showcase.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace rz {
namespace showcase_test {

using test::StoreTest;

// The second test's default audio folder, set in StoreTest, is this same path, so both tests judge
// the same built files.
const QString builtAudio = QStringLiteral(RZ_BUILD_SHARE_DIR "/reziziriza/vorfuehrung");

TEST(Showcase, OutsidePresentationTheStandardDomainIsTheOneStore)
{
    // Made before the first call to Showcase, so that the preference paths below are worked out
    // inside temporary folders.
    test::XdgSandbox xdg;
    ASSERT_FALSE(Showcase::isOn());
    // One object per file: a second one would rewrite the file with its own values.
    EXPECT_EQ(&Showcase::standardDefaults(), &Showcase::defaults());
    EXPECT_EQ(Showcase::defaults().filePath(), Preferences::domainPath(Preferences::standardDomain()));
}

// Measures a file's length with a program that shares no code with TelephoneAudio. It returns -1
// when ffprobe cannot start, takes longer than 20 seconds or fails, and -1 is never within 0.01 of
// a real duration, so the caller's comparison fails.
double ffprobeSeconds(const QString& file)
{
    QProcess probe;
    // csv=p=0 leaves out the section name, so the output is a bare number such as 12.5 and a line
    // end.
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), file});
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        return -1;
    return probe.readAllStandardOutput().trimmed().toDouble();
}

TEST(Showcase, SampleRecordingsHaveTheirMessagesLengthsAndWords)
{
    // The build speaks the transcripts listed in resources/CMakeLists.txt; they must be the
    // messages' own, at the messages' lengths.
    QFile recipe(QStringLiteral(RZ_SOURCE_DIR "/resources/CMakeLists.txt"));
    ASSERT_TRUE(recipe.open(QIODevice::ReadOnly));
    QString recipeText = QString::fromUtf8(recipe.readAll());

    // Any fixed time will do: the checks use only file name, duration and transcript.
    const QList<VoiceMessage> messages = Showcase::voiceMessages(TimePoint(0));
    ASSERT_EQ(messages.size(), 3);
    for (const VoiceMessage& message : messages) {
        SCOPED_TRACE(message.fileName.toStdString());
        // The quotes belong to the searched text, so a recipe entry with a longer transcript does
        // not match. The transcript is filled in last, so a percent sign followed by a digit in it
        // is not taken for a place marker.
        QString line = QStringLiteral("\"%1|%2|%3\"").arg(message.fileName).arg(message.duration).arg(*message.transcript);
        EXPECT_TRUE(recipeText.contains(line)) << line.toStdString();

        QString path = builtAudio + u'/' + message.fileName;
        EXPECT_NEAR(TelephoneAudio::duration(path.toStdString()), message.duration, 0.01);
        // Telephone audio has 8000 samples a second, so 2.5 seconds must give exactly 20000. This
        // is stricter than the check above, whose tolerance of 0.01 seconds would let 80 samples
        // pass.
        EXPECT_EQ(TelephoneAudio::telephoneSamples(path.toStdString()).size(), size_t(message.duration * 8000));
        EXPECT_NEAR(ffprobeSeconds(path), message.duration, 0.01);
    }
}

TEST_F(StoreTest, PresentationSeedingPutsTheSampleRecordingsInPlace)
{
    // One recording is there already, as a previous presentation run left it: it stays.
    test::writeFile(PhoneStore::directory(true) + QStringLiteral("/Nachrichten/vorfuehrung-2.caf"), "kept");
    // The files are opened below without a flush, so seeding must have put them in place by then.
    auto store = makeStore(true);
    ASSERT_EQ(store->voiceMessages().size(), 3);
    for (const VoiceMessage& message : store->voiceMessages()) {
        std::optional<QUrl> url = store->url(message);
        ASSERT_TRUE(url.has_value());
        QFile file(url->toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << url->toLocalFile().toStdString();
        // The four bytes are no audio, so this file is compared by content; any overwriting would
        // show.
        if (message.fileName == QStringLiteral("vorfuehrung-2.caf"))
            EXPECT_EQ(file.readAll(), "kept");
        else
            EXPECT_NEAR(TelephoneAudio::duration(url->toLocalFile().toStdString()), message.duration, 0.01);
    }

    // The spoken greetings have their audio too, spoken from their own texts at their lengths.
    QFile recipe(QStringLiteral(RZ_SOURCE_DIR "/resources/CMakeLists.txt"));
    ASSERT_TRUE(recipe.open(QIODevice::ReadOnly));
    const QString recipeText = QString::fromUtf8(recipe.readAll());
    ASSERT_EQ(store->greetings().size(), 3);
    for (const Greeting& greeting : store->greetings()) {
        SCOPED_TRACE(greeting.fileName.toStdString());
        // A greeting without a text looks for an entry whose third field is empty.
        const QString line = QStringLiteral("\"%1|%2|%3\"").arg(greeting.fileName).arg(greeting.duration).arg(greeting.text.value_or(QString()));
        EXPECT_TRUE(recipeText.contains(line)) << line.toStdString();
        std::optional<QUrl> url = store->url(greeting);
        ASSERT_TRUE(url.has_value());
        EXPECT_NEAR(TelephoneAudio::duration(url->toLocalFile().toStdString()), greeting.duration, 0.01);
    }
}

TEST_F(StoreTest, PresentationWithoutSampleRecordingsSaysSoAndStillStarts)
{
    // Set before makeStore(), which copies the folder into the store's environment. Nothing
    // creates this folder, so every sample is missing.
    showcaseAudioFolder = QString::fromStdString((temporary / "nothing-here").string());
    // The store is made and destroyed inside the capture, so what it prints while seeding is
    // counted.
    std::string printed = test::printedDuring([&] {
        auto store = makeStore(true);
        EXPECT_EQ(store->voiceMessages().size(), 3);
        EXPECT_EQ(store->greetings().size(), 3);
    });
    // Three messages and three greetings.
    EXPECT_EQ(QString::fromStdString(printed).count(QStringLiteral("Vorführungsaufnahme fehlt: ")), 6) << printed;
}

} // namespace showcase_test
} // namespace rz
