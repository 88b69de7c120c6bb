#pragma once

#include "platform/speech/SpeechRecognizer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace rz {

// Speech recognition in memory for tests: every recogniser made by factory() records its
// requests here, and the test answers them when it likes (answer), as often as it likes.
// Thread-safe; handlers run on the thread that calls answer(), with no lock held.
class FakeSpeechRecognizer {
public:
    using Factory = std::function<std::unique_ptr<SpeechRecognizer>()>;

    FakeSpeechRecognizer();

    // Makes recognisers that report to this object.
    Factory factory();
    // Recognisers made from now on are (not) available.
    void setAvailable(bool available);

    std::size_t requestCount() const;
    std::filesystem::path file(std::size_t request) const;
    bool cancelled(std::size_t request) const;
    // Hands `result` to the request's handler.
    void answer(std::size_t request, RecognitionResult result);
    // Recognisers made and not yet released.
    int recognizersAlive() const;

    struct State; // shared with the recognisers and tasks

private:
    std::shared_ptr<State> state_;
};

} // namespace rz
