#include "media/sound/TelephoneAudio.h"
#include "platform/engine/VirtualTime.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "sounds/SoundTools.h"
#include "sounds/SpeechGreetingMaker.h"
#include "support/TempDir.h"
#include "support/qt/ProcessEventsUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <csignal>
#include <fstream>
#include <sys/resource.h>

namespace rz {
namespace speech_greeting_maker_test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const char* const notSpoken =
    "Der Text konnte nicht vorgelesen werden. Ist eine deutsche Stimme installiert (Paket „espeak-ng-data“)?";

// The real synthesiser, watched: which voice it was asked for, and whether it went on
// speaking after the maker refused a block (it is told to go on, to see that the maker
// takes nothing more).
class WatchedSynthesizer : public SpeechSynthesizer {
public:
    int sampleRate() const override { return real_->sampleRate(); }
    std::vector<SpeechVoice> germanVoices() override { return real_->germanVoices(); }
    int defaultRate() override { return real_->defaultRate(); }
    void speak(std::string text, std::string voice, int wordsPerMinute, AudioHandler onAudio, EndHandler onEnd) override
    {
        {
            std::lock_guard guard(mutex_);
            voice_ = voice;
        }
        real_->speak(
            std::move(text), std::move(voice), wordsPerMinute,
            [this, onAudio](std::span<const std::int16_t> samples) {
                const bool goOn = onAudio(samples);
                if (refused_ && goOn)
                    ++acceptedAfterRefusal_;
                if (!goOn && !refused_) {
                    refused_ = true;
                    if (onRefused)
                        onRefused();
                }
                // Tell the library to go on regardless, as a synthesiser that ignores the
                // answer would: the maker must not write any of it.
                return true;
            },
            std::move(onEnd));
    }

    std::string voice() const
    {
        std::lock_guard guard(mutex_);
        return voice_;
    }
    int blocksAcceptedAfterRefusal() const { return acceptedAfterRefusal_.load(); }

    std::function<void()> onRefused; // on the synthesis thread, at the first refusal

private:
    std::shared_ptr<EspeakSynthesizer> real_ = EspeakSynthesizer::shared();
    mutable std::mutex mutex_;
    std::string voice_;
    std::atomic<bool> refused_{false};
    std::atomic<int> acceptedAfterRefusal_{0};
};

// Real espeak-ng; completions come through the Qt main thread.
class SpeechGreetingMakerFixture : public testing::Test {
protected:
    struct Outcome {
        std::vector<SpeechGreetingMaker::Result> results;
    };

    std::shared_ptr<Outcome> make(const std::string& text, std::optional<std::string> voice, const fs::path& destination,
                                  SpeechGreetingMaker::Options options = {})
    {
        auto outcome = std::make_shared<Outcome>();
        SpeechGreetingMaker::create(options)->make(text, voice, destination, [outcome](SpeechGreetingMaker::Result result) {
            outcome->results.push_back(std::move(result));
        });
        return outcome;
    }

    // Waits for the completion, then a little longer for a second one that must not come.
    void settle(const std::shared_ptr<Outcome>& outcome)
    {
        ASSERT_TRUE(test::processEventsUntil([&] { return !outcome->results.empty(); }, 30s));
        test::processEventsUntil([] { return false; }, 300ms);
        EXPECT_EQ(outcome->results.size(), 1u) << "exactly one completion";
    }

    static std::string errorOf(const SpeechGreetingMaker::Result& result)
    {
        auto* error = std::get_if<SIPError>(&result);
        return error ? error->message() : "";
    }

