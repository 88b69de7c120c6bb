/*
 * Turns the event loop in slices of up to 20 ms and asks the condition between them.
 */
#include "support/qt/ProcessEventsUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace rz::test {

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked again because the last slice may have fulfilled it just as the limit passed.
    return done();
}

} // namespace rz::test
