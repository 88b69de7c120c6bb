/*
 * Runs the transcriber with real pocketsphinx recognition on a known English recording and checks
 * that every request gets one answer, a text or nothing. The model is named through an environment
 * variable, sox converts the recording to the wanted rate, and the answer arrives in a callback
 * while the test processes events. Further cases use a missing or damaged model and unusable
 * files. The last test needs no recognition: it builds model folders from dummy files and checks
 * which place wins.
 */
#include "platform/speech/PocketsphinxRecognizer.h"
#include "platform/speech/SpeechModel.h"
#include "sounds/SoundTools.h"
#include "sounds/Transcriber.h"
#include "support/TempDir.h"
#include "support/qt/ProcessEventsUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace rz {
namespace pocketsphinx_transcription_test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The English model stands in for a German one here, and only here: the program itself never
// takes a model of another language.
const fs::path englishModel = "/usr/share/pocketsphinx/model/en-us";
// Headerless samples, so whoever reads the file has to be told rate, width and channel count.
const fs::path goForward = "/usr/share/pocketsphinx/test/data/goforward.raw";

// Names a model folder for the transcriber through RZ_SPEECH_MODEL while it lives.
class NamedModel {
public:
    // The last argument makes setenv replace a value that is already set.
    explicit NamedModel(const fs::path& folder) { ::setenv("RZ_SPEECH_MODEL", folder.c_str(), 1); }
    // The variable is removed, not put back to an earlier value, so two of these objects must not
    // overlap in life.
    ~NamedModel() { ::unsetenv("RZ_SPEECH_MODEL"); }
};

class PocketsphinxTranscription : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing package is
        // reported by name instead of as a failed recognition.
        ASSERT_TRUE(fs::exists(englishModel / "en-us.lm.bin")) << "pocketsphinx-en-us is missing";
        ASSERT_TRUE(fs::exists(goForward)) << "pocketsphinx-testdata is missing";
    }

    // goforward.raw ("go forward ten meters", 16 kHz) as a WAV file at `rate`.
    fs::path speech(int rate)
    {
        // The rate is part of the name, so files at 8000 and 16000 Hz can stand side by side in
        // one folder.
        fs::path file = dir / ("goforward-" + std::to_string(rate) + ".wav");
        // sox applies options to the file that follows them: the first group describes the raw
        // input, the second -r sets the output rate. -D turns dithering off, so the output does
        // not vary from run to run.
        test::runTool({"sox", "-D", "-t", "raw", "-r", "16000", "-e", "signed", "-b", "16", "-c", "1", goForward.string(),
                       "-r", std::to_string(rate), file.string()},
                      dir / "sox.log");
        return file;
    }

    // Keeps the answers in a list instead of a single value, so a second answer to the same
    // request would be noticed.
    struct Answers {
        std::vector<std::optional<QString>> received;
    };

    std::shared_ptr<Answers> transcribe(Transcriber& transcriber, const fs::path& file)
    {
        // The callback shares ownership, so an answer that comes after the test has given up still
        // finds a live list.
        auto answers = std::make_shared<Answers>();
        transcriber.transcribe(file, [answers](std::optional<QString> text) { answers->received.push_back(text); });
        return answers;
    }

    test::TempDir dir{"rz-transcription"};
};

TEST_F(PocketsphinxTranscription, RecognisesSpeechOfAWidebandFile)
{
    // Declared before the transcriber and therefore destroyed after it, so the variable stays set
    // for the transcriber's whole life.
    NamedModel model(englishModel);
    Transcriber transcriber;
    auto answers = transcribe(transcriber, speech(16000));
    ASSERT_TRUE(test::processEventsUntil([&] { return !answers->received.empty(); }, 60s));
    ASSERT_TRUE(answers->received.front().has_value());
    // One word is enough; the test does not depend on the recogniser getting the complete
    // sentence.
    EXPECT_TRUE(answers->received.front()->contains("forward")) << answers->received.front()->toStdString();
}

TEST_F(PocketsphinxTranscription, ATelephoneMessageIsResampledAndAnsweredOnce)
{
    NamedModel model(englishModel);
    Transcriber transcriber;
    auto answers = transcribe(transcriber, speech(8000));
    ASSERT_TRUE(test::processEventsUntil([&] { return !answers->received.empty(); }, 60s));
    // Whatever the narrow band leaves of the words, the answer comes once.
    test::processEventsUntil([] { return false; }, 500ms);
    EXPECT_EQ(answers->received.size(), 1u);
}