    test::TempDir dir{"rz-speech"};
};

TEST_F(SpeechGreetingMakerFixture, SpeaksGermanTextIntoAWavFile)
{
    const fs::path file = dir / "ansage.wav";
    auto outcome = make("Guten Tag, hier ist die Praxis.", std::nullopt, file);
    settle(outcome);
    ASSERT_FALSE(outcome->results.empty());
    ASSERT_TRUE(std::holds_alternative<fs::path>(outcome->results[0])) << errorOf(outcome->results[0]);
    EXPECT_EQ(std::get<fs::path>(outcome->results[0]), file);
    EXPECT_EQ(test::runTool({"soxi", "-r", file.string()}, dir / "rate.log"), "22050");
    EXPECT_EQ(test::runTool({"soxi", "-c", file.string()}, dir / "channels.log"), "1");
    EXPECT_GT(TelephoneAudio::duration(file), 0.2);
    // Speech, not silence: the telephone form of it has a clear level.
    const TelephoneAudio::Samples samples = TelephoneAudio::telephoneSamples(file);
    double energy = 0;
    for (std::int16_t s : samples)
        energy += double(s) * s;
    EXPECT_GT(std::sqrt(energy / double(samples.size())), 1000.0);
}

TEST_F(SpeechGreetingMakerFixture, NothingToSpeakOrNowhereToWriteGivesTheError)
{
    struct Case {
        const char* name;
        std::string text;
        fs::path destination;
    };
    const std::vector<Case> cases{
        {"empty text", "", dir / "leer.wav"},
        {"blank text", "   \n ", dir / "leer2.wav"},
        {"missing folder", "Guten Tag", dir / "fehlt" / "ansage.wav"},
        {"a folder as destination", "Guten Tag", dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = make(c.text, std::nullopt, c.destination);
        settle(outcome);
        ASSERT_FALSE(outcome->results.empty());
        EXPECT_EQ(errorOf(outcome->results[0]), notSpoken);
    }
}

TEST_F(SpeechGreetingMakerFixture, AnUnknownVoiceSpeaksWithTheFirstGermanVoice)
{
    const std::vector<SpeechVoice> voices = SpeechGreetingMaker::germanVoices();
    ASSERT_FALSE(voices.empty());
    EXPECT_EQ(voices.front().identifier, "de");
    for (const SpeechVoice& voice : voices) {
        EXPECT_TRUE(voice.language.starts_with("de")) << voice.identifier;
        EXPECT_FALSE(voice.identifier.starts_with("mb")) << "MBROLA voices do not speak here";
    }
    const auto has = [&](const char* id) {
        return std::any_of(voices.begin(), voices.end(), [&](const SpeechVoice& v) { return v.identifier == id; });
    };
    EXPECT_TRUE(has("de+f3"));
    EXPECT_TRUE(has("de+m3"));

    struct Case {
        std::optional<std::string> asked;
        std::string spoken;
    };
    const std::vector<Case> cases{
        {"xx-unbekannt", "de"}, {std::nullopt, "de"}, {"../../etc/passwd", "de"}, {"de+f3", "de+f3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.value_or("(keine)"));
        auto synthesizer = std::make_shared<WatchedSynthesizer>();
        SpeechGreetingMaker::Options options;
        options.synthesizer = synthesizer;
        auto outcome = make("Guten Tag", c.asked, dir / "stimme.wav", options);
        settle(outcome);
        ASSERT_FALSE(outcome->results.empty());
        EXPECT_TRUE(std::holds_alternative<fs::path>(outcome->results[0]));
        EXPECT_EQ(synthesizer->voice(), c.spoken);
    }
}

TEST_F(SpeechGreetingMakerFixture, ATimeOutRacingTheEndCompletesOnce)
{
    // A text that takes about as long to speak as the time-out lasts: whichever comes first
    // decides, the other finds the maker done.
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "Herzlich willkommen in der Praxis, bitte haben Sie einen Moment Geduld. ";
    for (auto timeout : {1000ms, 5ms, 30000ms}) {
        SCOPED_TRACE(timeout.count());
        SpeechGreetingMaker::Options options;
        options.timeout = timeout;
        auto outcome = make(text, std::nullopt, dir / ("wettlauf-" + std::to_string(timeout.count()) + ".wav"), options);
        settle(outcome);
    }
}

TEST_F(SpeechGreetingMakerFixture, AFailingWriteEndsTheProductionWithTheError)
{
    // Writes beyond 20 kB fail (EFBIG) until the first failure, as on a disk that is full for
    // a moment; then the limit is lifted. The maker must stop at that failure: before, it
    // started the file again with the rest of the speech and called that a success.
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "Guten Tag und herzlich willkommen, hier ist die Praxis. ";
    const fs::path file = dir / "voll.wav";
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ::sigaction(SIGXFSZ, &ignore, &previous);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 20000;
    auto synthesizer = std::make_shared<WatchedSynthesizer>();
    synthesizer->onRefused = [old] { ::setrlimit(RLIMIT_FSIZE, &old); };
    ::setrlimit(RLIMIT_FSIZE, &small);
    SpeechGreetingMaker::Options options;
    options.synthesizer = synthesizer;
    auto outcome = make(text, std::nullopt, file, options);
    const bool done = test::processEventsUntil([&] { return !outcome->results.empty(); }, 30s);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    ASSERT_TRUE(done);
    test::processEventsUntil([] { return false; }, 300ms);
    ASSERT_EQ(outcome->results.size(), 1u);
    EXPECT_EQ(errorOf(outcome->results[0]), notSpoken);
    EXPECT_EQ(synthesizer->blocksAcceptedAfterRefusal(), 0) << "nothing is written after the failed write";
    EXPECT_LE(fs::file_size(file), 20000u) << "the file was not started again";
}

TEST_F(SpeechGreetingMakerFixture, TextsThatLookLikeOptionsOrMarkupAreSpokenAsText)
{
    // The library gets the text as data, never through a shell or a command line: quotes,
    // a leading "-", line breaks, markup and a long text are spoken like any other text.
    std::string longText;
    while (longText.size() < 10000)
        longText += "Bitte hinterlassen Sie eine Nachricht. ";
    longText.resize(10000);
    const std::vector<std::pair<std::string, std::string>> texts{
        {"quotes", "Er sagte \"Hallo\" und 'tschüss'; $(rm -rf /) `id` && echo"},
        {"leading dash", "-w /tmp/x --stdout Guten Tag"},
        {"line breaks", "Guten Tag\n\nwir sind\r\nnicht da.\n"},
        {"markup", "<speak><audio src=\"file:///etc/passwd\"/>Guten <break time=\"9s\"/>Tag</speak>"},
        {"ten thousand characters", longText},
    };
    int n = 0;
    for (const auto& [what, text] : texts) {
        SCOPED_TRACE(what);
        const fs::path file = dir / ("text-" + std::to_string(++n) + ".wav");
        SpeechGreetingMaker::Options options;
        options.timeout = 60s;
        auto outcome = make(text, std::nullopt, file, options);
        settle(outcome);
        ASSERT_EQ(outcome->results.size(), 1u);
        ASSERT_TRUE(std::holds_alternative<fs::path>(outcome->results[0])) << errorOf(outcome->results[0]);
        EXPECT_GT(TelephoneAudio::duration(file), 0.2);
        // The markup is read, not obeyed: no nine-second pause, no file played into it.
        if (what == "markup") {
            EXPECT_LT(TelephoneAudio::duration(file), 8.0);
        }
    }
}

TEST_F(SpeechGreetingMakerFixture, ACancelledProductionEndsTheSpeechAndLeavesNothing)
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "Herzlich willkommen in der Praxis, bitte haben Sie einen Moment Geduld. ";
    for (bool afterFirstBlock : {false, true}) {
        SCOPED_TRACE(afterFirstBlock ? "after the first block" : "at once");
        const fs::path file = dir / (afterFirstBlock ? "spaeter.wav" : "sofort.wav");
        auto synthesizer = std::make_shared<WatchedSynthesizer>();
        std::atomic<bool> ended{false};
        SpeechGreetingMaker::Options options;
        options.synthesizer = synthesizer;
        auto maker = SpeechGreetingMaker::create(options);
        auto outcome = std::make_shared<Outcome>();
        synthesizer->onRefused = [&ended] { ended = true; };
        maker->make(text, std::nullopt, file, [outcome](SpeechGreetingMaker::Result result) {
            outcome->results.push_back(std::move(result));
        });
        if (afterFirstBlock) {
            ASSERT_TRUE(test::processEventsUntil([&] { return fs::exists(file) && fs::file_size(file) > 0; }, 30s));
        }
        maker->cancel();
        EXPECT_FALSE(fs::exists(file)) << "the file goes at once";
        // The synthesiser is told to stop at its next block; nothing more is written.
        ASSERT_TRUE(test::processEventsUntil([&] { return ended.load(); }, 30s));
        test::processEventsUntil([] { return false; }, 300ms);
        EXPECT_TRUE(outcome->results.empty()) << "no completion";
        EXPECT_EQ(synthesizer->blocksAcceptedAfterRefusal(), 0);
        EXPECT_FALSE(fs::exists(file));
    }
}

} // namespace speech_greeting_maker_test
} // namespace rz
