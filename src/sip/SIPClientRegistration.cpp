/*
 * Registers the client with its SIP server, keeps the registration fresh, withdraws it, and
 * computes the Digest answers to the server's challenges. A start sets up the address, the socket
 * and the identifiers, then sends the first REGISTER; the response handler schedules the next
 * refresh, retries with credentials or reports a failure. Withdrawing uses the same request with
 * an expiry of 0, and unregistering_ tells the sender and the response handler which of the two is
 * under way. regTimeout_ limits the wait for an answer, while regTimer_ triggers the refresh.
 */
#include "sip/SIPClient.h"

#include "media/net/NetUtil.h"
#include "media/base/SIPError.h"
#include "sip/SIPText.h"

namespace rz {

namespace {

constexpr int registerExpires = 300;
constexpr SIPClient::Seconds answerTimeout{6};
constexpr SIPClient::Seconds unregisterTimeout{2};
// Matches 80 % of the 300 s that registerExpires asks for, so an answer without a granted time is
// refreshed as if the request had been granted in full.
constexpr SIPClient::Seconds refreshWithoutGrant{240};

const char* const noAnswerText = "Die FRITZ!Box antwortet nicht. Registrar-Adresse und Netzwerk prüfen.";
const char* const credentialsText = "Benutzername oder Passwort falsch.";
const char* const forbiddenText = "Zugang verweigert (403). Benutzername und Passwort prüfen.";
const char* const noRouteText = "Keine Netzwerkverbindung zur FRITZ!Box.";

// Refresh at 80 % of the granted time, counting grants below a minute as a minute.
SIPClient::Seconds refreshDelay(std::optional<std::int64_t> granted)
{
    if (!granted)
        return refreshWithoutGrant;
    // A grant of 300 s gives 240 s. The floor keeps the delay at 48 s or more, so a grant of 0
    // cannot make the client send refreshes in a tight loop.
    const double seconds = static_cast<double>(std::max<std::int64_t>(*granted, 60));
    return SIPClient::Seconds(0.8 * seconds);
}

} // namespace

void SIPClient::startRegistration(SIPConfig config)
{
    endDialogsLocally();
    closeSocket();

    // Account fields go into header lines as they are; one that could break a line (or a
    // quoted value) is refused before anything is built from it.
    if (auto problem = config.unsafeFieldMessage()) {
        // With no configuration, sendRegister and authorization return early, so nothing more is
        // sent from the previous account's data.
        config_.reset();
        emit(SIPEvent::registration(RegistrationStatus::registering()));
        emit(SIPEvent::registration(RegistrationStatus::failed(*problem)));
        return;
    }

    config_ = std::move(config);
    emit(SIPEvent::registration(RegistrationStatus::registering()));
    try {
        // The server address comes first because the local IP is looked up for it. Each failure in
        // this block that throws SIPError ends as one failed status.
        server_ = NetUtil::resolve(config_->domain, config_->port);
        auto local = NetUtil::localIP(server_);
        if (!local)
            throw SIPError(noRouteText);
        localIP_ = *local;
        // Port 0 lets the system pick a free port, which is then read back from the socket.
        auto socket = std::make_unique<UDPSocket>(0, queue_);
        localPort_ = socket->localPort();
        // The weak pointer keeps the socket's handler from holding the client alive; a datagram
        // that arrives after the client is gone is dropped.
        socket->startReceiving([weak = weak_from_this()](std::vector<std::uint8_t> datagram, IPv4Address from) {
            if (auto self = weak.lock())
                self->receive(datagram, from);
        });
        socket_ = std::move(socket);
    } catch (const SIPError& error) {
        emit(SIPEvent::registration(RegistrationStatus::failed(error.message())));
        return;
    }

    // Call-ID and From tag are made once per start and reused by refreshes, retries and the
    // unregistration, so the server sees them as one sequence.
    regCallID_ = randomID(16) + "@" + localIP_;
    regFromTag_ = randomID(10);
    unregistering_ = false;
    regCSeq_ = 0;
    regAuthAttempts_ = 0;
    sendRegister(registerExpires, std::nullopt);
}

void SIPClient::sendRegister(int expires, const std::optional<std::string>& authorization)
{
    if (!config_)
        return;
    // Counted up before use, so the first REGISTER carries CSeq 1. A retry with credentials is a
    // new request and needs a higher number too.
    ++regCSeq_;
    std::vector<std::string> lines = {
        via(newBranch()),
        maxForwardsLine,
        "From: " + fromHeader(regFromTag_),
        "To: <sip:" + config_->username + "@" + config_->domain + ">",
        "Call-ID: " + regCallID_,
        "CSeq: " + std::to_string(regCSeq_) + " REGISTER",
        contactHeader(),
        "Expires: " + std::to_string(expires),
        allowLine,
        userAgentLine,
    };
    if (authorization)
        lines.push_back(*authorization);
    send(build("REGISTER sip:" + config_->domain + " SIP/2.0", lines, {}));

    // While unregistering, regTimeout_ belongs to stopRegistration; a retry after a challenge must
    // not replace its 2 s limit with this one.
    if (!unregistering_) {
        cancelTimer(regTimeout_);
        // One request, no retransmission: silence for 6 s is the answer. A late final
        // answer is still handled.
        regTimeout_ = after(answerTimeout, [](SIPClient& client) {
            client.emit(SIPEvent::registration(RegistrationStatus::failed(noAnswerText)));
        });
    }
}

void SIPClient::handleRegisterResponse(const SIPMessage& response)
{
    const std::int64_t status = response.statusCode();
    if (status <= 199)
        return;
    if (!unregistering_)
        cancelTimer(regTimeout_);

    if (status >= 200 && status <= 299) {
        if (unregistering_) {
            closeSocket();
            emit(SIPEvent::registration(RegistrationStatus::off()));
            return;
        }
        regAuthAttempts_ = 0;
        cancelTimer(regTimer_);
        // The delay follows what the server granted, not what was asked for. Each refresh starts
        // without credentials and with a fresh count of attempts.
        regTimer_ = after(refreshDelay(response.expires()), [](SIPClient& client) {
            client.regAuthAttempts_ = 0;
            client.sendRegister(registerExpires, std::nullopt);
        });
        emit(SIPEvent::registration(RegistrationStatus::registered()));
        return;
    }

    if (status == 401 || status == 407) {
        // Allows two retries: the count goes from 0 to 1 to 2, and a third challenge in a row is
        // reported as wrong credentials. The limit stops an endless exchange with a server that
        // keeps refusing.
        if (config_ && regAuthAttempts_ <= 1) {
            if (auto line = authorization(response, "REGISTER", "sip:" + config_->domain)) {
                ++regAuthAttempts_;
                // The retry repeats the purpose of the challenged request; sending 300 instead of
                // 0 while unregistering would renew the registration.
                sendRegister(unregistering_ ? 0 : registerExpires, line);
                return;
            }
        }
        // While unregistering the close timer ends it.
        if (!unregistering_)
            emit(SIPEvent::registration(RegistrationStatus::failed(credentialsText)));
        return;
    }

    if (status == 403) {
        emit(SIPEvent::registration(RegistrationStatus::failed(forbiddenText)));
        return;
    }
    emit(SIPEvent::registration(
        RegistrationStatus::failed("Anmeldung fehlgeschlagen: " + std::to_string(status) + " " + response.reasonPhrase())));
}

void SIPClient::stopRegistration()
{
    endDialogsForUnregister();
    // A refresh firing during the unregistration would register the client again.
    cancelTimer(regTimer_);

    if (socket_ && config_) {
        // Set before sending, because sendRegister checks it to leave out the 6 s timer that
        // reports a failure.
        unregistering_ = true;
        regAuthAttempts_ = 0;
        sendRegister(0, std::nullopt);
        cancelTimer(regTimeout_);
        // Off is reported after 2 s even if the server stays silent, so stopping does not depend
        // on its answer.
        regTimeout_ = after(unregisterTimeout, [](SIPClient& client) {
            client.closeSocket();
            client.emit(SIPEvent::registration(RegistrationStatus::off()));
        });
        return;
    }
    emit(SIPEvent::registration(RegistrationStatus::off()));
}

// Returns a complete header line for the repeated request, or nothing when the challenge lacks a
// header, realm or nonce. Method and URI are part of the hash, so they must equal those of the
// request that will carry the line.
std::optional<std::string> SIPClient::authorization(const SIPMessage& challenge, std::string_view method, std::string_view uri)
{
    if (!config_)
        return std::nullopt;
    const bool proxy = challenge.statusCode() == 407;
    const auto header = challenge.header(proxy ? "proxy-authenticate" : "www-authenticate");
    if (!header)
        return std::nullopt;
    auto parameters = SIPMessage::digestParameters(*header);
    const auto realm = parameters.find("realm");
    const auto nonce = parameters.find("nonce");
    if (realm == parameters.end() || nonce == parameters.end())
        return std::nullopt;

    // The same name must go into the hash and the username field, or the server computes a
    // different response.
    const std::string& user = config_->authName.empty() ? config_->username : config_->authName;
    const std::string ha1 = SIPMessage::md5(user + ":" + realm->second + ":" + config_->password);
    const std::string ha2 = SIPMessage::md5(std::string(method) + ":" + std::string(uri));

    bool qopAuth = false;
    if (auto qop = parameters.find("qop"); qop != parameters.end()) {
        // The server may offer a list: "auth-int, Auth" is split, trimmed and lowered, and its
        // second entry matches.
        for (std::string_view entry : SIPText::split(qop->second, ',')) {
            if (SIPText::lower(SIPText::trim(entry)) == "auth")
                qopAuth = true;
        }
    }
    // Every retry answers a fresh challenge, so the nonce count stays at one.
    static constexpr const char* nonceCount = "00000001";
    std::string cnonce;
    std::string response;
    if (qopAuth) {
        cnonce = randomID(16);
        response = SIPMessage::md5(ha1 + ":" + nonce->second + ":" + nonceCount + ":" + cnonce + ":auth:" + ha2);
    } else {
        response = SIPMessage::md5(ha1 + ":" + nonce->second + ":" + ha2);
    }

    std::string line = std::string(proxy ? "Proxy-Authorization" : "Authorization") + ": Digest ";
    line += "username=\"" + user + "\", realm=\"" + realm->second + "\", nonce=\"" + nonce->second + "\", uri=\"" + std::string(uri)
          + "\", response=\"" + response + "\", algorithm=MD5";
    if (qopAuth)
        line += ", cnonce=\"" + cnonce + "\", qop=auth, nc=" + nonceCount;
    // The server expects its opaque value back unchanged.
    if (auto opaque = parameters.find("opaque"); opaque != parameters.end())
        line += ", opaque=\"" + opaque->second + "\"";
    return line;
}

} // namespace rz
