/*
 * Recognises speech by talking to a helper process over a socket pair, one process and one thread
 * per recognition. recognize() hands a Recognition to Workers, whose thread calls run(): it spawns
 * the helper, reads the sample rate it wants, sends the audio, reads the text and reaps the
 * process. cancel() may come from another thread at any point; an atomic flag stops the loops, and
 * a mutex guards the process number so that the kill hits the right process. Failure and
 * cancellation both reach the handler as an error result.
 */
#include "platform/speech/PocketsphinxRecognizer.h"

#include "platform/engine/ProgramFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace rz {

namespace {

namespace fs = std::filesystem;

const fs::path helperName = "libexec/reziziriza/reziziriza-spracherkennung";
// How long one wait for the helper lasts before the cancel flag is looked at again.
constexpr int pollMilliseconds = 50;
// The rate line; anything longer is not our helper talking.
constexpr std::size_t longestRateLine = 16;

// One recognition: the worker thread's state and the helper it talks to.
class Recognition : public RecognitionTask, public std::enable_shared_from_this<Recognition> {
public:
    Recognition(PocketsphinxRecognizer::Options options, fs::path file, SpeechRecognizer::ResultHandler onResult)
        : options_(std::move(options)), file_(std::move(file)), onResult_(std::move(onResult))
    {
    }

    // Closes the socket when no helper was started; otherwise reapHelper() has closed it and set
    // it to -1.
    ~Recognition() override
    {
        if (socket_ >= 0)
            ::close(socket_);
    }

    // The flag is set before the lock is taken: spawnHelper() either sees it and starts nothing,
    // or has stored child_ by the time the lock is free here. The kill also frees a worker blocked
    // in send() or waiting for the helper's exit, where the flag is not polled.
    void cancel() override
    {
        cancelled_.store(true);
        std::lock_guard guard(mutex_);
        // Not yet reaped, so the number still names our helper.
        if (child_ > 0)
            ::kill(child_, SIGKILL);
    }

    void run()
    {
        std::optional<std::string> text = recognise();
        RecognitionResult result;
        // The flag is read again, so a cancel that arrives after the text was received still turns
        // the result into an error.
        result.isFinal = text.has_value() && !cancelled_.load();
        result.isError = !result.isFinal;
        if (result.isFinal)
            result.text = std::move(text);
        onResult_(std::move(result));
    }

private:
    std::optional<std::string> recognise()
    {
        if (!options_.model || !spawnHelper())
            return std::nullopt;
        std::optional<std::string> text = talk();
        // Runs after a failed talk() too, so no zombie is left. A text counts only if the helper
        // also exits with status 0.
        if (!reapHelper(!text.has_value()))
            return std::nullopt;
        return text;
    }

    bool spawnHelper()
    {
        fs::path helper = options_.helper;
        if (helper.empty()) {
            auto found = PocketsphinxRecognizer::findHelper();
            if (!found)
                return false;
            helper = *found;
        }
        // One socket serves both directions. Both ends are close-on-exec; the duplicates made for
        // standard input and output are not, so the helper keeps just those. Our copy of ends[1]
        // is closed after the spawn, as otherwise the helper's exit would not show as end of
        // stream.
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        socket_ = ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // Its own process group and default signals, so nothing of ours leaks into it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        const SpeechModel& model = *options_.model;
        std::string program = helper.string();
        std::string acoustic = model.acousticModel.string();
        std::string language = model.languageModel.string();
        std::string dictionary = model.dictionary.string();
        // posix_spawn wants mutable char pointers; the strings above own the memory and must live
        // until the call returns.
        char* arguments[] = {program.data(), acoustic.data(), language.data(), dictionary.data(), nullptr};
        pid_t child = 0;
        int spawned;
        {
            // Held across check, spawn and store, so cancel() cannot slip in between and miss the
            // new process.
            std::lock_guard guard(mutex_);
            spawned = cancelled_.load() ? ECANCELED
                                        : ::posix_spawn(&child, program.c_str(), &actions, &attributes, arguments, environ);
            if (spawned == 0)
                child_ = child;
        }
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(ends[1]);
        return spawned == 0;
    }

    // Rate line, audio, text; nothing when any step fails or the recognition was cancelled.
    std::optional<std::string> talk()
    {
        std::string received;
        // The line may arrive in pieces, so reading goes on until a newline is there; more than 16
        // bytes without one fail.
        while (received.find('\n') == std::string::npos) {
            if (received.size() > longestRateLine || !receive(received))
                return std::nullopt;
        }
        const std::size_t end = received.find('\n');
        int rate = 0;
        try {
            rate = std::stoi(received.substr(0, end));
        } catch (...) {
            return std::nullopt;
        }
        // Besides refusing nonsense, the lower bound keeps the chunk size below from becoming 0.
        if (rate < 4000 || rate > 96000)
            return std::nullopt;
        // Removes the line with its newline, for "16000\n" 6 bytes; anything received after it
        // stays as the start of the text.
        received.erase(0, end + 1);

        std::vector<std::int16_t> samples;
        // An exception leaving the worker thread would end the process. An unset reader throws as
        // well and ends here.
        try {
            samples = options_.readAudio(file_, rate);
        } catch (...) {
            return std::nullopt;
        }
        // A tenth of a second: at 16000 that is 1600 samples, so 4000 samples go out as 1600, 1600
        // and 800.
        const std::size_t chunk = std::size_t(rate / 10);
        for (std::size_t at = 0; at < samples.size(); at += chunk) {
            const std::size_t count = std::min(chunk, samples.size() - at);
            if (cancelled_.load() || !sendAll(samples.data() + at, count * sizeof(std::int16_t)))
                return std::nullopt;
        }
        ::shutdown(socket_, SHUT_WR);
        // Shutting down only the sending side tells the helper that the audio is complete and
        // leaves the other direction open for its text.
        for (;;) {
            if (!receive(received))
                break;
        }
        // receive() returns false for end, error and cancel alike. The final newline tells a whole
        // text from one cut off; a lone newline is a valid, empty text.
        if (cancelled_.load() || received.empty() || received.back() != '\n')
            return std::nullopt;
        received.pop_back();
        return received;
    }

