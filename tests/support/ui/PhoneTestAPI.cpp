/*
 * Turns the plain strings, numbers and flags of a QML test into states of the real
 * PhoneController. Raw strings go through parsed and optional texts through optionalText; the
 * result reaches the controller through its test peer, through editCall for fields of the current
 * call, or through call() for the waiting and the held party. Time is the TestPhone's own, so
 * delays run only when a test asks for them with advance, and notifications reads back what the
 * fake notifier recorded.
 */
#include "support/ui/PhoneTestAPI.h"

#include "platform/desktop/FakeCallNotifier.h"
#include "store/records/RawEnum.h"
#include "support/calls/PhoneControllerTestPeer.h"
#include "support/calls/TestPhone.h"

namespace rz::test {

namespace {

// QML hands over a QString in any case, so the empty string has to stand for "no text" in names,
// notices and announcement lines.
std::optional<QString> optionalText(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A raw value the test got wrong is a fault of the test, not a state to show.
template <typename E>
E parsed(const QString& raw, const char* what)
{
    // The lookup gives no value for an unknown word. qFatal then ends the whole test program, so
    // the dereference below is reached only with a value.
    std::optional<E> value = fromRawValue<E>(raw);
    if (!value)
        qFatal("Harness.phone: „%s“ is no %s", qPrintable(raw), what);
    return *value;
}

} // namespace

// Keeps references only: the TestPhone, and with it its controller, must outlive this object.
PhoneTestAPI::PhoneTestAPI(TestPhone& phone, QObject* parent)
    : QObject(parent)
    , phone_(phone)
    , controller_(phone.controller())
{
}

void PhoneTestAPI::reset()
{
    PhoneControllerTestPeer peer(controller_);
    // A default Call with both optionals empty replaces whatever a test left behind in one step,
    // so no waiting or held party survives into the next test.
    controller_.call()->apply(Call(), std::nullopt, std::nullopt);
    peer.setRegistration(RegistrationStatus::off());
    peer.setMode(CallMode::sip);
    peer.setAudioNotice(std::nullopt);
    controller_.setLastErrorText(QString());
    // Comes last so that work set off by the changes above is done before the test goes on.
    phone_.settle();
}

void PhoneTestAPI::setMode(const QString& mode)
{
    PhoneControllerTestPeer(controller_).setMode(parsed<CallMode>(mode, "call mode"));
}

void PhoneTestAPI::setRegistration(const QString& state, const QString& message)
{
    RegistrationStatus status;
    // The switch names each state and has no default. The message is used for "failed" alone; with
    // "registered" it is dropped.
    switch (parsed<RegistrationStateEnum::Value>(state, "registration state")) {
    case RegistrationStateEnum::Value::off:
        status = RegistrationStatus::off();
        break;
    case RegistrationStateEnum::Value::registering:
        status = RegistrationStatus::registering();
        break;
    case RegistrationStateEnum::Value::registered:
        status = RegistrationStatus::registered();
        break;
    case RegistrationStateEnum::Value::failed:
        status = RegistrationStatus::failed(message.toStdString());
        break;
    }
    PhoneControllerTestPeer(controller_).setRegistration(status);
}

void PhoneTestAPI::setCall(const QString& kind, const QString& number, const QString& name, const QString& direction)
{
    const PhoneCallState::Kind callKind = parsed<PhoneCallState::Kind>(kind, "call state");
    // The default is chosen first and an explicit direction replaces it: "connected" alone counts
    // as incoming, "connected" with "outgoing" as outgoing.
    CallDirection callDirection = callKind == PhoneCallState::Kind::calling ? CallDirection::outgoing : CallDirection::incoming;
    if (!direction.isEmpty())
        callDirection = parsed<CallDirection>(direction, "call direction");
    PhoneControllerTestPeer(controller_).putCall(callKind, number, optionalText(name), callDirection);
}

void PhoneTestAPI::setStartedAt(const QDateTime& at)
{
    // An invalid date clears the start time instead of storing a meaningless one.
    editCall(controller_, [&](Call& c) { c.startedAt = at.isValid() ? std::optional(TimePoint::fromDateTime(at)) : std::nullopt; });
}

void PhoneTestAPI::setCurrentName(const QString& name)
{
    editCall(controller_, [&](Call& c) { c.name = optionalText(name); });
}

void PhoneTestAPI::setMuted(bool on)
{
    editCall(controller_, [&](Call& c) { c.isMuted = on; });
}

void PhoneTestAPI::setHold(bool held, bool pending, bool remoteHeld)
{
    // All three flags are written in a single edit. Arguments left out are false, so setHold(true)
    // also takes back an earlier pending or remote hold.
    editCall(controller_, [&](Call& c) {
        c.isHeld = held;
        c.holdPending = pending;
        c.remoteHeld = remoteHeld;
    });
}

void PhoneTestAPI::setRemoteRinging(bool on)
{
    editCall(controller_, [&](Call& c) { c.remoteRinging = on; });
}

void PhoneTestAPI::setHDCall(bool on)
{
    editCall(controller_, [&](Call& c) { c.isHD = on; });
}

void PhoneTestAPI::setVIP(bool on)
{
    editCall(controller_, [&](Call& c) { c.isVIP = on; });
}

void PhoneTestAPI::setTransferring(bool on)
{
    editCall(controller_, [&](Call& c) { c.transferring = on; });
}

void PhoneTestAPI::setDtmfTyped(const QString& digits)
{
    editCall(controller_, [&](Call& c) { c.dtmfTyped = digits; });
}

void PhoneTestAPI::setAnnouncement(const QString& action, const QString& status, const QString& reason)
{
    // Parsed before the edit, so an unknown action ends the run before the call is touched. A
    // status or reason left out clears the earlier one.
    std::optional<AnnouncementAction> value;
    if (!action.isEmpty())
        value = parsed<AnnouncementAction>(action, "announcement action");
    editCall(controller_, [&](Call& c) {
        c.activeAnnouncement = value;
        c.announcementStatus = optionalText(status);
        c.announcementReason = optionalText(reason);
    });
}

void PhoneTestAPI::setAudioNotice(const QString& text)
{
    PhoneControllerTestPeer(controller_).setAudioNotice(optionalText(text));
}

void PhoneTestAPI::setLastError(const QString& text)
{
    controller_.setLastErrorText(text);
}

void PhoneTestAPI::setWaitingCaller(const QString& number, const QString& name, bool vip)
{
    // The waiting party is a full Call of its own in the ringing state; it is applied beside the
    // current call, which stays as it is.
    controller_.call()->applyWaiting(Call::begun(PhoneCallState::ringing(number), CallDirection::incoming, optionalText(name), vip));
}

void PhoneTestAPI::clearWaitingCaller()
{
    controller_.call()->applyWaiting(std::nullopt);
}

void PhoneTestAPI::setHeldCall(const QString& number, const QString& name, bool vip, int secondsAgo, const QString& memo)
{
    Call held = Call::begun(PhoneCallState::connected(number), CallDirection::incoming, optionalText(name), vip);
    // Counted back from the phone's clock, not the system's: with the clock at 10:00:00 and
    // secondsAgo 90 the held call began at 09:58:30.
    held.startedAt = PhoneControllerTestPeer(controller_).now() - double(secondsAgo);
    held.memo = memo;
    controller_.call()->applyHeld(held);
}

void PhoneTestAPI::clearHeldCall()
{
    controller_.call()->applyHeld(std::nullopt);
}

void PhoneTestAPI::advance(int milliseconds)
{
    phone_.advance(std::chrono::milliseconds(milliseconds));
}

QStringList PhoneTestAPI::notifications() const
{
    QStringList lines;
    for (const FakeCallNotifier::Shown& shown : phone_.notifier().shown()) {
        // Any kind other than incoming and missed is written as "message", so a new kind in the
        // notifier needs a case here.
        const char* kind = shown.kind == FakeCallNotifier::Kind::incoming ? "incoming"
                           : shown.kind == FakeCallNotifier::Kind::missed ? "missed"
                                                                          : "message";
        // The four texts go in with one arg call, which fills all places in a single pass; a "%2"
        // inside a title therefore stays as it is.
        lines.append(QStringLiteral("%1|%2|%3|%4").arg(QLatin1String(kind), shown.title, shown.number, shown.body));
    }
    return lines;
}

} // namespace rz::test
