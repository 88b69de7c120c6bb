// Recognises speech with one pocketsphinx model, for PocketsphinxRecognizer, which starts
// it once per recognition:
//     reziziriza-spracherkennung ACOUSTIC-MODEL LANGUAGE-MODEL DICTIONARY
// It loads the model and prints the sample rate it needs as one line, then reads mono 16-bit
// samples at that rate from standard input until its end, and prints the recognised words as
// one line. Exit status 0 on success; anything else (a model that does not load, a damaged
// model that makes the library end the process) is a failed recognition.
#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class Recognition {
public:
    explicit Recognition(ps_decoder_t* decoder) : decoder_(decoder) { ps_start_utt(decoder_); }

    void feed(const std::int16_t* samples, std::size_t count)
    {
        ps_process_raw(decoder_, samples, count, FALSE, FALSE);
        // Each stretch of speech is one utterance: a long message in one piece would make the
        // search slow and its result worse.
        const bool speech = ps_get_in_speech(decoder_) != 0;
        if (speech)
            inSpeech_ = true;
        else if (inSpeech_) {
            endUtterance();
            ps_start_utt(decoder_);
            inSpeech_ = false;
        }
    }

    std::string finish()
    {
        endUtterance();
        return text_;
    }

private:
    void endUtterance()
    {
        ps_end_utt(decoder_);
        std::int32_t score = 0;
        const char* words = ps_get_hyp(decoder_, &score);
        if (words && *words) {
            if (!text_.empty())
                text_ += ' ';
            text_ += words;
        }
    }

    ps_decoder_t* decoder_;
    bool inSpeech_ = false;
    std::string text_;
};

bool writeAll(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t written = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += std::size_t(written);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    err_set_logfp(nullptr);
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", argv[1], "-lm", argv[2], "-dict", argv[3], "-logfn",
                                   "/dev/null", nullptr);
    if (!config)
        return 3;
    ps_decoder_t* decoder = ps_init(config);
    if (!decoder) {
        cmd_ln_free_r(config);
        return 3;
    }
    const int rate = int(cmd_ln_float32_r(config, "-samprate"));
    if (rate <= 0 || !writeAll(std::to_string(rate) + "\n"))
        return 4;

    Recognition recognition(decoder);
    // A tenth of a second at a time, as the samples arrive.
    const std::size_t chunkBytes = std::size_t(rate / 10) * sizeof(std::int16_t);
    std::vector<std::uint8_t> pending;
    std::vector<std::uint8_t> buffer(chunkBytes);
    std::vector<std::int16_t> samples;
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return 5;
        if (got == 0)
            break;
        pending.insert(pending.end(), buffer.begin(), buffer.begin() + got);
        if (pending.size() < chunkBytes)
            continue;
        const std::size_t usable = pending.size() - pending.size() % sizeof(std::int16_t);
        samples.resize(usable / sizeof(std::int16_t));
        std::memcpy(samples.data(), pending.data(), usable);
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(usable));
        recognition.feed(samples.data(), samples.size());
    }
    if (pending.size() >= sizeof(std::int16_t)) {
        samples.resize(pending.size() / sizeof(std::int16_t));
        std::memcpy(samples.data(), pending.data(), samples.size() * sizeof(std::int16_t));
        recognition.feed(samples.data(), samples.size());
    }
    const std::string text = recognition.finish();
    ps_free(decoder);
    cmd_ln_free_r(config);
    return writeAll(text + "\n") ? 0 : 4;
}
