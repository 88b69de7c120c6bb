#pragma once

#include "store/PhoneStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <functional>

namespace rz {

// Runs `work` on the global thread pool and hands its result to `apply` on the main thread,
// unless the store is gone by then. For the store's own files only.
template <typename Result>
void inBackground(PhoneStore* store, std::function<Result()> work, std::function<void(PhoneStore*, Result)> apply)
{
    QPointer<PhoneStore> guard(store);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), apply = std::move(apply)]() mutable {
        Result result = work();
        // Without an application object there is no main thread to hand the result to.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [guard, apply = std::move(apply), result = std::move(result)]() mutable {
                if (PhoneStore* alive = guard.data())
                    apply(alive, std::move(result));
            },
            Qt::QueuedConnection);
    });
}

} // namespace rz
