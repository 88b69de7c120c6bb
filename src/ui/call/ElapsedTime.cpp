/*
 * Keeps a timer text current by holding a subscription to the shared clock while it is running
 * with a valid start. Both setters first settle the subscription in follow, then refresh the text,
 * because update does nothing while unsubscribed.
 */
#include "ui/call/ElapsedTime.h"

#include "ui/call/CallClock.h"

namespace rz {

ElapsedTime::ElapsedTime(QObject* parent)
    : QObject(parent)
{
    connect(&CallClock::shared(), &CallClock::ticked, this, &ElapsedTime::update);
}

ElapsedTime::~ElapsedTime()
{
    // Gives back a subscription still held, so the shared clock's subscribe and unsubscribe calls
    // stay paired.
    if (subscribed_)
        CallClock::shared().unsubscribe();
}

void ElapsedTime::setSince(const QDateTime& since)
{
    if (since == since_)
        return;
    since_ = since;
    emit sinceChanged();
    follow();
    update();
}

void ElapsedTime::setRunning(bool running)
{
    if (running == running_)
        return;
    running_ = running;
    emit runningChanged();
    follow();
    update();
}

// The shared tick runs only for timers that count.
void ElapsedTime::follow()
{
    const bool wanted = running_ && since_.isValid();
    if (wanted == subscribed_)
        return;
    subscribed_ = wanted;
    if (wanted)
        CallClock::shared().subscribe();
    else
        CallClock::shared().unsubscribe();
}

void ElapsedTime::update()
{
    // A stopped timer keeps its last text.
    if (!subscribed_)
        return;
    const QString text = CallClock::elapsedText(since_.secsTo(CallClock::shared().now()));
    if (text == text_)
        return;
    text_ = text;
    emit textChanged();
}

} // namespace rz
