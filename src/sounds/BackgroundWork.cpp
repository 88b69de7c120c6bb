/*
 * Runs each job on Qt's global thread pool.
 */
#include "sounds/BackgroundWork.h"

#include <QThreadPool>

namespace rz {

BackgroundWork threadPoolWork()
{
    return [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
}

} // namespace rz
