/*
 * Runs each recognition as a job in jobs_, keyed by a fresh id. start() creates the job and sets
 * two things going, the recogniser and a time-out, and both end in finish() on the main queue.
 * Whichever comes first removes the job; the later one finds no entry for its id and does nothing.
 */
#include "sounds/Transcriber.h"

#include "media/sound/TelephoneAudio.h"
#include "platform/desktop/MainThreadQueue.h"
#include "platform/speech/PocketsphinxRecognizer.h"

namespace rz {

namespace {

// Messages are read up to this length; what follows is not transcribed.
constexpr int longestSeconds = 15 * 60;

} // namespace

Transcriber::Transcriber(QObject* parent) : Transcriber(Options{}, parent) {}

Transcriber::Transcriber(Options options, QObject* parent) : QObject(parent), options_(std::move(options))
{
    // Filling both defaults here lets start() use the factory and the queue without checking them.
    if (!options_.makeRecognizer)
        options_.makeRecognizer = &Transcriber::systemRecognizer;
    if (!options_.mainQueue)
        options_.mainQueue = MainThreadQueue::instance();
}

Transcriber::~Transcriber()
{
    // Nobody is left to answer: the recognitions stop, their late answers find nothing.
    for (auto& [id, job] : jobs_) {
        if (job.task)
            job.task->cancel();
        if (job.timeout)
            job.timeout->cancel();
    }
}

void Transcriber::requestAccess(std::function<void(bool)> answer)
{
    MainThreadQueue::instance()->post([answer = std::move(answer)] { answer(true); });
}

void Transcriber::transcribe(const std::filesystem::path& file, Completion completion)
{
    start(file, std::move(completion));
}

std::unique_ptr<SpeechRecognizer> Transcriber::systemRecognizer()
{
    PocketsphinxRecognizer::Options options;
    options.model = SpeechModel::german();
    options.readAudio = [](const std::filesystem::path& file, int rate) {
        return TelephoneAudio::monoSamples(file, rate, longestSeconds);
    };
    return std::make_unique<PocketsphinxRecognizer>(std::move(options));
}

void Transcriber::start(const std::filesystem::path& file, Completion completion)
{
    std::unique_ptr<SpeechRecognizer> recognizer = options_.makeRecognizer();
    // Here the completion runs inside transcribe(), before it returns; no job or timer exists yet.
    if (!recognizer || !recognizer->isAvailable()) {
        completion(std::nullopt);
        return;
    }
    const QUuid id = QUuid::createUuid();
    // References into a std::map stay valid while other jobs are added or removed.
    Job& job = jobs_[id];
    job.recognizer = std::move(recognizer);
    job.completion = std::move(completion);

    QPointer<Transcriber> self(this);
    std::shared_ptr<SerialQueue> mainQueue = options_.mainQueue;
    // The callback only posts: self is looked at on the main queue and not where the recogniser
    // happens to answer.
    auto task = job.recognizer->recognize(file, [self, mainQueue, id](RecognitionResult result) {
        mainQueue->post([self, id, result = std::move(result)]() mutable {
            // A partial answer without error is not the answer yet.
            if (self && (result.isFinal || result.isError))
                self->finish(id, std::move(result.text));
        });
    });
    // Answers come through the main queue, so the job is still there.
    job.task = std::move(task);
    job.timeout = mainQueue->postAfter(options_.timeout, [self, id] {
        if (!self)
            return;
        auto found = self->jobs_.find(id);
        if (found == self->jobs_.end())
            return;
        // The recognition is cancelled first, as finish() destroys the job; an answer it still
        // gives finds no job.
        if (found->second.task)
            found->second.task->cancel();
        self->finish(id, std::nullopt);
    });
}

void Transcriber::finish(const QUuid& id, std::optional<std::string> text)
{
    auto it = jobs_.find(id);
    if (it == jobs_.end() || it->second.finished)
        return;
    it->second.finished = true;
    // The job leaves the map before the completion runs, so the caller may start another
    // transcription from there. After the completion no member is touched.
    Job job = std::move(it->second);
    jobs_.erase(it);
    if (job.timeout)
        job.timeout->cancel();

    std::optional<QString> answer;
    // " Hallo " is answered as "Hallo"; a text of white space alone counts as no answer.
    if (text) {
        QString trimmed = QString::fromStdString(*text).trimmed();
        if (!trimmed.isEmpty())
            answer = std::move(trimmed);
    }
    // The job (and its recogniser) is released before the caller hears the answer.
    Completion completion = std::move(job.completion);
    job = Job{};
    completion(std::move(answer));
}

} // namespace rz
