/*
 * Turns text into 16-bit samples with espeak-ng and lists the German voices it can load. The
 * public methods wrap their work in jobs for one Worker thread, which runs them in posting order;
 * the questions block until answered, while speak() returns at once and reports through its
 * handlers on that thread. The library is started by the first job that needs it. During a
 * synthesis it calls synthCallback, which finds the running speech through `current` and hands the
 * samples on.
 */
#include "platform/speech/EspeakSynthesizer.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

#include <pthread.h>

namespace rz {

namespace {

// The speech that the library's callback feeds; only ever touched on the worker thread.
struct Speaking {
    SpeechSynthesizer::AudioHandler onAudio;
    bool stopped = false;
};
// Points at a local of Worker::speak() for the length of one espeak_Synth call and is null between
// speeches.
thread_local Speaking* current = nullptr;

// Returning 1 aborts the synthesis, 0 lets it go on. A call with null samples or a count of 0
// carries no audio and leaves the speech running.
int synthCallback(short* samples, int count, espeak_EVENT*)
{
    if (!current || current->stopped)
        return 1;
    if (samples && count > 0 && !current->onAudio(std::span<const std::int16_t>(samples, std::size_t(count)))) {
        current->stopped = true;
        return 1; // stops the synthesis
    }
    return 0;
}

// The language codes of a voice: a list of (priority byte, code, NUL) ending in a 0 byte.
std::vector<std::string> languagesOf(const espeak_VOICE* voice)
{
    std::vector<std::string> codes;
    // `at` stands on a priority byte at each step: for the bytes 5 'd' 'e' 0 0, `code` is "de" and
    // `at` then lands on the closing 0.
    for (const char* at = voice->languages; at && *at;) {
        const char* code = at + 1;
        codes.emplace_back(code);
        at = code + std::strlen(code) + 1;
    }
    return codes;
}

// "gmw/de" gives "de"; without a slash the whole identifier is returned, and null gives an empty
// string, which selectVoice() refuses.
std::string baseName(const char* identifier)
{
    std::string id = identifier ? identifier : "";
    auto slash = id.rfind('/');
    return slash == std::string::npos ? id : id.substr(slash + 1);
}

} // namespace

struct EspeakSynthesizer::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs; // with mutex
    bool quitting = false;                  // with mutex
    std::thread thread;

    // Only on the worker thread:
    bool initialised = false;
    bool usable = false;
    int defaultRate = espeakRATE_NORMAL;
    std::optional<std::vector<SpeechVoice>> voices;

    Worker()
    {
        // Started in the body, when all members are initialised, because loop() uses them at once.
        thread = std::thread([this] { loop(); });
    }

    // Jobs still queued are run before the thread ends, so this waits for pending speeches too.
    ~Worker()
    {
        {
            std::lock_guard guard(mutex);
            quitting = true;
        }
        wake.notify_all();
        thread.join();
    }

