#include "sip/SIPClient.h"

#include "media/audio/AudioIO.h"

#include <cmath>
#include <stdexcept>

namespace rz {

std::shared_ptr<SIPClient> SIPClient::create(Handler handler, Environment environment)
{
    auto client = std::shared_ptr<SIPClient>(new SIPClient(std::move(handler), std::move(environment)));
    // The engine's notices become `audioNotice` events, passed on unchanged. The callback
    // holds the client weakly, which is why it is set here and not in the constructor.
    if (client->audio_) {
        client->audio_->setOnNotice([weak = std::weak_ptr<SIPClient>(client)](const std::string& text) {
            if (auto self = weak.lock())
                self->emit(SIPEvent::audioNotice(text));
        });
    }
    return client;
}

SIPClient::SIPClient(Handler handler, Environment environment)
    : handler_(std::move(handler)), mainThread_(std::move(environment.mainThread)), queues_(std::move(environment.queues)),
      random_(std::move(environment.random)), arbiter_(std::move(environment.arbiter)),
      microphoneAuthorization_(std::move(environment.microphoneAuthorization))
{
    if (!mainThread_)
        throw std::invalid_argument("SIPClient needs a main-thread hand-off");
    if (!queues_)
        queues_ = realQueues();
    if (!random_)
        random_ = systemRandom();
    if (!arbiter_)
        arbiter_ = systemRoutingArbiter();
    queue_ = queues_->makeQueue("reziziriza.sip");
    if (environment.makeAudio)
        audio_ = environment.makeAudio();
}

SIPClient::~SIPClient()
{
    closeSocket();
}

void SIPClient::perform(std::function<void(SIPClient&)> work)
{
    queue_->post([weak = weak_from_this(), work = std::move(work)] {
        if (auto self = weak.lock())
            work(*self);
    });
}

void SIPClient::registerAccount(SIPConfig config)
{
    perform([config = std::move(config)](SIPClient& client) { client.startRegistration(config); });
}

void SIPClient::unregister()
{
    perform([](SIPClient& client) { client.stopRegistration(); });
}

void SIPClient::emit(SIPEvent event)
{
    // The handler is copied with the event: the main thread never reads client state.
    mainThread_([handler = handler_, event = std::move(event)] {
        if (handler)
            handler(event);
    });
}

namespace {

// Timer deadlines far beyond any sensible SIP time (a registrar may grant anything up to
// 2^32 - 1 seconds, or garbage) must not overflow the clock.
Duration clampedDelay(SIPClient::Seconds delay)
{
    constexpr double longest = 4294967296.0;
    const double seconds = delay.count();
    if (!(seconds > 0))
        return Duration::zero();
    return std::chrono::duration_cast<Duration>(SIPClient::Seconds(std::min(seconds, longest)));
}

} // namespace

std::shared_ptr<Timer> SIPClient::after(Seconds delay, std::function<void(SIPClient&)> work)
{
    return queue_->postAfter(clampedDelay(delay), [weak = weak_from_this(), work = std::move(work)] {
        if (auto self = weak.lock())
            work(*self);
    });
}

std::shared_ptr<Timer> SIPClient::repeating(Seconds every, std::function<void(SIPClient&)> work)
{
    // A zero period would spin the queue; the shortest SIP timer is far longer than this.
    const Duration period = std::max(clampedDelay(every), Duration(std::chrono::milliseconds(1)));
    return queue_->repeatEvery(period, [weak = weak_from_this(), work = std::move(work)] {
        if (auto self = weak.lock())
            work(*self);
    });
}

std::shared_ptr<Timer> SIPClient::repeatingWhile(Seconds every, std::function<bool(SIPClient&)> work)
{
    auto own = std::make_shared<std::weak_ptr<Timer>>();
    auto timer = repeating(every, [own, work = std::move(work)](SIPClient& client) {
        if (work(client))
            return;
        // The tick in progress holds the timer, even when the work has just let go of it.
        if (auto self = own->lock())
            self->cancel();
    });
    *own = timer;
    return timer;
}

std::string SIPClient::randomID(std::size_t length)
{
    return random_->token(length);
}

std::string SIPClient::newBranch()
{
    return "z9hG4bK" + randomID(16);
}

std::optional<AnnouncementPlan> SIPClient::busyPlan() const
{
    std::lock_guard guard(planLock_);
    return busyPlan_;
}

void SIPClient::setBusyPlan(std::optional<AnnouncementPlan> plan)
{
    std::unique_lock guard(planLock_);
    std::swap(busyPlan_, plan);
    guard.unlock();
    // The old plan's samples are freed outside the lock.
}

std::optional<std::vector<std::int16_t>> SIPClient::holdMusic() const
{
    std::lock_guard guard(planLock_);
    return holdMusic_;
}

void SIPClient::setHoldMusic(std::optional<std::vector<std::int16_t>> samples)
{
    std::lock_guard guard(planLock_);
    holdMusic_ = std::move(samples);
}

std::optional<int> SIPClient::callWaitingSeconds() const
{
    std::lock_guard guard(planLock_);
    return callWaitingSeconds_;
}

void SIPClient::setCallWaitingSeconds(std::optional<int> seconds)
{
    std::lock_guard guard(planLock_);
    callWaitingSeconds_ = seconds;
}

bool SIPClient::hdEnabled() const
{
    std::lock_guard guard(planLock_);
    return hdEnabled_;
}

void SIPClient::setHDEnabled(bool enabled)
{
    std::lock_guard guard(planLock_);
    hdEnabled_ = enabled;
}

std::vector<SIPLogEntry> SIPClient::logEntries() const
{
    std::lock_guard guard(logLock_);
    return logEntries_;
}

void SIPClient::setLogEntries(std::vector<SIPLogEntry> entries)
{
    std::lock_guard guard(logLock_);
    logEntries_ = std::move(entries);
    if (logEntries_.size() > logCapacity)
        logEntries_.erase(logEntries_.begin(), logEntries_.end() - static_cast<std::ptrdiff_t>(logCapacity));
}

} // namespace rz
