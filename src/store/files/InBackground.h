#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <type_traits>

namespace rz {

// Runs `work` on the global thread pool and hands its result to `apply` on the main thread,
// unless the owner is gone by then. For the store's own files only.
template <typename Result, typename Owner>
void inBackground(Owner* owner, std::type_identity_t<std::function<Result()>> work,
                  std::type_identity_t<std::function<void(Owner*, Result)>> apply)
{
    QPointer<Owner> guard(owner);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), apply = std::move(apply)]() mutable {
        Result result = work();
        // Without an application object there is no main thread to hand the result to.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [guard, apply = std::move(apply), result = std::move(result)]() mutable {
                if (Owner* alive = guard.data())
                    apply(alive, std::move(result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace rz
