/*
 * Drives a SIP client on real queues and collects what it reports for a test to examine. The
 * client's events are appended to one list under a mutex, and each arrival wakes the waiting
 * methods, so the test's thread can read or wait while another thread delivers. The log readers
 * leave that list alone and ask the client itself.
 */
#include "RealTimeClient.h"

#include "media/audio/AudioIO.h"

#include <algorithm>
#include <regex>

namespace rz::test {

RealTimeClient::RealTimeClient(std::shared_ptr<AudioBackend> sound, std::shared_ptr<QueueFactory> queues)
{
    if (!queues)
        queues = realQueues();
    main_ = queues->makeQueue("test.main");
    SIPClient::Environment environment;
    environment.queues = queues;
    environment.mainThread = [main = main_](std::function<void()> work) { main->post(std::move(work)); };
    if (sound)
        environment.makeAudio = [queues, sound] { return AudioIO::create({queues, sound}); };
    client = SIPClient::create(
        [this](const SIPEvent& event) {
            std::lock_guard guard(mutex_);
            events_.push_back(event);
            changed_.notify_all();
        },
        std::move(environment));
}

RealTimeClient::~RealTimeClient()
{
    // Events still on their way must not reach a list that is gone.
    client.reset();
    std::mutex done;
    std::condition_variable drained;
    bool finished = false;
    // Posted to the queue that carries the events, behind those already on it, so once it has run
    // they have too. The wait gives up after two seconds.
    main_->post([&] {
        std::lock_guard guard(done);
        finished = true;
        drained.notify_all();
    });
    std::unique_lock lock(done);
    drained.wait_for(lock, std::chrono::seconds(2), [&] { return finished; });
}

std::vector<SIPEvent> RealTimeClient::events() const
{
    std::lock_guard guard(mutex_);
    return events_;
}

bool RealTimeClient::has(const SIPEvent& event) const
{
    std::lock_guard guard(mutex_);
    return std::find(events_.begin(), events_.end(), event) != events_.end();
}

bool RealTimeClient::waitFor(const SIPEvent& event, std::chrono::milliseconds limit)
{
    return waitFor([&](const std::vector<SIPEvent>& events) { return std::find(events.begin(), events.end(), event) != events.end(); },
                   limit);
}

bool RealTimeClient::waitFor(const std::function<bool(const std::vector<SIPEvent>&)>& done, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // The condition is tested before the first sleep, so an event that came earlier counts. It
    // runs with the mutex held and must not call events() or has(), which lock it again.
    return changed_.wait_for(lock, limit, [&] { return done(events_); });
}

std::uint16_t RealTimeClient::signallingPort() const
{
    static const std::regex contact("\nContact: <sip:[^@]*@127\\.0\\.0\\.1:([0-9]+)>");
    for (const auto& entry : client->logEntries()) {
        std::smatch match;
        // A sent message whose Contact ends in ":5070>" gives 5070.
        if (entry.outgoing && std::regex_search(entry.text, match, contact))
            return static_cast<std::uint16_t>(std::stoi(match[1]));
    }
    return 0;
}

std::vector<std::string> RealTimeClient::signalling() const
{
    std::vector<std::string> summaries;
    for (const auto& entry : client->logEntries())
        summaries.push_back((entry.outgoing ? "> " : "< ") + entry.summary);
    return summaries;
}

bool RealTimeClient::registrationSettled(const std::vector<SIPEvent>& events)
{
    return std::any_of(events.begin(), events.end(), [](const SIPEvent& e) {
        auto r = e.as<SIPEvent::Registration>();
        // One such event anywhere in the list is enough, even if a later one says registering
        // again.
        return r && r->status.state() != RegistrationStatus::State::registering;
    });
}

} // namespace rz::test
