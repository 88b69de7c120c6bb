#pragma once

#include "calls/Call.h"
#include "store/account/CallMode.h"
#include "store/settings/AnnouncementAction.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace rz {

// The calls the controller runs, for QML (Phone.call): the current call field by field, the
// waiting and the held call, and the mode calls are placed in. The controller builds each
// new state as whole values and hands them over with apply(), which announces only the fields
// that really changed and then `changed` once, so a view that derives everything from the
// call follows one signal. The two fields the user edits (memo, callback wish) go back to
// the controller, which applies them.
//   Phone.call.number   Phone.call.isHeld   Phone.call.waiting.name   Phone.call.hasHeld
class CurrentCall : public QObject {
    Q_OBJECT
    Q_PROPERTY(rz::PhoneCallState::Kind state READ stateKind NOTIFY stateChanged)
    Q_PROPERTY(QString number READ number NOTIFY numberChanged)
    // The contact's or the signalled name; "" when there is none.
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(bool isVIP READ isVIP NOTIFY isVIPChanged)
    Q_PROPERTY(rz::CallDirectionEnum::Value direction READ direction NOTIFY directionChanged)
    // When the call was connected; invalid (and hasStartedAt false) while it rings or dials.
    Q_PROPERTY(QDateTime startedAt READ startedAt NOTIFY startedAtChanged)
    Q_PROPERTY(bool hasStartedAt READ hasStartedAt NOTIFY startedAtChanged)
    Q_PROPERTY(QString memo READ memo WRITE setMemo NOTIFY memoChanged)
    Q_PROPERTY(bool callbackNeeded READ callbackNeeded WRITE setCallbackNeeded NOTIFY callbackNeededChanged)
    Q_PROPERTY(QString dtmfTyped READ dtmfTyped NOTIFY dtmfTypedChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool remoteRinging READ remoteRinging NOTIFY remoteRingingChanged)
    Q_PROPERTY(bool isHeld READ isHeld NOTIFY isHeldChanged)
    Q_PROPERTY(bool holdPending READ holdPending NOTIFY holdPendingChanged)
    Q_PROPERTY(bool remoteHeld READ remoteHeld NOTIFY remoteHeldChanged)
    Q_PROPERTY(bool isHD READ isHD NOTIFY isHDChanged)
    Q_PROPERTY(bool transferring READ transferring NOTIFY transferringChanged)
    Q_PROPERTY(QString announcementStatus READ announcementStatus NOTIFY announcementStatusChanged)
    Q_PROPERTY(bool hasActiveAnnouncement READ hasActiveAnnouncement NOTIFY activeAnnouncementChanged)
    Q_PROPERTY(rz::AnnouncementActionEnum::Value activeAnnouncement READ activeAnnouncement NOTIFY activeAnnouncementChanged)
    Q_PROPERTY(QString announcementReason READ announcementReason NOTIFY announcementReasonChanged)
    // The second caller knocking, and the call on hold while another is current.
    Q_PROPERTY(bool hasWaiting READ hasWaiting NOTIFY waitingChanged)
    Q_PROPERTY(rz::Call waiting READ waitingValue NOTIFY waitingChanged)
    Q_PROPERTY(bool hasHeld READ hasHeld NOTIFY heldChanged)
    Q_PROPERTY(rz::Call held READ heldValue NOTIFY heldChanged)
    // How calls are placed (the controller's setting).
    Q_PROPERTY(rz::CallModeEnum::Value mode READ mode NOTIFY modeChanged)
    // Whether the views show the call (its window or sheet): from show() until the call ends.
    // The controller shows an incoming call on its next turn, so one that ended before then
    // never costs a window.
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    // `edited` takes the current call with a field the user changed.
    explicit CurrentCall(std::function<void(const Call&)> edited, QObject* parent = nullptr);

    const Call& value() const { return current_; }
    const std::optional<Call>& waiting() const { return waiting_; }
    const std::optional<Call>& held() const { return held_; }

    // The new state of the calls; each changed field is announced, then `changed` once.
    void apply(Call current);
    void apply(Call current, std::optional<Call> waiting, std::optional<Call> held);
    void applyWaiting(const std::optional<Call>& waiting);
    void applyHeld(const std::optional<Call>& held);
    void applyMode(CallMode mode);
    // Shows the current call; nothing while there is none.
    void show();

    PhoneCallState::Kind stateKind() const { return current_.state.kind(); }
    QString number() const { return current_.number; }
    QString name() const { return current_.nameText(); }
    bool isVIP() const { return current_.isVIP; }
    CallDirection direction() const { return current_.direction; }
    QDateTime startedAt() const { return current_.startedAtDateTime(); }
    bool hasStartedAt() const { return current_.startedAt.has_value(); }
    QString memo() const { return current_.memo; }
    void setMemo(const QString& memo);
    bool callbackNeeded() const { return current_.callbackNeeded; }
    void setCallbackNeeded(bool needed);
    QString dtmfTyped() const { return current_.dtmfTyped; }
    bool isMuted() const { return current_.isMuted; }
    bool remoteRinging() const { return current_.remoteRinging; }
    bool isHeld() const { return current_.isHeld; }
    bool holdPending() const { return current_.holdPending; }
    bool remoteHeld() const { return current_.remoteHeld; }
    bool isHD() const { return current_.isHD; }
    bool transferring() const { return current_.transferring; }
    QString announcementStatus() const { return current_.announcementStatus.value_or(QString()); }
    bool hasActiveAnnouncement() const { return current_.activeAnnouncement.has_value(); }
    AnnouncementActionEnum::Value activeAnnouncement() const
    {
        return static_cast<AnnouncementActionEnum::Value>(current_.activeAnnouncement.value_or(AnnouncementAction::record));
    }
    QString announcementReason() const { return current_.announcementReason.value_or(QString()); }
    bool hasWaiting() const { return waiting_.has_value(); }
    Call waitingValue() const { return waiting_.value_or(Call()); }
    bool hasHeld() const { return held_.has_value(); }
    Call heldValue() const { return held_.value_or(Call()); }
    CallMode mode() const { return mode_; }
    bool shown() const { return shown_; }

signals:
    void stateChanged();
    void numberChanged();
    void nameChanged();
    void isVIPChanged();
    void directionChanged();
    void startedAtChanged();
    void memoChanged();
    void callbackNeededChanged();
    void dtmfTypedChanged();
    void isMutedChanged();
    void remoteRingingChanged();
    void isHeldChanged();
    void holdPendingChanged();
    void remoteHeldChanged();
    void isHDChanged();
    void transferringChanged();
    void announcementStatusChanged();
    void activeAnnouncementChanged();
    void announcementReasonChanged();
    void waitingChanged();
    void heldChanged();
    void modeChanged();
    void shownChanged();
    // After any of the above.
    void changed();

private:
    // Announces the fields in which `old` and the current call differ; whether any did.
    bool announceCurrent(const Call& old);

    std::function<void(const Call&)> edited_;
    Call current_;
    std::optional<Call> waiting_;
    std::optional<Call> held_;
    CallMode mode_ = CallMode::sip;
    bool shown_ = false;
};

} // namespace rz
