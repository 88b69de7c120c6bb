/*
 * Gives the running call timers one shared second tick and one source of time. Users pair
 * subscribe() with unsubscribe(); the count in users_ starts the QTimer with the first and stops
 * it with the last. The tick carries no time itself: listeners read now() and can format a span
 * with elapsedText().
 */
#include "ui/call/CallClock.h"

#include "store/PhoneStore.h"
#include "ui/shared/SharedObjects.h"

#include <QJSEngine>

namespace rz {

CallClock::CallClock()
{
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &CallClock::tick);
}

CallClock& CallClock::shared()
{
    static CallClock* clock = new CallClock;  // lives as long as the process, like the objects it reads
    return *clock;
}

CallClock* CallClock::create(QQmlEngine*, QJSEngine*)
{
    CallClock* clock = &shared();
    // Without this the QML engine would own the object and delete it, while shared() still hands
    // it out.
    QJSEngine::setObjectOwnership(clock, QJSEngine::CppOwnership);
    return clock;
}

QDateTime CallClock::now() const
{
    if (clock_)
        return clock_();
    if (const PhoneStore* store = SharedObjects::get().store)
        return store->now().toDateTime();
    return QDateTime::currentDateTime();
}

void CallClock::subscribe()
{
    if (users_++ == 0) {
        timer_.start();
        emit runningChanged();
    }
}

void CallClock::unsubscribe()
{
    // The test before the decrement keeps a surplus call from taking the count to -1, from where
    // the next subscribe() would not start the timer.
    if (users_ > 0 && --users_ == 0) {
        timer_.stop();
        emit runningChanged();
    }
}

void CallClock::tick()
{
    emit ticked();
}

QString CallClock::elapsedText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    // 3723 s gives 1 hour, 3723 / 60 % 60 = 2 minutes and 3 seconds; below an hour the minutes
    // stay unpadded, so 67 s reads "1:07".
    const qint64 minutes = seconds / 60 % 60;
    const qint64 rest = seconds % 60;
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace rz
