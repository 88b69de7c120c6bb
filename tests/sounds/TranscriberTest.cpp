/*
 * Drives a transcriber with a fake recogniser in virtual time, so that a ninety second time-out
 * passes without waiting. A test starts a job, hands results to the fake under that job's request
 * number, lets the main queue run its due work and then looks at the answers collected. Request
 * numbers count up from zero within one test. The tests hold the transcriber to one answer per
 * job, whether text, error, time-out or a missing recogniser ends it, and to none once it is
 * destroyed.
 */
#include "platform/engine/VirtualTime.h"
#include "platform/speech/FakeSpeechRecognizer.h"
#include "sounds/Transcriber.h"

#include <gtest/gtest.h>

#include <vector>

namespace rz {
namespace transcriber_test {

using namespace std::chrono_literals;

// A transcriber on a fake recogniser whose main thread is the test's, in virtual time.
class TranscriberFixture : public testing::Test {
protected:
    std::shared_ptr<VirtualTime> time = VirtualTime::create();
    // Work queued here runs when a test calls runDue() or advance(), so a test can look at the
    // state before an answer is delivered.
    std::shared_ptr<SerialQueue> main = time->makeQueue("main");
    FakeSpeechRecognizer speech;
    // Declared after the fake and the queue because it is built from both; being last, it is also
    // destroyed first.
    Transcriber transcriber{Transcriber::Options{speech.factory(), main, 90s}};

    struct Answers {
        // The number of entries shows how often the callback ran, while an empty optional is an
        // answer without text.
        std::vector<std::optional<QString>> received;
    };

    std::shared_ptr<Answers> transcribe(const std::filesystem::path& file = "/messages/a.wav")
    {
        // The callback shares ownership, so an answer that comes late still has a list to go to.
        auto answers = std::make_shared<Answers>();
        transcriber.transcribe(file, [answers](std::optional<QString> text) { answers->received.push_back(text); });
        return answers;
    }
};

TEST_F(TranscriberFixture, AnswersOnceWithTheTrimmedTextOrNothing)
{
    struct Case {
        const char* name;
        std::vector<RecognitionResult> results;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {"padded final text", {{" \t Guten Tag,\n hier  ist Anna\n", true, false}}, QString("Guten Tag,\n hier  ist Anna")},
        {"error with text", {{"Rückruf bitte", false, true}}, QString("Rückruf bitte")},
        {"error without text", {{std::nullopt, false, true}}, std::nullopt},
        {"silence", {{"  \n", true, false}}, std::nullopt},
        {"no text at all", {{std::nullopt, true, false}}, std::nullopt},
        {"partial results first", {{"Guten", false, false}, {"Guten Tag", true, false}}, QString("Guten Tag")},
        {"error after the final text", {{"Hallo", true, false}, {std::nullopt, false, true}}, QString("Hallo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fake, so the count before the call is the number the new request
        // will get.
        const std::size_t request = speech.requestCount();
        auto answers = transcribe();
        ASSERT_EQ(speech.requestCount(), request + 1);
        for (const RecognitionResult& result : c.results)
            speech.answer(request, result);
        EXPECT_TRUE(answers->received.empty()) << "answers arrive on the main thread";
        time->runDue();
        ASSERT_EQ(answers->received.size(), 1u);
        EXPECT_EQ(answers->received.front(), c.expected);
    }
    // Every job let its recogniser go.
    EXPECT_EQ(speech.recognizersAlive(), 0);
}

TEST_F(TranscriberFixture, NoAnswerInNinetySecondsCancelsAndAnswersNothingOnce)
{
    auto answers = transcribe();
    time->advance(89s);
    EXPECT_TRUE(answers->received.empty());
    EXPECT_FALSE(speech.cancelled(0));
    // 89 s and 1 s make exactly the 90 s of the options: the limit itself already counts as run
    // out.
    time->advance(1s);
    EXPECT_TRUE(speech.cancelled(0));
    ASSERT_EQ(answers->received.size(), 1u);
    EXPECT_EQ(answers->received.front(), std::nullopt);
    EXPECT_EQ(speech.recognizersAlive(), 0);

    // The cancelled recognition reports an error, and later even a text: nobody hears it.
    speech.answer(0, {std::nullopt, false, true});
    speech.answer(0, {"zu spät", true, false});
    time->advance(200s);
    EXPECT_EQ(answers->received.size(), 1u);
}

TEST_F(TranscriberFixture, AnAnswerBeforeTheTimeOutEndsTheJob)
{
    auto answers = transcribe();
    time->advance(30s);
    speech.answer(0, {"Bitte zurückrufen", true, false});
    // The clock now stands at 150 s, well past the limit, so a time-out still in force would have
    // shown.
    time->advance(120s);
    ASSERT_EQ(answers->received.size(), 1u);
    EXPECT_EQ(answers->received.front(), QString("Bitte zurückrufen"));
    EXPECT_FALSE(speech.cancelled(0)) << "the time-out found no job to cancel";
}

TEST_F(TranscriberFixture, TwoJobsAtOnceGetTheirOwnAnswers)
{
    auto first = transcribe("/messages/first.wav");
    auto second = transcribe("/messages/second.wav");
    ASSERT_EQ(speech.requestCount(), 2u);
    EXPECT_EQ(speech.file(0), "/messages/first.wav");
    EXPECT_EQ(speech.file(1), "/messages/second.wav");
    EXPECT_EQ(speech.recognizersAlive(), 2);

    speech.answer(1, {"zweite", true, false});
    time->runDue();
    ASSERT_EQ(second->received.size(), 1u);
    EXPECT_EQ(second->received.front(), QString("zweite"));
    EXPECT_TRUE(first->received.empty());

    // Both jobs reach their limit here, but the second has already been answered and must not be
    // cancelled.
    time->advance(90s);
    ASSERT_EQ(first->received.size(), 1u);
    EXPECT_EQ(first->received.front(), std::nullopt);
    EXPECT_TRUE(speech.cancelled(0));
    EXPECT_FALSE(speech.cancelled(1));
}

TEST_F(TranscriberFixture, WithoutRecogniserTheAnswerIsNothingAtOnce)
{
    speech.setAvailable(false);
    auto answers = transcribe();
    // No queue is run before this check: the answer comes within the call to transcribe() itself.
    ASSERT_EQ(answers->received.size(), 1u);
    EXPECT_EQ(answers->received.front(), std::nullopt);
    EXPECT_EQ(speech.requestCount(), 0u);
    EXPECT_EQ(speech.recognizersAlive(), 0);
    // A job that could not start must leave no time-out behind.
    EXPECT_EQ(time->pending(), 0u);
}

TEST_F(TranscriberFixture, AnswersForAGoneTranscriberFindNobody)
{
    auto answers = std::make_shared<int>(0);
    {
        // The inner block ends the transcriber's life with its request still open; destroying it
        // has to cancel that request.
        Transcriber shortLived{Transcriber::Options{speech.factory(), main, 90s}};
        shortLived.transcribe("/messages/a.wav", [answers](std::optional<QString>) { ++*answers; });
    }
    EXPECT_TRUE(speech.cancelled(0));
    speech.answer(0, {"Hallo", true, false});
    time->advance(100s);
    EXPECT_EQ(*answers, 0);
}

} // namespace transcriber_test
} // namespace rz
