#pragma once

#include "media/sound/AnnouncementAction.h"
#include "store/contacts/Contact.h"
#include "store/history/CallDirection.h"
#include "store/records/PhoneCallState.h"
#include "store/records/TimePoint.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace rz {

// Everything the controller knows about one call: its party, how it runs, what the user
// noted, and what the rules did to it. The current call is one (idle while there is none),
// and so are the waiting and the held call, so a call keeps all of its own when it moves
// between those places. A default-made value is the empty call: ending a call puts exactly
// this in its place, so a field added here is cleared with the rest without further code.
// QML reads a waiting or held call as a value (Phone.waitingCaller.number).
struct Call {
    Q_GADGET
    Q_PROPERTY(QString number MEMBER number CONSTANT)
    // Empty when there is none.
    Q_PROPERTY(QString name READ nameText CONSTANT)
    Q_PROPERTY(rz::CallDirectionEnum::Value direction MEMBER direction CONSTANT)
    // Invalid while the call has not begun.
    Q_PROPERTY(QDateTime startedAt READ startedAtDateTime CONSTANT)
    Q_PROPERTY(QString memo MEMBER memo CONSTANT)
    Q_PROPERTY(bool callback MEMBER callbackNeeded CONSTANT)
    Q_PROPERTY(bool isVIP MEMBER isVIP CONSTANT)

public:
    // --- The party and the call's course. `state` carries the kind and the number; idle for
    // no call.
    PhoneCallState state;
    QString number;
    // The contact the number was found as, looked up once when the call began (and again only
    // when the contacts change): the caller's information and photo take it from here.
    std::optional<Contact> contact;
    // The contact's name, else the name the caller signalled.
    std::optional<QString> name;
    // The name is the caller's own word, not the user's: anyone can call himself
    // "Polizei 110", so wherever the number is not shown beside it, it is added.
    bool nameFromCaller = false;
    bool isVIP = false;
    CallDirection direction = CallDirection::outgoing;
    // When the call was connected; none while it rings or dials.
    std::optional<TimePoint> startedAt;

    // --- What the user did in the call.
    QString memo;
    bool callbackNeeded = false;
    // The keypad's characters sent (the last 40).
    QString dtmfTyped;
    bool isMuted = false;

    // --- The line's report of the call.
    bool remoteRinging = false;
    bool isHeld = false;
    bool holdPending = false;
    bool remoteHeld = false;
    // Held by us with hold music: the call itself stays up.
    bool localHoldActive = false;
    bool isHD = false;
    // A blind transfer is under way.
    bool transferring = false;

    // --- Announcements and rules, and the notes they leave in the history row.
    std::optional<AnnouncementAction> activeAnnouncement;
    std::optional<QString> announcementStatus;
    std::optional<QString> announcementReason;
    bool voicemailRecorded = false;
    // The caller was met as a blocked one.
    bool blocked = false;
    // A quick action's note for the call's history row.
    std::optional<QString> quickActionNote;
    // The call came back from the held place when the current one ended; the SIP client's
    // report that it resumed is then only an echo.
    bool resumedFromHold = false;

    // A new call with its party: not yet connected, nothing else set.
    static Call begun(PhoneCallState state, CallDirection direction, std::optional<QString> name, bool isVIP)
    {
        Call call;
        call.number = state.number();
        call.state = std::move(state);
        call.direction = direction;
        call.name = std::move(name);
        call.isVIP = isVIP;
        return call;
    }

    // A new call with the party as the user knows it: the contact's name and mark where the
    // number is one, else the name the caller signalled.
    static Call withParty(PhoneCallState state, CallDirection direction, const std::optional<Contact>& contact,
                          const std::optional<QString>& signalledName)
    {
        if (contact) {
            Call call = begun(std::move(state), direction, contact->displayName(), contact->isVip());
            call.contact = contact;
            return call;
        }
        Call call = begun(std::move(state), direction, signalledName, false);
        call.nameFromCaller = signalledName.has_value();
        return call;
    }

    // The call as it goes on when it becomes the current one again (from waiting or held):
    // connected, with its party, its start (else `now`), what the user noted and the notes of
    // its history row; the line's flags, the keypad's digits and a running announcement are
    // those of a fresh connection.
    Call resumed(TimePoint now) const
    {
        Call call = begun(PhoneCallState::connected(number), direction, name, isVIP);
        call.nameFromCaller = nameFromCaller;
        call.contact = contact;
        call.startedAt = startedAt.value_or(now);
        call.memo = memo;
        call.callbackNeeded = callbackNeeded;
        call.announcementReason = announcementReason;
        call.voicemailRecorded = voicemailRecorded;
        call.blocked = blocked;
        call.quickActionNote = quickActionNote;
        return call;
    }

    bool isIdle() const { return state.kind() == PhoneCallState::Kind::idle; }
    QString nameText() const { return name.value_or(QString()); }
    QDateTime startedAtDateTime() const { return startedAt ? startedAt->toDateTime() : QDateTime(); }

    bool operator==(const Call&) const = default;
};

} // namespace rz