TEST_F(PocketsphinxTranscription, WithoutModelTheAnswerIsNothingAtOnce)
{
    PocketsphinxRecognizer::Options options;
    options.model = SpeechModel::german(dir.path().string() + "/nirgends", (dir.path() / "data").string(), "",
                                        dir.path() / "system");
    // Makes sure the case is the intended one: if a model were found here, the rest would test
    // something else.
    ASSERT_FALSE(options.model);
    // The factory captures options by reference, so options has to outlive the transcriber, as the
    // order of declaration ensures.
    Transcriber transcriber{Transcriber::Options{[&] { return std::make_unique<PocketsphinxRecognizer>(options); }, {},
                                                 90s}};
    auto answers = transcribe(transcriber, speech(16000));
    // No events are processed in between, so the callback must have run before transcribe()
    // returned.
    ASSERT_EQ(answers->received.size(), 1u);
    EXPECT_EQ(answers->received.front(), std::nullopt);
}

TEST_F(PocketsphinxTranscription, ADamagedModelOrFileGivesNothingAndTheProgramGoesOn)
{
    // A copy of the model with a damaged acoustic model: the library ends the process that
    // loads it, which is only the helper.
    fs::path damaged = dir.path() / "damaged";
    fs::copy(englishModel, damaged, fs::copy_options::recursive);
    {
        // Truncates the copied file and replaces its content; the block closes the stream, so the
        // damage is on disk before a recogniser loads the folder.
        std::ofstream means(damaged / "en-us" / "means", std::ios::binary | std::ios::trunc);
        means << "kein Modell";
    }
    fs::path notAudio = dir.path() / "notaudio.wav";
    std::ofstream(notAudio) << "keine Audiodatei";
    fs::path empty = dir.path() / "empty.wav";
    // With parentheses this would declare a variable named empty instead of creating the file.
    std::ofstream{empty};

    struct Case {
        const char* name;
        fs::path model;
        fs::path file;
    };
    // The damaged model gets good speech and the bad files get a good model, so each case has a
    // single cause of failure.
    const std::vector<Case> cases{
        {"damaged model", damaged, speech(16000)},
        {"not audio", englishModel, notAudio},
        {"empty file", englishModel, empty},
        {"missing file", englishModel, dir.path() / "missing.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NamedModel model(c.model);
        Transcriber transcriber;
        auto answers = transcribe(transcriber, c.file);
        ASSERT_TRUE(test::processEventsUntil([&] { return !answers->received.empty(); }, 60s));
        // Events run on for 200 ms, so a second answer would arrive before the count is checked.
        test::processEventsUntil([] { return false; }, 200ms);
        ASSERT_EQ(answers->received.size(), 1u);
        EXPECT_EQ(answers->received.front(), std::nullopt);
    }
}

TEST(SpeechModelPlaces, TheNamedFolderThenTheUsersThenTheSystems)
{
    test::TempDir dir("rz-models");
    // Lays out a folder with the file names a German model needs. One byte per file is enough,
    // since choosing a model does not load it.
    auto model = [&](const fs::path& folder) {
        fs::create_directories(folder / "acoustic");
        std::ofstream(folder / "acoustic" / "mdef") << "x";
        std::ofstream(folder / "de-de.lm.bin") << "x";
        // A decoy: it also ends in .lm.bin and must not be picked as the language model.
        std::ofstream(folder / "de-de-phone.lm.bin") << "x";
        std::ofstream(folder / "de-de.dic") << "x";
        return folder;
    };
    const fs::path named = model(dir / "named");
    // The path below the data folder is the one the lookup builds itself, so it has to match
    // exactly.
    const fs::path user = model(dir.path() / "data" / "ReziziRiza" / "Spracherkennung" / "de-de");
    const fs::path system = model(dir / "system");
    const std::string data = (dir.path() / "data").string();

    // All three places hold a complete model here, so the result shows precedence and not mere
    // availability.
    auto chosen = SpeechModel::german(named.string(), data, "", system);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->acousticModel, named / "acoustic");
    EXPECT_EQ(chosen->languageModel, named / "de-de.lm.bin") << "a phone loop is no language model";
    EXPECT_EQ(chosen->dictionary, named / "de-de.dic");

    EXPECT_EQ(SpeechModel::german("", data, "", system)->acousticModel, user / "acoustic");
    // A named folder that does not exist is passed over and the user's model is next.
    EXPECT_EQ(SpeechModel::german(dir.path().string() + "/missing", data, "", system)->acousticModel, user / "acoustic");
    // A relative data path is not used, so the choice falls through to the system's model.
    EXPECT_EQ(SpeechModel::german("", "relative/data", "", system)->acousticModel, system / "acoustic");
    EXPECT_FALSE(SpeechModel::german("", "", "", dir / "nothing"));

    // A folder without a dictionary is no model.
    fs::remove(system / "de-de.dic");
    // This same folder was accepted above while the dictionary was still there.
    EXPECT_FALSE(SpeechModel::inFolder(system));
}

} // namespace pocketsphinx_transcription_test
} // namespace rz
