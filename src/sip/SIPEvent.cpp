/*
 * Turns an event into one line of text by visiting its payload with Printer. Each case has its own
 * overload and there is no catch-all, so a new case in the variant does not compile until it is
 * given a text here.
 */
#include "sip/SIPEvent.h"

namespace rz {

namespace {

struct Printer {
    std::ostream& out;

    // Starts with a comma, so it must follow a field already written. A missing name prints as nil
    // without quotes, which keeps it apart from an empty name, printed as "".
    void name(const std::optional<std::string>& name) const
    {
        if (name)
            out << ", name: \"" << *name << "\"";
        else
            out << ", name: nil";
    }

    void operator()(const SIPEvent::Registration& e) const { out << "registration(" << e.status << ")"; }
    void operator()(const SIPEvent::IncomingCall& e) const
    {
        out << "incomingCall(number: \"" << e.number << "\"";
        name(e.name);
        out << ")";
    }
    void operator()(const SIPEvent::CallEnded& e) const
    {
        // No reason prints callEnded(nil), while an empty reason prints callEnded("").
        out << "callEnded(" << (e.reason ? "\"" + *e.reason + "\"" : std::string("nil")) << ")";
    }
    void operator()(const SIPEvent::HoldChanged& e) const
    {
        // One boolalpha covers both flags, since the setting stays on the stream; they print as
        // true or false rather than 1 or 0.
        out << "holdChanged(local: " << std::boolalpha << e.local << ", remote: " << e.remote << ")";
    }
    void operator()(const SIPEvent::HoldFailed& e) const { out << "holdFailed(\"" << e.text << "\")"; }
    void operator()(const SIPEvent::AudioNotice& e) const { out << "audioNotice(\"" << e.text << "\")"; }
    void operator()(const SIPEvent::Message& e) const { out << "message(\"" << e.text << "\")"; }
    void operator()(const SIPEvent::AnnouncementPhase& e) const { out << "announcementPhase(\"" << e.text << "\")"; }
    void operator()(const SIPEvent::VoicemailRecorded& e) const
    {
        out << "voicemailRecorded(number: \"" << e.number << "\"";
        name(e.name);
        // Only the size is printed: two seconds at 8 kHz appear as samples: 16000.
        out << ", samples: " << e.samples.size() << ", whileBusy: " << std::boolalpha << e.whileBusy << ")";
    }
    void operator()(const SIPEvent::BusyCallHandled& e) const
    {
        out << "busyCallHandled(number: \"" << e.number << "\"";
        name(e.name);
        out << ")";
    }
    void operator()(const SIPEvent::CodecInfo& e) const { out << "codecInfo(hd: " << std::boolalpha << e.hd << ")"; }
    void operator()(const SIPEvent::CallWaiting& e) const
    {
        out << "callWaiting(number: \"" << e.number << "\"";
        name(e.name);
        out << ")";
    }
    void operator()(const SIPEvent::WaitingEnded& e) const
    {
        out << "waitingEnded(number: \"" << e.number << "\"";
        name(e.name);
        out << ", announced: " << std::boolalpha << e.announced << ")";
    }
    void operator()(const SIPEvent::CallsSwapped& e) const
    {
        out << "callsSwapped(acceptedNew: " << std::boolalpha << e.acceptedNew << ")";
    }
    void operator()(const SIPEvent::TransferFailed& e) const { out << "transferFailed(\"" << e.text << "\")"; }
    // The cases from here on carry no data, so the parameter is unnamed and the text has no
    // parentheses.
    void operator()(const SIPEvent::RemoteRinging&) const { out << "remoteRinging"; }
    void operator()(const SIPEvent::CallConnected&) const { out << "callConnected"; }
    void operator()(const SIPEvent::HeldEnded&) const { out << "heldEnded"; }
    void operator()(const SIPEvent::HeldResumed&) const { out << "heldResumed"; }
    void operator()(const SIPEvent::InCallAnnouncementEnded&) const { out << "inCallAnnouncementEnded"; }
};

} // namespace

std::ostream& operator<<(std::ostream& out, const SIPEvent& event)
{
    // The visitor keeps a reference to the caller's stream, so the text goes straight there
    // without an intermediate string.
    std::visit(Printer{out}, event.payload());
    return out;
}

} // namespace rz
