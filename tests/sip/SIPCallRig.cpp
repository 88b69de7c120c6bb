/*
 * Scripts the router's side of calls with a SIP client in virtual time, building requests, answers
 * and SDP as text. Messages delivered with deliver() or read with next() pass through learn(),
 * which keeps each dialog's parties and tags by Call-ID; request() reads that map to fill From and
 * To. The ready-made call setups are built from these steps and read the client's replies in the
 * order it sends them, so a reply left unread turns up in a later next(). Construction already
 * registers the client, which supplies the address that deliver() sends to.
 */
#include "SIPCallRig.h"

#include "media/net/NetUtil.h"

#include <gtest/gtest.h>

namespace rz::test {

SIPCallRig::SIPCallRig(bool hd, std::uint64_t seed) : h(seed), router("127.0.0.1"), config(SIPClientHarness::account(router))
{
    start(hd);
}

SIPCallRig::SIPCallRig(std::shared_ptr<AudioBackend> sound, bool hd)
    : sound(sound), h(sound), router("127.0.0.1"), config(SIPClientHarness::account(router))
{
    start(hd);
}

// Failures are recorded without throwing, so a rig whose client never registered still gets built
// and the test goes on with failures noted.
void SIPCallRig::start(bool hd)
{
    h.client->setHDEnabled(hd);
    h.client->registerAccount(config);
    auto registration = h.receive(router);
    if (!registration) {
        ADD_FAILURE() << "no REGISTER arrived";
        return;
    }
    // The REGISTER's source address is the only place the client's address comes from; it must be
    // stored before deliver(), which sends there.
    client = registration->from;
    deliver(SIPTestPeer::response(registration->message, 200, "OK", {"Expires: 300"}));
    if (h.lastRegistration() != RegistrationStatus::registered())
        ADD_FAILURE() << "the client did not register";
    // Tests compare the whole event list, so the registration's events must not be in it.
    h.events.clear();
}

SIPCallRig::Received SIPCallRig::next()
{
    if (auto received = h.receive(router)) {
        learn(received->message, false);
        return *received;
    }
    ADD_FAILURE() << "the client sent nothing";
    // A parsable placeholder lets the caller go on reading headers after the recorded failure
    // instead of dereferencing nothing.
    return {*SIPMessage::parse("NOTHING sip:nothing SIP/2.0\r\n\r\n"), "", {}};
}

bool SIPCallRig::quiet()
{
    h.run();
    return !router.poll();
}

// Only an INVITE without a To tag and with an unknown Call-ID opens an entry. Repeats and later
// requests leave it alone, and responses can only add a missing tag.
void SIPCallRig::learn(const SIPMessage& message, bool fromRouter)
{
    const std::string callID = message.header("call-id").value_or("");
    const std::string from = message.header("from").value_or("");
    const std::string to = message.header("to").value_or("");
    const bool tagged = !tagOf(to).empty();
    auto known = dialogs_.find(callID);
    if (!message.isResponse()) {
        if (known != dialogs_.end() || tagged || message.method() != "INVITE")
            return;
        // A dialog starts: the router's INVITE, or the client's.
        if (fromRouter)
            dialogs_[callID] = {from, to, to, message.cseqNumber()};
        else
            dialogs_[callID] = {to, from, to, -1};
        // Entries are written from the router's point of view, so for a call the client places,
        // From and To swap roles. The -1 there matches no real CSeq, so an INVITE from the router
        // in such a dialog counts as a later one and gets the client's tag.
        return;
    }
    if (known == dialogs_.end() || !tagged)
        return;
    // An answer with a tag: the answering party's tag, for the dialog's later requests.
    std::string& answering = fromRouter ? known->second.router : known->second.client;
    // The first tag stays: a later answer with another tag does not replace it.
    if (tagOf(answering).empty())
        answering = to;
}

void SIPCallRig::deliver(const std::string& text)
{
    // Text that does not parse is still sent below, so a test can deliver malformed messages; they
    // just teach the rig nothing.
    if (auto message = SIPMessage::parse(text))
        learn(*message, true);
    if (!h.deliver(router, text, client))
        ADD_FAILURE() << "the client did not take in: " << text.substr(0, text.find('\r'));
}

std::string SIPCallRig::sdp(const std::vector<int>& payloads, const std::string& direction, std::optional<int> telephoneEvent,
                            const std::string& address, std::optional<std::uint16_t> port) const
{
    // With the default arguments the line ends in "RTP/AVP 8 0 101": codecs in the order given,
    // then the telephone event.
    std::string media_ = "m=audio " + std::to_string(port.value_or(media.address().port)) + " RTP/AVP";
    std::string maps;
    for (int type : payloads) {
        media_ += " " + std::to_string(type);
        // Types other than 9, 8 and 0 get the made-up codec name X, which lets a test offer
        // something unknown.
        const char* name = type == 9 ? "G722/8000" : type == 8 ? "PCMA/8000" : type == 0 ? "PCMU/8000" : "X/8000";
        maps += "a=rtpmap:" + std::to_string(type) + " " + name + "\r\n";
    }
    if (telephoneEvent) {
        media_ += " " + std::to_string(*telephoneEvent);
        maps += "a=rtpmap:" + std::to_string(*telephoneEvent) + " telephone-event/8000\r\n";
    }
    return "v=0\r\no=peer 1 1 IN IP4 " + address + "\r\ns=-\r\nc=IN IP4 " + address + "\r\nt=0 0\r\n" + media_ + "\r\n" + maps + "a="
         + direction + "\r\n";
}

std::string SIPCallRig::request(const std::string& method, const std::string& callID, std::int64_t cseq, const std::vector<std::string>& lines,
                                const std::string& body) const
{
    const std::string routerAddress = NetUtil::ipString(router.address()) + ":" + std::to_string(router.port());
    // A CANCEL shares the branch only when given the INVITE's Call-ID and CSeq number. An ACK
    // hashes its own name, so its branch differs from the INVITE's even with the same number.
    const std::string branch =
        "z9hG4bK" + SIPMessage::md5(callID + (method == "CANCEL" ? "INVITE" : method) + std::to_string(cseq)).substr(0, 12);
    std::string text = method + " sip:alice@" + NetUtil::ipString(client) + ":" + std::to_string(client.port) + " SIP/2.0\r\n";
    text += "Via: SIP/2.0/UDP " + routerAddress + ";branch=" + branch + "\r\n";
    text += "Max-Forwards: 70\r\n";
    bool hasFrom = false, hasTo = false;
    for (const std::string& line : lines) {
        // The match is on the exact spelling; a caller's own From or To replaces the generated
        // one, so the header is not written twice.
        hasFrom = hasFrom || line.starts_with("From:");
        hasTo = hasTo || line.starts_with("To:");
    }
    const auto known = dialogs_.find(callID);
    const bool dialog = known != dialogs_.end();
    if (!hasFrom)
        text += "From: " + (dialog ? known->second.router : std::string("\"Anna\" <sip:0301234567@fritz.box>;tag=caller1")) + "\r\n";
    if (!hasTo) {
        // After invite(id, 1), another INVITE with CSeq 1 repeats the untagged To, while CSeq 2 is
        // a re-INVITE and names the client with its tag.
        const bool withoutTag = !dialog || method == "CANCEL" || (method == "INVITE" && cseq == known->second.inviteCSeq);
        text += "To: " + (!dialog ? std::string("<sip:alice@127.0.0.1>") : withoutTag ? known->second.inviteTo : known->second.client)
              + "\r\n";
    }
    text += "Call-ID: " + callID + "\r\nCSeq: " + std::to_string(cseq) + " " + method + "\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    // Every body is labelled as SDP. Content-Length is written last, so a caller can cut the text
    // there and attach another kind of body.
    if (!body.empty())
        text += "Content-Type: application/sdp\r\n";
    return text + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string SIPCallRig::invite(const std::string& callID, std::int64_t cseq, const std::string& body, const std::string& from,
                               const std::vector<std::string>& extra) const
{
    // Passing From here keeps request() from using the dialog's or the default caller.
    std::vector<std::string> lines = {"From: " + from, "Contact: <sip:0301234567@" + NetUtil::ipString(router.address()) + ":"
                                                           + std::to_string(router.port()) + ">"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    return request("INVITE", callID, cseq, lines, body);
}

SIPCallRig::Received SIPCallRig::dial(const std::string& number)
{
    h.client->dial(number);
    return next();
}

SIPCallRig::Received SIPCallRig::connectOutgoing(const std::string& number, const std::vector<std::string>& extra)
{
    Received invite = dial(number);
    // The client addresses its later requests in this dialog to this Contact, so it must carry the
    // router's real port.
    std::vector<std::string> lines = {"Contact: <sip:" + number + "@" + NetUtil::ipString(router.address()) + ":"
                                      + std::to_string(router.port()) + ">"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    const std::string ok = SIPTestPeer::response(invite.message, 200, "OK", lines, sdp());
    deliver(ok);
    next(); // the ACK
    // The answer is parsed again from its own text, so the caller can read the Call-ID and the
    // router's tag from it.
    return {*SIPMessage::parse(ok), ok, router.address()};
}

std::string SIPCallRig::ring(const std::string& callID, const std::string& body)
{
    const std::string text = invite(callID, 1, body.empty() ? sdp() : body);
    deliver(text);
    next(); // 100 Trying
    next(); // 180 Ringing
    return text;
}

std::string SIPCallRig::connectIncoming(const std::string& callID, const std::string& body)
{
    const std::string text = ring(callID, body);
    h.client->answer();
    Received ok = next();
    // The ACK repeats the CSeq 1 of ring()'s INVITE and takes its To, tag included, straight from
    // the 200 OK.
    deliver(request("ACK", callID, 1, {"To: " + ok.message.header("to").value_or("")}));
    return text;
}

} // namespace rz::test
