#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

namespace rz {
class PhoneController;
}

namespace rz::test {

class TestPhone;

// What the views' tests do to the Phone singleton, as the QML object Harness.phone: put the
// controller into any published state without a SIP client or a router. Enumerations are
// their raw strings ("connected", "registered", "iPhone", "record"); "" clears an optional
// text. Every setter changes only its own fields, each with its change signal, as the
// controller's own code would; the commands the views call (Phone.answer(), Phone.hangUp() …)
// then run the real controller, which records its history rows in the test store.
class PhoneTestAPI : public QObject {
    Q_OBJECT
public:
    explicit PhoneTestAPI(TestPhone& phone, QObject* parent = nullptr);

    // Idle, no parties, registration off, SIP mode, no error or notice.
    Q_INVOKABLE void reset();
    // "sip", "iPhone" or "demo"; stores nothing and leaves the line alone.
    Q_INVOKABLE void setMode(const QString& mode);
    // "off", "registering", "registered" or "failed" with its German text.
    Q_INVOKABLE void setRegistration(const QString& state, const QString& message = QString());
    // A call ("calling", "ringing", "connected", or "idle" to end it without a history row)
    // with the other party's number; the store's contact gives its name and VIP flag, else
    // `name`. A connected call starts now (Harness.setNow moves the clock); `direction`
    // ("incoming", "outgoing", "missed") defaults to outgoing for calling, else incoming.
    Q_INVOKABLE void setCall(const QString& kind, const QString& number, const QString& name = QString(),
                             const QString& direction = QString());
    Q_INVOKABLE void setStartedAt(const QDateTime& at);
    Q_INVOKABLE void setCurrentName(const QString& name);
    Q_INVOKABLE void setMuted(bool on);
    // The hold flags: held by us, the request still under way, held by the other side.
    Q_INVOKABLE void setHold(bool held, bool pending = false, bool remoteHeld = false);
    Q_INVOKABLE void setRemoteRinging(bool on);
    Q_INVOKABLE void setHDCall(bool on);
    Q_INVOKABLE void setVIP(bool on);
    Q_INVOKABLE void setTransferring(bool on);
    Q_INVOKABLE void setDtmfTyped(const QString& digits);
    // The announcement on the current call: its action ("record", "hangUp", "ringThrough",
    // "" for none), status line and reason.
    Q_INVOKABLE void setAnnouncement(const QString& action, const QString& status = QString(),
                                     const QString& reason = QString());
    Q_INVOKABLE void setAudioNotice(const QString& text);
    Q_INVOKABLE void setLastError(const QString& text);
    // The second caller knocking, and the call on hold; the clear* ones take them away.
    Q_INVOKABLE void setWaitingCaller(const QString& number, const QString& name = QString(), bool vip = false);
    Q_INVOKABLE void clearWaitingCaller();
    // The held call began `secondsAgo` before now.
    Q_INVOKABLE void setHeldCall(const QString& number, const QString& name = QString(), bool vip = false,
                                 int secondsAgo = 0, const QString& memo = QString());
    Q_INVOKABLE void clearHeldCall();
    // Runs the controller's delays (the demo pick-up, notices, the no-answer rule …) due
    // within the milliseconds of virtual time.
    Q_INVOKABLE void advance(int milliseconds);
    // What the controller showed as desktop notifications, as "kind|title|number|body" lines
    // (kind: incoming, missed, message), oldest first.
    Q_INVOKABLE QStringList notifications() const;

private:
    TestPhone& phone_;
    PhoneController& controller_;
};

} // namespace rz::test
