/*
 * Connects the flat properties to the three objects behind them: show() stores the pointers that
 * the getters in the header read through, then ties each listed source signal to a signal of this
 * object. The signals carry no values, so a view told of a change comes back through the getter
 * and reads the source at that moment. A source must therefore hold its new value before it emits,
 * as PhoneLine does. Nothing is cached on the way.
 */
#include "calls/PhoneFace.h"

namespace rz {

// Must run before the first getter, as the getters dereference the pointers without a check. It is
// meant for a single call: a second one with the same objects would connect each pair again, and
// one change would then be announced twice.
void PhoneFace::show(CurrentCall* call, PhoneLine* line, PhoneAudio* audio)
{
    // The call, line and audio properties are CONSTANT and so have no notify signal: a binding
    // that read null before these assignments would not be evaluated again.
    call_ = call;
    line_ = line;
    audio_ = audio;
    // Generic in the sender, so one lambda serves three classes; the member pointers in the pairs
    // must belong to the class of the sender. With this as receiver, Qt drops a connection when
    // either end is destroyed.
    const auto forward = [this](auto* from, const auto& pairs) {
        for (const auto& [source, own] : pairs)
            QObject::connect(from, source, this, own);
    };
    using Own = void (PhoneFace::*)();
    using CallSignal = void (CurrentCall::*)();
    // The list type is spelled out because a generic lambda parameter cannot be deduced from bare
    // braces. Two similar pairs must not be mixed up: isHeldChanged is about the hold flag of the
    // current call, heldChanged about the separate call that held() returns.
    forward(call, std::initializer_list<std::pair<CallSignal, Own>>{
                      {&CurrentCall::stateChanged, &PhoneFace::stateChanged},
                      {&CurrentCall::remoteRingingChanged, &PhoneFace::remoteRingingChanged},
                      {&CurrentCall::isMutedChanged, &PhoneFace::isMutedChanged},
                      {&CurrentCall::isHeldChanged, &PhoneFace::isHeldChanged},
                      {&CurrentCall::holdPendingChanged, &PhoneFace::holdPendingChanged},
                      {&CurrentCall::remoteHeldChanged, &PhoneFace::remoteHeldChanged},
                      {&CurrentCall::numberChanged, &PhoneFace::currentNumberChanged},
                      {&CurrentCall::nameChanged, &PhoneFace::currentNameChanged},
                      {&CurrentCall::startedAtChanged, &PhoneFace::startedAtChanged},
                      {&CurrentCall::announcementStatusChanged, &PhoneFace::announcementStatusChanged},
                      {&CurrentCall::activeAnnouncementChanged, &PhoneFace::activeAnnouncementChanged},
                      {&CurrentCall::announcementReasonChanged, &PhoneFace::announcementReasonChanged},
                      {&CurrentCall::memoChanged, &PhoneFace::currentMemoChanged},
                      {&CurrentCall::dtmfTypedChanged, &PhoneFace::dtmfTypedChanged},
                      {&CurrentCall::transferringChanged, &PhoneFace::transferringChanged},
                      {&CurrentCall::callbackNeededChanged, &PhoneFace::currentCallbackNeededChanged},
                      {&CurrentCall::isVIPChanged, &PhoneFace::currentIsVIPChanged},
                      {&CurrentCall::waitingChanged, &PhoneFace::waitingCallerChanged},
                      {&CurrentCall::heldChanged, &PhoneFace::heldCallChanged},
                      {&CurrentCall::isHDChanged, &PhoneFace::isHDCallChanged},
                  });
    using LineSignal = void (PhoneLine::*)();
    // The reconnect delay has no pair, since PhoneLine emits nothing when it changes.
    forward(line, std::initializer_list<std::pair<LineSignal, Own>>{
                      {&PhoneLine::registrationChanged, &PhoneFace::registrationChanged},
                      {&PhoneLine::passwordStoredChanged, &PhoneFace::passwordStoredChanged},
                      {&PhoneLine::autoReconnectChanged, &PhoneFace::autoReconnectChanged},
                  });
    using AudioSignal = void (PhoneAudio::*)();
    forward(audio, std::initializer_list<std::pair<AudioSignal, Own>>{
                       {&PhoneAudio::audioNoticeChanged, &PhoneFace::audioNoticeChanged},
                       {&PhoneAudio::ringtoneChanged, &PhoneFace::ringtoneChanged},
                       {&PhoneAudio::ringVolumeChanged, &PhoneFace::ringVolumeChanged},
                       {&PhoneAudio::ringCrescendoChanged, &PhoneFace::ringCrescendoChanged},
                       {&PhoneAudio::previewingToneChanged, &PhoneFace::previewingToneChanged},
                       {&PhoneAudio::inputDevicesChanged, &PhoneFace::inputDevicesChanged},
                       {&PhoneAudio::outputDevicesChanged, &PhoneFace::outputDevicesChanged},
                       {&PhoneAudio::hardwareInputVolumeChanged, &PhoneFace::hardwareInputVolumeChanged},
                       {&PhoneAudio::audioTestChanged, &PhoneFace::audioTestChanged},
                       {&PhoneAudio::speakerTestInfoChanged, &PhoneFace::speakerTestInfoChanged},
                   });
}

} // namespace rz
