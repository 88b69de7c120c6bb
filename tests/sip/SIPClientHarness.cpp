/*
 * Runs a SIP client on a virtual clock and carries its events to the test's own thread. Work the
 * client hands to its main thread is queued under a mutex and run only when a helper delivers it,
 * after the SIP queue has had its turn. Helpers either move the clock or keep it still while they
 * wait a bounded real time for datagrams. A test that drives the clock directly sees the resulting
 * events only after the next delivery.
 */
#include "SIPClientHarness.h"

#include "media/audio/AudioIO.h"
#include "media/net/NetUtil.h"

namespace rz::test {

SIPClientHarness::SIPClientHarness(std::uint64_t seed, SIPClient::Environment environment)
{
    environment.queues = time;
    // A random source given by the caller wins, and the seed is then unused.
    if (!environment.random)
        environment.random = std::make_shared<SeededRandom>(seed);
    environment.mainThread = [this](std::function<void()> work) {
        std::lock_guard guard(mutex_);
        handedOff_.push_back(std::move(work));
    };
    client = SIPClient::create(
        [this](const SIPEvent& event) {
            // The handler reads the client through internals(), so it must not run before create()
            // has returned and set the pointer. Queueing the work until deliver() ensures that.
            if (internals().queue()->isCurrent())
                handlerRanOnSIPQueue = true;
            events.push_back(event);
        },
        std::move(environment));
}

SIPClientHarness::SIPClientHarness(std::shared_ptr<AudioBackend> sound, std::uint64_t seed)
    // Called while the client is made, when `time` exists.
    : SIPClientHarness(seed, {.makeAudio = [this, sound] { return AudioIO::create({time, sound}); }})
{
}

void SIPClientHarness::deliver()
{
    while (true) {
        std::function<void()> work;
        {
            std::lock_guard guard(mutex_);
            if (handedOff_.empty())
                return;
            // The work is taken out under the lock but run after the lock is released. It may
            // therefore hand off more work without a deadlock, and the loop picks that up too.
            work = std::move(handedOff_.front());
            handedOff_.pop_front();
        }
        work();
    }
}

void SIPClientHarness::run()
{
    time->runDue();
    deliver();
}

void SIPClientHarness::advance(std::chrono::duration<double> span)
{
    time->advance(std::chrono::duration_cast<Duration>(span));
    deliver();
}

bool SIPClientHarness::waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const bool result = time->runUntil(
        [&] {
            // Events are delivered before each check, so a condition may depend on what the
            // handler has recorded.
            deliver();
            return done();
        },
        Duration::zero(), limit);
    deliver();
    return result;
}

std::optional<SIPTestPeer::Received> SIPClientHarness::receive(SIPTestPeer& peer, std::chrono::milliseconds limit)
{
    waitFor([&] { return peer.poll(); }, limit);
    return peer.take();
}

bool SIPClientHarness::deliver(SIPTestPeer& peer, const std::string& text, const IPv4Address& to)
{
    // The size is taken before sending, so that growth of the log shows that the datagram was
    // taken in. Any other entry logged meanwhile would end the wait as well.
    const std::size_t before = client->logEntries().size();
    peer.send(text, to);
    return waitFor([&] { return client->logEntries().size() > before; });
}

std::vector<RegistrationStatus> SIPClientHarness::registrations() const
{
    std::vector<RegistrationStatus> result;
    for (const SIPEvent& event : events) {
        if (auto registration = event.as<SIPEvent::Registration>())
            result.push_back(registration->status);
    }
    return result;
}

std::optional<RegistrationStatus> SIPClientHarness::lastRegistration() const
{
    auto all = registrations();
    if (all.empty())
        return std::nullopt;
    return all.back();
}

SIPConfig SIPClientHarness::account(const SIPTestPeer& registrar, const std::string& username, const std::string& password)
{
    SIPConfig config;
    config.username = username;
    config.password = password;
    config.displayName = "Büro";
    config.domain = NetUtil::ipString(registrar.address());
    config.port = registrar.port();
    return config;
}

} // namespace rz::test
