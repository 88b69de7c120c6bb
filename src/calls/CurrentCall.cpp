/*
 * Holds the current, waiting and held calls with the mode and the shown flag, and tells observers
 * what moved. New values come in through the apply functions, which store them, send a signal for
 * each differing part and finish with the general changed. User edits run the other way: a changed
 * copy goes to edited_, and current_ stays as it is until a call is applied. The shown flag is set
 * by show and falls when the current call becomes idle.
 */
#include "calls/CurrentCall.h"

#include <utility>

namespace rz {

CurrentCall::CurrentCall(std::function<void(const Call&)> edited, QObject* parent)
    : QObject(parent)
    , edited_(std::move(edited))
{
}

void CurrentCall::apply(Call current)
{
    const Call old = std::exchange(current_, std::move(current));
    if (announceCurrent(old))
        emit changed();
}

void CurrentCall::apply(Call current, std::optional<Call> waiting, std::optional<Call> held)
{
    // Taken by value, since a caller may pass our own fields. Every value is in place before
    // the first signal, so whatever a signal sets off reads the calls as they are now.
    const Call old = std::exchange(current_, std::move(current));
    // Both comparisons must come before the moves below, which overwrite the old values and empty
    // the parameters.
    const bool waitingMoved = waiting_ != waiting;
    const bool heldMoved = held_ != held;
    waiting_ = std::move(waiting);
    held_ = std::move(held);
    bool any = announceCurrent(old);
    if (waitingMoved)
        emit waitingChanged();
    if (heldMoved)
        emit heldChanged();
    // When a waiting call becomes current and the current one becomes held, all three places
    // change, yet changed is sent once, after the specific signals.
    if (any || waitingMoved || heldMoved)
        emit changed();
}

void CurrentCall::applyWaiting(const std::optional<Call>& waiting)
{
    // The current and held calls are passed back unchanged and compare equal, so at most
    // waitingChanged and changed follow.
    apply(current_, waiting, held_);
}

void CurrentCall::applyHeld(const std::optional<Call>& held)
{
    apply(current_, waiting_, held);
}

void CurrentCall::applyMode(CallMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    emit modeChanged();
    emit changed();
}

void CurrentCall::show()
{
    // An idle call can't be shown, and a repeated request sends nothing. Replacing one running
    // call directly with another keeps the flag set.
    if (shown_ || current_.isIdle())
        return;
    shown_ = true;
    emit shownChanged();
    emit changed();
}

bool CurrentCall::announceCurrent(const Call& old)
{
    const Call& now = current_;
    // The comparison covers the whole call, so a change in a field without its own signal, such as
    // contact or blocked, still returns true and leads to changed.
    if (old == now)
        return false;
    // A call that ends is no longer shown, before anything its end sets off looks.
    if (shown_ && now.isIdle()) {
        shown_ = false;
        emit shownChanged();
    }
    if (old.state != now.state)
        emit stateChanged();
    if (old.number != now.number)
        emit numberChanged();
    if (old.name != now.name)
        emit nameChanged();
    if (old.isVIP != now.isVIP)
        emit isVIPChanged();
    if (old.direction != now.direction)
        emit directionChanged();
    if (old.startedAt != now.startedAt)
        emit startedAtChanged();
    if (old.memo != now.memo)
        emit memoChanged();
    if (old.callbackNeeded != now.callbackNeeded)
        emit callbackNeededChanged();
    if (old.dtmfTyped != now.dtmfTyped)
        emit dtmfTypedChanged();
    if (old.isMuted != now.isMuted)
        emit isMutedChanged();
    if (old.remoteRinging != now.remoteRinging)
        emit remoteRingingChanged();
    if (old.isHeld != now.isHeld)
        emit isHeldChanged();
    if (old.holdPending != now.holdPending)
        emit holdPendingChanged();
    if (old.remoteHeld != now.remoteHeld)
        emit remoteHeldChanged();
    if (old.isHD != now.isHD)
        emit isHDChanged();
    if (old.transferring != now.transferring)
        emit transferringChanged();
    if (old.announcementStatus != now.announcementStatus)
        emit announcementStatusChanged();
    if (old.activeAnnouncement != now.activeAnnouncement)
        emit activeAnnouncementChanged();
    if (old.announcementReason != now.announcementReason)
        emit announcementReasonChanged();
    return true;
}

void CurrentCall::setMemo(const QString& memo)
{
    // Editing a copy keeps current_ equal to what was last announced. Had the memo been written
    // here directly, a later apply would find no difference and memoChanged would not be sent.
    Call next = current_;
    next.memo = memo;
    edited_(next);
}

void CurrentCall::setCallbackNeeded(bool needed)
{
    Call next = current_;
    next.callbackNeeded = needed;
    edited_(next);
}

} // namespace rz
