/*
 * Runs work on the main thread by queueing it as events of the application object. Timed work is
 * first posted there too, and only then gets its Qt timer; the shared timer object carries a
 * cancellation across threads.
 */
#include "platform/desktop/MainThreadQueue.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>

namespace rz {

namespace {

class MainThreadTimer : public Timer {
public:
    // Only sets a flag: the Qt timer still fires, finds the flag and skips the work.
    void cancel() override { cancelled.store(true); }
    std::atomic<bool> cancelled{false};
};

} // namespace

std::shared_ptr<MainThreadQueue> MainThreadQueue::instance()
{
    static std::shared_ptr<MainThreadQueue> queue(new MainThreadQueue);
    return queue;
}

void MainThreadQueue::post(std::function<void()> work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued even when called on the main thread, so work never runs inside post().
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

std::shared_ptr<Timer> MainThreadQueue::postAt(SteadyTime deadline, std::function<void()> work)
{
    auto timer = std::make_shared<MainThreadTimer>();
    // The Qt timer is made on the main thread, whatever thread asks, so it belongs to the
    // event loop that runs it.
    post([this, deadline, timer, work = std::move(work)]() mutable {
        if (timer->cancelled.load())
            return;
        // Measured here, so time spent in the queue counts. Rounded up: 1.2 ms left becomes 2,
        // never early; a past deadline becomes 0.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now());
        int ms = int(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, std::numeric_limits<int>::max()));
        QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), [timer, work = std::move(work)] {
            if (!timer->cancelled.load())
                work();
        });
    });
    return timer;
}

bool MainThreadQueue::isCurrent() const
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace rz
