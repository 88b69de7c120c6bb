/*
 * Keeps the client registered by one path for three purposes: sendRegister() registers, refreshes
 * and, with expiry 0, unregisters. The answer comes back through handleAnswer(), where success
 * leads to registered(), which sets the next refresh or, while unregistering, closes the socket.
 * `callID_`, `fromTag_` and the growing `cseq_` are shared by every REGISTER until start() renews
 * them. Timers and handlers hold a plain `this`, so reset() has to end them before the object
 * goes.
 */
#include "sip/Registration.h"

#include "sip/CancelTimer.h"
#include "sip/SIPTexts.h"

#include <algorithm>

namespace rz {

namespace {

using namespace std::chrono_literals;

constexpr int registerExpires = 300;
constexpr SIPCore::Seconds unregisterTimeout = 2s;
// Equals 80 % of the 300 s asked for.
constexpr SIPCore::Seconds refreshWithoutGrant = 240s;
// However short the grant, the router is not asked more often than this.
constexpr SIPCore::Seconds shortestRefresh = 1s;

// Refresh at 80 % of the granted time, so the binding never lapses, also for grants below
// a minute.
SIPCore::Seconds refreshDelay(std::optional<std::int64_t> granted)
{
    if (!granted)
        return refreshWithoutGrant;
    // 300 s granted gives 240 s and 30 s gives 24 s; a grant of 1 s would give 0.8 s and is raised
    // to 1 s.
    return std::max(SIPCore::Seconds(0.8 * static_cast<double>(*granted)), shortestRefresh);
}

} // namespace

Registration::~Registration()
{
    reset();
}

void Registration::start()
{
    // Comes first because a retry of the old request would read the new Call-ID and tag.
    reset();
    callID_ = core_.randomID(16) + "@" + core_.writer.localIP;
    fromTag_ = core_.randomID(10);
    unregistering_ = false;
    cseq_ = 0;
    sendRegister(registerExpires);
}

void Registration::stop()
{
    // A refresh coming later would register again after the REGISTER with expiry 0.
    cancelTimer(refresh_);
    // Set before sending, as sendRegister() drops the notice time by it.
    unregistering_ = true;
    sendRegister(0);
    cancelTimer(timeout_);
    // Without an account nothing is sent, and this timer alone leads to `off`.
    timeout_ = core_.after(unregisterTimeout, [this] {
        closeSocket_();
        core_.emit(SIPEvent::registration(RegistrationStatus::off()));
    });
}

void Registration::reset()
{
    cancelTimer(refresh_);
    cancelTimer(timeout_);
    // Dropping the pointer would not be enough: the table holds the transaction too, and it would
    // go on resending and calling handlers here.
    if (request_)
        request_->cancel();
    request_.reset();
}

void Registration::sendRegister(int expires)
{
    if (!core_.writer.account)
        return;
    // At most one REGISTER is under way; a new one replaces it.
    if (request_)
        request_->cancel();
    const SIPConfig& account = *core_.writer.account;
    ClientTransaction::Request request{
        .method = "REGISTER",
        .callID = callID_,
        .uri = "sip:" + account.domain,
        .text =
            [this, expires](std::int64_t cseq, const std::string& branch, const std::string& credentials) {
                const SIPWriter& writer = core_.writer;
                const SIPConfig& account = *writer.account;
                std::vector<std::string> lines = {
                    writer.via(branch),
                    SIPWriter::maxForwardsLine,
                    "From: " + writer.fromHeader(fromTag_),
                    "To: <sip:" + account.username + "@" + account.domain + ">",
                    "Call-ID: " + callID_,
                    "CSeq: " + std::to_string(cseq) + " REGISTER",
                    writer.contactHeader(),
                    "Expires: " + std::to_string(expires),
                    SIPWriter::allowLine,
                    SIPWriter::userAgentLine,
                };
                // Credentials come as a complete header line, on a retry after a challenge only.
                if (!credentials.empty())
                    lines.push_back(credentials);
                return SIPWriter::build("REGISTER sip:" + account.domain + " SIP/2.0", lines, {});
            },
        .nextCSeq = [this] { return ++cseq_; },
    };
    // Nothing final for 6 s: the user hears of it while the request still goes out again;
    // while unregistering the close timer decides instead.
    ResendPlan plan = ResendPlan::registerRequest();
    if (unregistering_)
        plan.notice = Duration::zero();
    // The transaction lives inside this registration, which outlives it.
    request_ = core_.transactions().start(std::move(request), plan,
                                          {.onResponse = [this](const SIPMessage& response) { handleAnswer(response); },
                                           .onNotice = [this] {
                                               core_.emit(SIPEvent::registration(
                                                   RegistrationStatus::failed(std::string(SIPTexts::registrarSilent))));
                                           }});
}

void Registration::lateAnswer(const SIPMessage& response)
{
    // Before the first start() `callID_` is empty and would match an answer without a Call-ID. The
    // CSeq check keeps a late 200 to an earlier REGISTER from passing for the answer to the one
    // that unregisters.
    if (!callID_.empty() && response.header("call-id").value_or("") == callID_ && response.cseqNumber() == cseq_
        && response.statusCode() >= 200)
        handleAnswer(response);
}

void Registration::handleAnswer(const SIPMessage& response)
{
    const std::int64_t status = response.statusCode();
    if (status <= 199)
        return;
    if (status <= 299) {
        registered(response);
        return;
    }
    // The transaction has answered what challenges it could; this one is final.
    if (status == 401 || status == 407) {
        // While unregistering the close timer ends it.
        if (!unregistering_)
            core_.emit(SIPEvent::registration(RegistrationStatus::failed(std::string(SIPTexts::badCredentials))));
        return;
    }
    const std::string text = status == 403 ? std::string(SIPTexts::forbidden) : SIPTexts::registrationRefused(status, response.reasonPhrase());
    core_.emit(SIPEvent::registration(RegistrationStatus::failed(text)));
}

void Registration::registered(const SIPMessage& response)
{
    // Success now means that the binding is gone, so no refresh may be set.
    if (unregistering_) {
        closeSocket_();
        core_.emit(SIPEvent::registration(RegistrationStatus::off()));
        return;
    }
    // A late answer can arrive when a refresh is already set; only the newest may stay.
    cancelTimer(refresh_);
    refresh_ = core_.after(refreshDelay(response.expires()), [this] { sendRegister(registerExpires); });
    core_.emit(SIPEvent::registration(RegistrationStatus::registered()));
}

} // namespace rz
