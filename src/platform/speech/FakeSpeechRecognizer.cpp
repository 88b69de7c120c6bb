/*
 * Records recognition requests in one shared State, from which a test reads them and answers them
 * by index. The factory, its recognisers and their tasks each hold that State, so they may outlive
 * the FakeSpeechRecognizer. Requests are appended and not removed, which keeps an index valid for
 * the life of the State.
 */
#include "platform/speech/FakeSpeechRecognizer.h"

namespace rz {

struct FakeSpeechRecognizer::State {
    struct Request {
        std::filesystem::path file;
        SpeechRecognizer::ResultHandler onResult;
        bool cancelled = false;
    };
    mutable std::mutex mutex;
    bool available = true;
    int alive = 0;
    std::vector<Request> requests;
};

namespace {

using State = FakeSpeechRecognizer::State;

class FakeTask : public RecognitionTask {
public:
    FakeTask(std::shared_ptr<State> state, std::size_t index) : state_(std::move(state)), index_(index) {}
    void cancel() override
    {
        std::lock_guard guard(state_->mutex);
        // Only marks the request; answer() still calls the handler of a cancelled one.
        state_->requests[index_].cancelled = true;
    }

private:
    std::shared_ptr<State> state_;
    // An index rather than a pointer, because a growing vector moves its requests.
    std::size_t index_;
};

class FakeRecognizer : public SpeechRecognizer {
public:
    FakeRecognizer(std::shared_ptr<State> state, bool available) : state_(std::move(state)), available_(available)
    {
        std::lock_guard guard(state_->mutex);
        ++state_->alive;
    }
    ~FakeRecognizer() override
    {
        std::lock_guard guard(state_->mutex);
        --state_->alive;
    }

    bool isAvailable() const override { return available_; }

    // Records the request whatever isAvailable() says; the first one gets index 0.
    std::shared_ptr<RecognitionTask> recognize(const std::filesystem::path& file, ResultHandler onResult) override
    {
        std::lock_guard guard(state_->mutex);
        state_->requests.push_back({file, std::move(onResult), false});
        return std::make_shared<FakeTask>(state_, state_->requests.size() - 1);
    }

private:
    std::shared_ptr<State> state_;
    bool available_;
};

} // namespace

FakeSpeechRecognizer::FakeSpeechRecognizer() : state_(std::make_shared<State>()) {}

FakeSpeechRecognizer::Factory FakeSpeechRecognizer::factory()
{
    return [state = state_]() -> std::unique_ptr<SpeechRecognizer> {
        // Read in a scope of its own: the FakeRecognizer constructor takes the same non-recursive
        // mutex and would deadlock under this lock. The recogniser keeps this value, so a later
        // setAvailable() does not change it.
        bool available;
        {
            std::lock_guard guard(state->mutex);
            available = state->available;
        }
        return std::make_unique<FakeRecognizer>(state, available);
    };
}

void FakeSpeechRecognizer::setAvailable(bool available)
{
    std::lock_guard guard(state_->mutex);
    state_->available = available;
}

std::size_t FakeSpeechRecognizer::requestCount() const
{
    std::lock_guard guard(state_->mutex);
    return state_->requests.size();
}

std::filesystem::path FakeSpeechRecognizer::file(std::size_t request) const
{
    std::lock_guard guard(state_->mutex);
    // at() throws std::out_of_range for a request not made yet.
    return state_->requests.at(request).file;
}

bool FakeSpeechRecognizer::cancelled(std::size_t request) const
{
    std::lock_guard guard(state_->mutex);
    return state_->requests.at(request).cancelled;
}

// The handler is copied under the lock and called after it, so it may start or cancel requests
// itself. The copy stays in place for further answers.
void FakeSpeechRecognizer::answer(std::size_t request, RecognitionResult result)
{
    SpeechRecognizer::ResultHandler handler;
    {
        std::lock_guard guard(state_->mutex);
        handler = state_->requests.at(request).onResult;
    }
    if (handler)
        handler(std::move(result));
}

int FakeSpeechRecognizer::recognizersAlive() const
{
    std::lock_guard guard(state_->mutex);
    return state_->alive;
}

} // namespace rz