    void post(std::function<void()> job)
    {
        {
            std::lock_guard guard(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_all();
    }

    // Blocks the caller until the worker has answered. Must not be called from a job or a speech
    // handler: the worker would wait for itself.
    template <typename Result>
    Result ask(std::function<Result()> question)
    {
        // Shared because std::function needs a copyable callable and a promise can only be moved.
        auto promise = std::make_shared<std::promise<Result>>();
        auto answer = promise->get_future();
        post([promise, question = std::move(question)] { promise->set_value(question()); });
        return answer.get();
    }

    void loop()
    {
        pthread_setname_np(pthread_self(), "reziziriza.spee");
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return quitting || !jobs.empty(); });
                // Empty after the wait means quitting; with jobs left, the loop goes on until they
                // are done.
                if (jobs.empty())
                    break;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs without the lock, so a job's handlers can post further jobs.
            job();
        }
        if (initialised && usable)
            espeak_Terminate();
    }

    // Starts the library on the first call and remembers the outcome; a failed start is not tried
    // again.
    bool ready()
    {
        if (!initialised) {
            initialised = true;
            usable = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) > 0;
            if (usable) {
                espeak_SetSynthCallback(synthCallback);
                // The 0 asks for the library's default, not the current value, so earlier speeches
                // do not affect it.
                defaultRate = espeak_GetParameter(espeakRATE, 0);
            }
        }
        return usable;
    }

    // Also serves as the test whether a voice loads. It changes the library's current voice, which
    // is why speak() selects its own each time.
    bool selectVoice(const std::string& identifier)
    {
        return !identifier.empty() && espeak_SetVoiceByName(identifier.c_str()) == EE_OK;
    }

    const std::vector<SpeechVoice>& listVoices()
    {
        if (voices)
            return *voices;
        // Filled in before ready(), so a failed start is cached as an empty list.
        voices.emplace();
        if (!ready())
            return *voices;
        std::vector<std::string> bases;
        for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
            const std::string identifier = (*voice)->identifier ? (*voice)->identifier : "";
            // MBROLA voices are listed but speak only with MBROLA and its data installed.
            if (identifier.rfind("mb/", 0) == 0)
                continue;
            for (const std::string& language : languagesOf(*voice)) {
                if (language.rfind("de", 0) != 0)
                    continue;
                const std::string id = baseName(identifier.c_str());
                if (std::find(bases.begin(), bases.end(), id) == bases.end() && selectVoice(id)) {
                    bases.push_back(id);
                    voices->push_back({id, language == "de" ? "Deutsch" : "Deutsch (" + language + ")", language});
                }
                // One matching language is enough: a voice is considered once, under its first
                // German code.
                break;
            }
        }
        // The numbered female and male variants of each German voice.
        std::vector<std::pair<std::string, std::string>> variants;
        espeak_VOICE spec{};
        spec.languages = "variant";
        // "!v/f2" becomes the file "f2" with the title "Frau 2"; variants with other names are
        // left out.
        static const std::regex numbered(R"(!v/([fm])([0-9]+))");
        for (const espeak_VOICE** voice = espeak_ListVoices(&spec); voice && *voice; ++voice) {
            std::cmatch match;
            if ((*voice)->identifier && std::regex_match((*voice)->identifier, match, numbered))
                variants.emplace_back(match[1].str() + match[2].str(),
                                      (match[1] == "f" ? "Frau " : "Mann ") + match[2].str());
        }
        std::sort(variants.begin(), variants.end());
        // Fixed before the loop appends to the same vector, so variants are not combined with
        // variants.
        const std::size_t baseCount = voices->size();
        for (std::size_t i = 0; i < baseCount; ++i) {
            // A copy, since push_back may move the elements. Base "de" with "f2" becomes "de+f2".
            const SpeechVoice base = (*voices)[i];
            for (const auto& [file, title] : variants) {
                const std::string id = base.identifier + "+" + file;
                if (selectVoice(id))
                    voices->push_back({id, base.name + " – " + title, base.language});
            }
        }
        return *voices;
    }

    // Calls onEnd exactly once: with false if the library or voice is unusable, the synthesis
    // fails or onAudio refused samples.
    void speak(const std::string& text, const std::string& voice, int rate, const AudioHandler& onAudio,
               const EndHandler& onEnd)
    {
        if (!ready() || !selectVoice(voice)) {
            onEnd(false);
            return;
        }
        espeak_SetParameter(espeakRATE, rate, 0);
        Speaking speaking{onAudio};
        current = &speaking;
        // The size counts the terminating NUL. In synchronous mode the call returns after the last
        // callback, so `speaking` outlives its use.
        const espeak_ERROR result = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                                 espeakCHARS_UTF8, nullptr, nullptr);
        current = nullptr;
        onEnd(result == EE_OK && !speaking.stopped);
    }
};

std::shared_ptr<EspeakSynthesizer> EspeakSynthesizer::shared()
{
    static std::shared_ptr<EspeakSynthesizer> synthesizer(new EspeakSynthesizer);
    return synthesizer;
}

EspeakSynthesizer::EspeakSynthesizer() : worker_(std::make_unique<Worker>()) {}

// Defined here, where Worker is complete, as unique_ptr needs for deleting it.
EspeakSynthesizer::~EspeakSynthesizer() = default;

std::vector<SpeechVoice> EspeakSynthesizer::germanVoices()
{
    Worker* worker = worker_.get();
    return worker->ask<std::vector<SpeechVoice>>([worker] { return worker->listVoices(); });
}

int EspeakSynthesizer::defaultRate()
{
    Worker* worker = worker_.get();
    return worker->ask<int>([worker] {
        worker->ready();
        return worker->defaultRate;
    });
}

void EspeakSynthesizer::speak(std::string text, std::string voice, int wordsPerMinute, AudioHandler onAudio,
                              EndHandler onEnd)
{
    // The raw pointer stays valid in the job because ~Worker() joins the thread before the members
    // go.
    Worker* worker = worker_.get();
    worker->post([worker, text = std::move(text), voice = std::move(voice), wordsPerMinute, onAudio = std::move(onAudio),
                  onEnd = std::move(onEnd)] { worker->speak(text, voice, wordsPerMinute, onAudio, onEnd); });
}

} // namespace rz
