#pragma once

#include "calls/PhoneController.h"

#include <optional>

namespace rz {

// The current call with a change, as the controller's own code makes one (any published
// state of the call for the views' tests; what the rules of incoming calls would have set
// for the controller's).
template <typename Edit>
void editCall(PhoneController& controller, Edit edit)
{
    Call next = controller.current();
    edit(next);
    controller.call()->apply(next);
}

// Reaches what tests cannot reach through the controller's objects: a call begun as the
// controller begins one, the mode and the published line state without what changing them
// sets off, and whether the knocking tone runs. The calls themselves are edited through the public
// CurrentCall (editCall below).
class PhoneControllerTestPeer {
public:
    explicit PhoneControllerTestPeer(PhoneController& controller) : c_(controller) {}

    // A call of any kind as a new call starts (the store's contact gives name and VIP flag);
    // a connected one starts now. Idle ends it without a history row or notification.
    void putCall(PhoneCallState::Kind kind, const QString& number, const std::optional<QString>& name,
                 CallDirection direction)
    {
        if (kind == PhoneCallState::Kind::idle) {
            c_.call()->apply(Call());
            return;
        }
        const PhoneCallState state = kind == PhoneCallState::Kind::calling   ? PhoneCallState::calling(number)
                                     : kind == PhoneCallState::Kind::ringing ? PhoneCallState::ringing(number)
                                                                             : PhoneCallState::connected(number);
        c_.beginCall(state, direction, name);
        if (kind == PhoneCallState::Kind::connected)
            editCall(c_, [&](Call& c) { c.startedAt = c_.now(); });
    }
    // An outgoing call being set up, as dialling starts one.
    void beginOutgoing(const QString& number)
    {
        putCall(PhoneCallState::Kind::calling, number, std::nullopt, CallDirection::outgoing);
    }
    void setMode(CallMode mode)
    {
        if (c_.mode_ != mode) {
            c_.mode_ = mode;
            c_.call_->applyMode(mode);
            emit c_.modeChanged();
        }
    }
    void setRegistration(const RegistrationStatus& status) { c_.line_->setRegistration(status); }
    void setAudioNotice(std::optional<QString> text) { c_.audio_->setAudioNotice(text); }

    bool waitingToneRuns() const { return c_.waitingToneTimer_ != nullptr; }
    TimePoint now() const { return c_.now(); }

private:
    PhoneController& c_;
};

} // namespace rz
