// Speech: the real-time factor of transcribing a message (pocketsphinx with the English test
// model of "pocketsphinx-en-us" standing in for a German one; the helper is single-threaded,
// so it runs on one core) and the time to render a spoken greeting of 20 words (espeak-ng,
// written as a WAV file). Targets: real-time factor at most 0.5, so that a 120 s message is
// done well inside the transcriber's 90 s; a 20-word greeting in at most 1 s.
// Run: build/bench/sounds/bench_sounds
#include "media/sound/TelephoneAudio.h"
#include "platform/engine/PrivateTempFolder.h"
#include "platform/speech/PocketsphinxRecognizer.h"
#include "sounds/SpeechGreetingMaker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace rz;

const fs::path englishModel = "/usr/share/pocketsphinx/model/en-us";
const fs::path goForward = "/usr/share/pocketsphinx/test/data/goforward.raw";

fs::path scratch(const std::string& name)
{
    auto folder = PrivateTempFolder::shared();
    return (folder ? *folder : fs::temp_directory_path()) / (std::to_string(::getpid()) + "-" + name);
}

// "go forward ten meters" (16 kHz) repeated with a second of silence between, `seconds`
// long in all, as the telephone WAV of a voice message: 8 kHz, as messages are stored.
fs::path message(int seconds)
{
    std::ifstream in(goForward, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> speech(bytes.size() / 2);
    std::memcpy(speech.data(), bytes.data(), speech.size() * 2);
    TelephoneAudio::Samples samples;
    while (samples.size() < std::size_t(seconds) * 8000) {
        for (std::size_t i = 0; i + 1 < speech.size(); i += 2)
            samples.push_back(std::int16_t((speech[i] + speech[i + 1]) / 2));
        samples.insert(samples.end(), 8000, 0);
    }
    samples.resize(std::size_t(seconds) * 8000);
    fs::path file = scratch("message-" + std::to_string(seconds) + ".wav");
    TelephoneAudio::writeWAV(samples, file);
    return file;
}

void Transcription(benchmark::State& state)
{
    const int seconds = int(state.range(0));
    const fs::path file = message(seconds);
    PocketsphinxRecognizer::Options options;
    options.model = SpeechModel::inFolder(englishModel);
    options.readAudio = [](const fs::path& path, int rate) { return TelephoneAudio::monoSamples(path, rate, 900); };
    if (!options.model || !PocketsphinxRecognizer::findHelper()) {
        state.SkipWithError("pocketsphinx-en-us or the helper program is missing");
        return;
    }
    PocketsphinxRecognizer recognizer(options);
    std::chrono::duration<double> spent{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::promise<RecognitionResult> answer;
        auto task = recognizer.recognize(file, [&](RecognitionResult result) { answer.set_value(std::move(result)); });
        RecognitionResult result = answer.get_future().get();
        spent += std::chrono::steady_clock::now() - start;
        if (!result.isFinal)
            state.SkipWithError("the recognition failed");
    }
    state.counters["audio_s"] = seconds;
    // Model loading included: every job loads its own.
    state.counters["real_time_factor"] = spent.count() / double(state.iterations()) / seconds;
    fs::remove(file);
}
BENCHMARK(Transcription)->Arg(10)->Arg(120)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The benchmark's own main thread: the maker's hand-offs wait here until it runs them; its
// time-out never fires.
class BenchMainQueue : public SerialQueue {
public:
    void post(std::function<void()> work) override
    {
        std::lock_guard guard(mutex_);
        jobs_.push_back(std::move(work));
        posted_.notify_all();
    }
    std::shared_ptr<Timer> postAt(SteadyTime, std::function<void()>) override
    {
        struct Never : Timer {
            void cancel() override {}
        };
        return std::make_shared<Never>();
    }
    SteadyTime now() const override { return SteadyClock::now(); }
    bool isCurrent() const override { return true; }
    const std::string& label() const override { return label_; }

    void runOne()
    {
        std::unique_lock lock(mutex_);
        posted_.wait(lock, [&] { return !jobs_.empty(); });
        auto work = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        work();
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> jobs_;
    std::string label_ = "bench.main";
};

void SpokenGreeting(benchmark::State& state)
{
    const std::string text = "Guten Tag und herzlich willkommen in der Praxis Doktor Sommer. Leider rufen Sie "
                             "außerhalb unserer Sprechzeiten an, bitte versuchen Sie es morgen wieder.";
    auto queue = std::make_shared<BenchMainQueue>();
    const fs::path file = scratch("greeting.wav");
    for (auto _ : state) {
        bool done = false;
        bool spoken = false;
        SpeechGreetingMaker::Options options;
        options.mainQueue = queue;
        SpeechGreetingMaker::create(options)->make(text, std::nullopt, file, [&](SpeechGreetingMaker::Result result) {
            done = true;
            spoken = std::holds_alternative<fs::path>(result);
        });
        while (!done)
            queue->runOne();
        if (!spoken)
            state.SkipWithError("nothing was spoken");
    }
    state.counters["words"] = 20;
    state.counters["audio_s"] = TelephoneAudio::duration(file);
    fs::remove(file);
}
BENCHMARK(SpokenGreeting)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
