/*
 * Has a synthesiser speak a text into a mono WAV file and reports the path or an error through a
 * completion. make starts a time-out and the speech; take receives the samples and writes them,
 * and finishStep closes and judges the file when the speech ends or time runs out. cancel ends the
 * work without a report. Whichever of cancel and finishStep first sets done_ under the lock wins,
 * and the other does nothing.
 */
#include "sounds/SpeechGreetingMaker.h"

#include "media/sound/TelephoneAudio.h"
#include "platform/desktop/MainThreadQueue.h"
#include "platform/speech/EspeakSynthesizer.h"

#include <algorithm>
#include <cmath>

namespace rz {

namespace {

// Shorter results are no greeting: the voice did not really speak.
constexpr double shortestResult = 0.2;

// The one message for all failures, whether nothing was spoken, the result was too short or
// writing failed.
const char* const notSpoken =
    "Der Text konnte nicht vorgelesen werden. Ist eine deutsche Stimme installiert (Paket „espeak-ng-data“)?";

} // namespace

std::shared_ptr<SpeechGreetingMaker> SpeechGreetingMaker::create()
{
    return create(Options{});
}

std::shared_ptr<SpeechGreetingMaker> SpeechGreetingMaker::create(Options options)
{
    if (!options.synthesizer)
        options.synthesizer = EspeakSynthesizer::shared();
    if (!options.mainQueue)
        options.mainQueue = MainThreadQueue::instance();
    return std::shared_ptr<SpeechGreetingMaker>(new SpeechGreetingMaker(std::move(options)));
}

SpeechGreetingMaker::SpeechGreetingMaker(Options options) : options_(std::move(options)) {}

std::vector<SpeechVoice> SpeechGreetingMaker::germanVoices()
{
    return EspeakSynthesizer::shared()->germanVoices();
}

// The maker must be held by a shared_ptr, as create returns it, because the callbacks keep it
// alive. It serves one request: nothing here resets done_.
void SpeechGreetingMaker::make(const std::string& text, const std::optional<std::string>& voice,
                               const std::filesystem::path& destination, Completion completion)
{
    destination_ = destination;
    completion_ = std::move(completion);

    // Only voices the synthesiser lists are handed to it.
    const std::vector<SpeechVoice> voices = options_.synthesizer->germanVoices();
    std::string chosen = "de";
    if (!voices.empty())
        chosen = voices.front().identifier;
    if (voice && std::any_of(voices.begin(), voices.end(), [&](const SpeechVoice& v) { return v.identifier == *voice; }))
        chosen = *voice;
    const int rate = int(std::lround(options_.synthesizer->defaultRate() * rateFactor));

    auto self = shared_from_this();
    // The time-out holds the maker, so it lives at least until then.
    timeout_ = options_.mainQueue->postAfter(options_.timeout, [self] { self->finishStep(); });
    // The flag passed at the end is ignored, since the file itself shows whether speech came out.
    // The step is posted to the main queue, not run on the caller's thread.
    options_.synthesizer->speak(
        text, chosen, rate, [self](std::span<const std::int16_t> samples) { return self->take(samples); },
        [self](bool) { self->options_.mainQueue->post([self] { self->finishStep(); }); });
}

bool SpeechGreetingMaker::take(std::span<const std::int16_t> samples)
{
    if (samples.empty())
        return true;
    std::lock_guard guard(lock_);
    if (done_ || writeFailed_)
        return false;
    // Opened with the first samples only, so a voice that stays silent creates no file and
    // finishStep reports the failure.
    if (!file_) {
        file_ = std::make_unique<WavFileWriter>();
        if (!file_->open(destination_, options_.synthesizer->sampleRate(), 1, WavFileWriter::Creation::replace)) {
            writeFailed_ = true;
            return false;
        }
    }
    if (!file_->append(samples)) {
        writeFailed_ = true;
        return false;
    }
    return true;
}

void SpeechGreetingMaker::cancel()
{
    std::unique_ptr<WavFileWriter> file;
    {
        std::lock_guard guard(lock_);
        if (done_)
            return;
        done_ = true;
        // Moved out under the lock, so that closing the file does not hold up take.
        file = std::move(file_);
    }
    if (timeout_) {
        timeout_->cancel();
        timeout_.reset();
    }
    // The synthesis thread writes no more once done_ is set; the writer closes here.
    file.reset();
    std::error_code ignored;
    std::filesystem::remove(destination_, ignored);
    completion_ = nullptr;
}

void SpeechGreetingMaker::finishStep()
{
    std::unique_ptr<WavFileWriter> file;
    bool failed;
    {
        std::lock_guard guard(lock_);
        if (done_)
            return;
        done_ = true;
        file = std::move(file_);
        failed = writeFailed_;
    }
    if (timeout_) {
        timeout_->cancel();
        timeout_.reset();
    }
    // Writing the header's sizes may fail too, and then the file is no greeting.
    const bool written = file && file->isOpen() && file->finish() && !failed;
    // Closed before its duration is read below.
    file.reset();
    // Taken out of the member first, so what it captured is released when this call returns.
    Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (written && TelephoneAudio::duration(destination_) > shortestResult)
        completion(destination_);
    else
        completion(SIPError(notSpoken));
}

} // namespace rz
