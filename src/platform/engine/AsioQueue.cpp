#include "platform/engine/AsioQueue.h"

#include "platform/engine/AudioThreadPriority.h"

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <pthread.h>
#include <thread>

namespace rz {

struct AsioQueue::Impl {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning{context.get_executor()};
    std::thread thread;
};

namespace {

// The handle the owner keeps. The steady_timer itself lives only inside the pending wait,
// on the queue's thread; the handle reaches it through the queue, never directly, so that
// no Asio object is touched from two threads.
class AsioTimer : public Timer {
public:
    AsioTimer(std::weak_ptr<AsioQueue::Impl> queue, std::weak_ptr<asio::steady_timer> timer)
        : queue_(std::move(queue)), timer_(std::move(timer))
    {
    }

    void cancel() override
    {
        if (cancelled_->exchange(true))
            return;
        // Release the wait early instead of letting it sleep until its deadline.
        if (auto queue = queue_.lock()) {
            asio::post(queue->context, [timer = timer_] {
                if (auto t = timer.lock())
                    t->cancel();
            });
        }
    }

    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);

private:
    std::weak_ptr<AsioQueue::Impl> queue_;
    std::weak_ptr<asio::steady_timer> timer_;
};

} // namespace

AsioQueue::AsioQueue(std::string label, std::function<void()> onStart) : label_(std::move(label)), impl_(std::make_shared<Impl>())
{
    // The thread keeps the context alive: a queue released from its own work lets the thread
    // finish that job after the AsioQueue object is gone.
    impl_->thread = std::thread([impl = impl_, name = label_, onStart = std::move(onStart)] {
        // Thread names are limited to 15 characters; the end of the label is the telling part.
        std::string shortName = name.size() > 15 ? name.substr(name.size() - 15) : name;
        pthread_setname_np(pthread_self(), shortName.c_str());
        if (onStart)
            onStart();
        impl->context.run();
    });
}

AsioQueue::~AsioQueue()
{
    impl_->keepRunning.reset();
    impl_->context.stop();
    if (impl_->thread.get_id() == std::this_thread::get_id())
        impl_->thread.detach(); // released from its own work: the thread ends after this job
    else if (impl_->thread.joinable())
        impl_->thread.join();
}

void AsioQueue::post(std::function<void()> work)
{
    asio::post(impl_->context, std::move(work));
}

std::shared_ptr<Timer> AsioQueue::postAt(SteadyTime deadline, std::function<void()> work)
{
    auto timer = std::make_shared<asio::steady_timer>(impl_->context, deadline);
    auto handle = std::make_shared<AsioTimer>(impl_, timer);
    timer->async_wait([timer, cancelled = handle->cancelled_, work = std::move(work)](const std::error_code& error) {
        if (!error && !cancelled->load())
            work();
    });
    return handle;
}

asio::io_context* AsioQueue::ioContext()
{
    return &impl_->context;
}

bool AsioQueue::isCurrent() const
{
    return impl_->thread.get_id() == std::this_thread::get_id();
}

namespace {

class AsioQueueFactory : public QueueFactory {
public:
    explicit AsioQueueFactory(AudioThreadHook audioThread) : audioThread_(std::move(audioThread)) {}

    std::shared_ptr<SerialQueue> makeQueue(const std::string& label) override
    {
        return std::make_shared<AsioQueue>(label);
    }

    std::shared_ptr<SerialQueue> makeAudioQueue(const std::string& label) override
    {
        if (!audioThread_)
            return makeQueue(label);
        return std::make_shared<AsioQueue>(label, [hook = audioThread_, label] { hook(label); });
    }

private:
    AudioThreadHook audioThread_;
};

} // namespace

std::shared_ptr<QueueFactory> realQueues()
{
    static auto factory = std::make_shared<AsioQueueFactory>(raiseAudioThread);
    return factory;
}

std::shared_ptr<QueueFactory> realQueues(AudioThreadHook audioThread)
{
    return std::make_shared<AsioQueueFactory>(std::move(audioThread));
}

} // namespace rz
