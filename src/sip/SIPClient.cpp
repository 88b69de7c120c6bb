/*
 * Builds the client and wires its parts together, and holds the small services they share.
 * Creation fills in what the environment lacks, constructs the client and only then attaches what
 * needs a weak reference to it. From there, work from other threads reaches the SIP state by being
 * posted to the queue, while the standing settings are copied in and out under one lock.
 */
#include "sip/SIPClient.h"

#include "media/audio/AudioIO.h"
#include "media/sound/LoopPlayer.h"
#include "sip/SIPTexts.h"

#include <stdexcept>

namespace rz {

namespace {

constexpr double holdMusicPause = 1.0;

} // namespace

std::shared_ptr<SIPClient> SIPClient::create(Handler handler, Environment environment)
{
    // Checked before anything is built, so a failed creation leaves no queue or audio engine
    // behind.
    if (!environment.mainThread)
        throw std::invalid_argument("SIPClient needs a main-thread hand-off");
    if (!environment.queues)
        environment.queues = realQueues();
    if (!environment.random)
        environment.random = systemRandom();
    if (!environment.arbiter)
        environment.arbiter = systemRoutingArbiter();
    auto queue = environment.queues->makeQueue("reziziriza.sip");
    std::shared_ptr<AudioIO> audio = environment.makeAudio ? environment.makeAudio() : nullptr;
    // The queue and the engine are made first, because this call moves the environment away. The
    // constructor is private, which rules out make_shared.
    auto client = std::shared_ptr<SIPClient>(new SIPClient(std::move(handler), std::move(environment), std::move(queue), std::move(audio)));
    // Work and timers of every part run only while the client exists.
    client->core_.setLifeGuard(client);
    // The engine's notices become `audioNotice` events, passed on unchanged. The callback
    // holds the client weakly, which is why it is set here and not in the constructor.
    if (client->audio_) {
        // A strong reference here would form a cycle, the client owning the engine and the
        // engine's callback the client, and neither would ever be freed.
        client->audio_->setOnNotice([weak = std::weak_ptr<SIPClient>(client)](const std::string& text) {
            if (auto self = weak.lock())
                self->core_.emit(SIPEvent::audioNotice(text));
        });
    }
    return client;
}

// Members are initialized in the order the class declares them: the diagnostics take core_ and
// audio_, so both must stay declared before them. They are given the member audio_, since the
// parameter has already been moved from.
SIPClient::SIPClient(Handler handler, Environment environment, std::shared_ptr<SerialQueue> queue, std::shared_ptr<AudioIO> audio)
    : queues_(std::move(environment.queues)), audio_(std::move(audio)),
      core_(std::move(queue), std::move(environment.random), std::move(environment.mainThread), std::move(handler)),
      diagnostics_(core_, std::move(environment.arbiter), audio_, std::move(environment.microphoneAuthorization)),
      registration_(core_, [this] { closeSocket(); })
{
    // The socket is looked up at each send, so a replaced one is used without setting the
    // transport again. True means only that the bytes were handed to the socket, not that they
    // arrived.
    core_.setTransport([this](std::span<const std::uint8_t> bytes, const IPv4Address& to) {
        if (!socket_)
            return false;
        socket_->send(bytes, to);
        return true;
    });
}

SIPClient::~SIPClient()
{
    // Runs while all members still exist; they are destroyed only after this body.
    closeSocket();
}

void SIPClient::perform(std::function<void(SIPClient&)> work)
{
    // Work still queued when the client goes is dropped silently. While it runs, self keeps the
    // client alive, so the last reference may end here and the destructor then runs on the SIP
    // queue.
    core_.queue()->post([weak = weak_from_this(), work = std::move(work)] {
        if (auto self = weak.lock())
            work(*self);
    });
}

bool SIPClient::isConnected(const CallDialog& dialog) const
{
    // A waiting call is left out because nobody has answered it yet. An empty slot never matches,
    // as a reference has no null address.
    return isCurrent(dialog) || secondary_.get() == &dialog || held_.get() == &dialog;
}

std::shared_ptr<LoopPlayer> SIPClient::holdMusicPlayer(bool orSilence) const
{
    // Takes planLock_ itself, and that mutex is not recursive: neither this method nor the getters
    // and setters below may be called with the lock held.
    const auto music = holdMusic();
    if (music && !music->empty())
        return std::make_shared<LoopPlayer>(*music, holdMusicPause);
    if (orSilence)
        return std::make_shared<LoopPlayer>(std::span<const std::int16_t>(), holdMusicPause);
    return nullptr;
}

std::optional<AnnouncementPlan> SIPClient::busyPlan() const
{
    std::lock_guard guard(planLock_);
    // The copy is complete before the guard releases the lock, so a later setBusyPlan does not
    // change a plan already handed out.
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
    // Dialogs ask through the Owner interface, so this lock is also taken on their behalf.
    std::lock_guard guard(planLock_);
    return hdEnabled_;
}

void SIPClient::setHDEnabled(bool enabled)
{
    std::lock_guard guard(planLock_);
    hdEnabled_ = enabled;
}

} // namespace rz