    // Appends what the helper says next; false at its end, on an error or when cancelled.
    bool receive(std::string& into)
    {
        char buffer[4096];
        for (;;) {
            if (cancelled_.load())
                return false;
            pollfd watch{socket_, POLLIN, 0};
            int ready = ::poll(&watch, 1, pollMilliseconds);
            if (ready < 0 && errno != EINTR)
                return false;
            // A timeout or an interrupting signal leads back to the check of the cancel flag.
            if (ready <= 0)
                continue;
            ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // 0 is the orderly end of the stream, below 0 a real error.
            if (got <= 0)
                return false;
            into.append(buffer, std::size_t(got));
            return true;
        }
    }

    // send() may take only part of the data, so the loop goes on with the rest; false means the
    // helper is gone or the socket failed.
    bool sendAll(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        while (size > 0) {
            // MSG_NOSIGNAL: a helper that died must not take us with it through SIGPIPE.
            ssize_t sent = ::send(socket_, bytes, size, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            bytes += sent;
            size -= std::size_t(sent);
        }
        return true;
    }

    // Waits for the helper to end (killing it first when the recognition already failed) and
    // tells whether it succeeded.
    bool reapHelper(bool kill)
    {
        pid_t child;
        {
            std::lock_guard guard(mutex_);
            child = child_;
            if (kill && child > 0)
                ::kill(child, SIGKILL);
        }
        // No process was started, so there is nothing to wait for.
        if (child <= 0)
            return false;
        // Closing our end ends a helper still waiting for samples.
        ::close(socket_);
        socket_ = -1;
        siginfo_t info{};
        // Wait without reaping first: until the helper is reaped, cancel() may still kill it
        // by its number without hitting another process.
        while (::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        {
            std::lock_guard guard(mutex_);
            // Cleared before waitpid() releases the number: from here on cancel() no longer kills,
            // and the system may reuse the number.
            child_ = 0;
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A helper ended by a signal, such as our own SIGKILL, counts as failed.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    PocketsphinxRecognizer::Options options_;
    fs::path file_;
    SpeechRecognizer::ResultHandler onResult_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    pid_t child_ = 0; // with mutex_; 0 once reaped
    int socket_ = -1;
};

// The worker threads of all recognitions. They are joined, not left running: when the
// process ends, unfinished recognitions are cancelled and waited for.
class Workers {
public:
    static Workers& instance()
    {
        static Workers workers;
        return workers;
    }

    // The thread holds the recognition, so it runs on even if the caller drops the task.
    void start(const std::shared_ptr<Recognition>& recognition)
    {
        std::lock_guard guard(mutex_);
        // Finished threads are collected just here, so the last ones stay in the list until the
        // next start or the end. A handler may start a recognition from its own worker thread:
        // that thread's `done` is still false, so it does not join itself.
        reapFinished();
        auto done = std::make_shared<std::atomic<bool>>(false);
        threads_.push_back(Entry{recognition, done, std::thread([recognition, done] {
                                     recognition->run();
                                     done->store(true);
                                 })});
    }

    ~Workers()
    {
        std::lock_guard guard(mutex_);
        // All are cancelled before the first join, so they wind down side by side instead of one
        // after the other.
        for (Entry& entry : threads_) {
            if (auto recognition = entry.recognition.lock())
                recognition->cancel();
        }
        for (Entry& entry : threads_)
            entry.thread.join();
    }

private:
    struct Entry {
        // Weak, so that a finished recognition and its handler are not kept alive by an entry
        // still waiting to be collected.
        std::weak_ptr<Recognition> recognition;
        std::shared_ptr<std::atomic<bool>> done;
        std::thread thread;
    };

    void reapFinished()
    {
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex mutex_;
    std::list<Entry> threads_;
};

} // namespace

PocketsphinxRecognizer::PocketsphinxRecognizer(Options options) : options_(std::move(options)) {}

// The helper is not looked for here; if it is missing, recognize() reports an error result.
bool PocketsphinxRecognizer::isAvailable() const
{
    return options_.model.has_value() && options_.readAudio;
}

// Returns at once; the handler runs later on the worker thread. The options are copied, so the
// recogniser may be destroyed meanwhile.
std::shared_ptr<RecognitionTask> PocketsphinxRecognizer::recognize(const fs::path& file, ResultHandler onResult)
{
    auto recognition = std::make_shared<Recognition>(options_, file, std::move(onResult));
    Workers::instance().start(recognition);
    return recognition;
}

std::optional<fs::path> PocketsphinxRecognizer::findHelper()
{
    return ProgramFiles::find(helperName);
}

} // namespace rz
