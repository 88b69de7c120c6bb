/*
 * Defines the one value type that carries every report from the client to its owner. Each case is
 * a small struct, and a variant holds the one that applies, so a reader cannot pick up fields of
 * another case. Factories build the events, and as() or a visit of the payload takes them apart. A
 * new case needs its struct, an entry in Payload, a factory and an overload in the stream printer.
 * Equality is defaulted at each level, so whole events can be compared directly.
 */
#pragma once

#include "sip/RegistrationStatus.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace rz {

// Everything the SIP client reports to the call controller. Events are values: they leave
// the SIP queue by copy and arrive on the main thread in the order they were emitted.
// Build one with the factory named after its case (`SIPEvent::callEnded(…)`), read it with
// `as<SIPEvent::CallEnded>()` or by visiting `payload()`.
class SIPEvent {
public:
    struct Registration {
        RegistrationStatus status;
        friend bool operator==(const Registration&, const Registration&) = default;
    };
    struct IncomingCall {
        std::string number;
        std::optional<std::string> name;
        friend bool operator==(const IncomingCall&, const IncomingCall&) = default;
    };
    struct CallEnded {
        // Empty when there is no reason to give, as when a ringing call ends because it was
        // forwarded.
        std::optional<std::string> reason;
        friend bool operator==(const CallEnded&, const CallEnded&) = default;
    };
    struct HoldChanged {
        // local is a hold placed from our side, remote one placed by the other party; both can be
        // true at once.
        bool local = false;
        bool remote = false;
        friend bool operator==(const HoldChanged&, const HoldChanged&) = default;
    };
    struct HoldFailed {
        std::string text;
        friend bool operator==(const HoldFailed&, const HoldFailed&) = default;
    };
    struct AudioNotice {
        std::string text;
        friend bool operator==(const AudioNotice&, const AudioNotice&) = default;
    };
    // A notice that does not itself end a call: after a refused forwarding number, for example,
    // the call rings on.
    struct Message {
        std::string text;
        friend bool operator==(const Message&, const Message&) = default;
    };
    struct AnnouncementPhase {
        std::string text;
        friend bool operator==(const AnnouncementPhase&, const AnnouncementPhase&) = default;
    };
    struct VoicemailRecorded {
        std::string number;
        std::optional<std::string> name;
        // One second is 8000 values, or 16000 bytes. Copying the event copies them all, so a long
        // recording is better read through as() than copied.
        std::vector<std::int16_t> samples; // 8 kHz mono
        bool whileBusy = false;
        friend bool operator==(const VoicemailRecorded&, const VoicemailRecorded&) = default;
    };
    struct BusyCallHandled {
        std::string number;
        std::optional<std::string> name;
        friend bool operator==(const BusyCallHandled&, const BusyCallHandled&) = default;
    };
    struct CodecInfo {
        bool hd = false;
        friend bool operator==(const CodecInfo&, const CodecInfo&) = default;
    };
    // Emitted once the second caller has been sent 180 and the timer that limits the ringing is
    // set.
    struct CallWaiting {
        std::string number;
        std::optional<std::string> name;
        friend bool operator==(const CallWaiting&, const CallWaiting&) = default;
    };
    struct WaitingEnded {
        std::string number;
        std::optional<std::string> name;
        // True when the waiting caller was answered to hear an announcement. The event then means
        // that the ringing is over, not that the connection is.
        bool announced = false;
        friend bool operator==(const WaitingEnded&, const WaitingEnded&) = default;
    };
    struct CallsSwapped {
        // True when the waiting call was accepted and the active one parked, false when the active
        // and held calls changed places. A HoldChanged for the call now active follows in both
        // cases.
        bool acceptedNew = false;
        friend bool operator==(const CallsSwapped&, const CallsSwapped&) = default;
    };
    struct TransferFailed {
        // Text for the user; a target number that fails validation is reported this way before any
        // transfer is started.
        std::string text;
        friend bool operator==(const TransferFailed&, const TransferFailed&) = default;
    };
    // Cases without data still need their own types, because the variant tells them apart by type.
    // Two of the same case always compare equal.
    struct RemoteRinging {
        friend bool operator==(const RemoteRinging&, const RemoteRinging&) = default;
    };
    struct CallConnected {
        friend bool operator==(const CallConnected&, const CallConnected&) = default;
    };
    struct HeldEnded {
        friend bool operator==(const HeldEnded&, const HeldEnded&) = default;
    };
    // Sent when the held call becomes the active one after the other call ended; a HoldChanged
    // with its current hold state follows.
    struct HeldResumed {
        friend bool operator==(const HeldResumed&, const HeldResumed&) = default;
    };
    struct InCallAnnouncementEnded {
        friend bool operator==(const InCallAnnouncementEnded&, const InCallAnnouncementEnded&) = default;
    };

    using Payload = std::variant<Registration, IncomingCall, CallEnded, HoldChanged, HoldFailed, AudioNotice, Message, AnnouncementPhase,
                                 VoicemailRecorded, BusyCallHandled, CodecInfo, CallWaiting, WaitingEnded, CallsSwapped, TransferFailed,
                                 RemoteRinging, CallConnected, HeldEnded, HeldResumed, InCallAnnouncementEnded>;

    // Not explicit, so a Payload converts to an event by itself. A bare case struct does not, as
    // that would take two user-defined conversions in a row; the factories therefore name
    // SIPEvent. There is no default constructor, so an event cannot be made without choosing a
    // case.
    SIPEvent(Payload payload) : payload_(std::move(payload)) {}

    // The factories take their arguments by value and move them on, so a caller who passes a
    // temporary pays for no copy of strings or samples.
    static SIPEvent registration(RegistrationStatus status) { return SIPEvent(Registration{std::move(status)}); }
    static SIPEvent incomingCall(std::string number, std::optional<std::string> name)
    {
        return SIPEvent(IncomingCall{std::move(number), std::move(name)});
    }
    static SIPEvent callEnded(std::optional<std::string> reason) { return SIPEvent(CallEnded{std::move(reason)}); }
    // The braces fill the fields in the order of their declaration. Both are bool, so swapping
    // them in the struct would compile and silently exchange local and remote.
    static SIPEvent holdChanged(bool local, bool remote) { return SIPEvent(HoldChanged{local, remote}); }
    static SIPEvent holdFailed(std::string text) { return SIPEvent(HoldFailed{std::move(text)}); }
    static SIPEvent audioNotice(std::string text) { return SIPEvent(AudioNotice{std::move(text)}); }
    static SIPEvent message(std::string text) { return SIPEvent(Message{std::move(text)}); }
    static SIPEvent announcementPhase(std::string text) { return SIPEvent(AnnouncementPhase{std::move(text)}); }
    static SIPEvent voicemailRecorded(std::string number, std::optional<std::string> name, std::vector<std::int16_t> samples,
                                      bool whileBusy)
    {
        return SIPEvent(VoicemailRecorded{std::move(number), std::move(name), std::move(samples), whileBusy});
    }
    static SIPEvent busyCallHandled(std::string number, std::optional<std::string> name)
    {
        return SIPEvent(BusyCallHandled{std::move(number), std::move(name)});
    }
    static SIPEvent codecInfo(bool hd) { return SIPEvent(CodecInfo{hd}); }
    static SIPEvent callWaiting(std::string number, std::optional<std::string> name)
    {
        return SIPEvent(CallWaiting{std::move(number), std::move(name)});
    }
    // announced has no default here, so each caller must say how the waiting ended.
    static SIPEvent waitingEnded(std::string number, std::optional<std::string> name, bool announced)
    {
        return SIPEvent(WaitingEnded{std::move(number), std::move(name), announced});
    }
    static SIPEvent callsSwapped(bool acceptedNew) { return SIPEvent(CallsSwapped{acceptedNew}); }
    static SIPEvent transferFailed(std::string text) { return SIPEvent(TransferFailed{std::move(text)}); }
    static SIPEvent remoteRinging() { return SIPEvent(RemoteRinging{}); }
    static SIPEvent callConnected() { return SIPEvent(CallConnected{}); }
    static SIPEvent heldEnded() { return SIPEvent(HeldEnded{}); }
    static SIPEvent heldResumed() { return SIPEvent(HeldResumed{}); }
    static SIPEvent inCallAnnouncementEnded() { return SIPEvent(InCallAnnouncementEnded{}); }

    // The reference points into this event and is valid only as long as the event is.
    const Payload& payload() const { return payload_; }
    template <typename Case>
    const Case* as() const
    {
        // Gives nullptr when the event holds another case: as<CallEnded>() on heldEnded() is null,
        // so test the result before using it. A type that is not in Payload does not compile. The
        // pointer refers into the event and must not outlive it.
        return std::get_if<Case>(&payload_);
    }

    // Equal means the same case with equal fields; for a recording, that compares the samples one
    // by one.
    friend bool operator==(const SIPEvent&, const SIPEvent&) = default;

private:
    Payload payload_;
};

// The case name and its payload on one line ("registration(failed(\"…\"))"); recorded
// samples are counted, not listed.
std::ostream& operator<<(std::ostream& out, const SIPEvent& event);

} // namespace rz
