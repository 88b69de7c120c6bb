#include "sip/SIPClient.h"

#include "media/net/NetUtil.h"
#include "media/base/SIPError.h"
#include "sip/SIPText.h"
#include "sip/SIPTexts.h"

namespace rz {

void SIPClient::registerAccount(SIPConfig config)
{
    perform([config = std::move(config)](SIPClient& client) { client.startRegistration(config); });
}

void SIPClient::unregister()
{
    perform([](SIPClient& client) { client.stopRegistration(); });
}

void SIPClient::startRegistration(SIPConfig config)
{
    endDialogsLocally();
    closeSocket();

    // Account fields go into header lines as they are; one that could break a line (or a
    // quoted value) is refused before anything is built from it.
    if (auto problem = config.unsafeFieldMessage()) {
        core_.writer.account.reset();
        core_.emit(SIPEvent::registration(RegistrationStatus::registering()));
        core_.emit(SIPEvent::registration(RegistrationStatus::failed(*problem)));
        return;
    }
    core_.writer.account = std::move(config);
    core_.emit(SIPEvent::registration(RegistrationStatus::registering()));
    try {
        openSocket(*core_.writer.account);
    } catch (const SIPError& error) {
        core_.emit(SIPEvent::registration(RegistrationStatus::failed(error.message())));
        return;
    }
    registration_.start();
}

void SIPClient::openSocket(const SIPConfig& config)
{
    core_.server = NetUtil::resolve(config.domain, config.port);
    auto local = NetUtil::localIP(core_.server);
    if (!local)
        throw SIPError(std::string(SIPTexts::noRoute));
    core_.writer.localIP = *local;
    auto socket = std::make_unique<UDPSocket>(0, core_.queue());
    core_.writer.localPort = socket->localPort();
    socket->startReceiving([weak = weak_from_this()](std::vector<std::uint8_t> datagram, IPv4Address from) {
        if (auto self = weak.lock())
            self->receive(datagram, from);
    });
    socket_ = std::move(socket);
}

void SIPClient::stopRegistration()
{
    endDialogsForUnregister();
    if (socket_ && core_.writer.account) {
        registration_.stop();
        return;
    }
    registration_.reset();
    core_.emit(SIPEvent::registration(RegistrationStatus::off()));
}

void SIPClient::closeSocket()
{
    registration_.reset();
    // Whatever was still under way went out through this socket; its answers cannot come.
    core_.transactions().cancelAll();
    core_.refusals().cancelAll();
    if (socket_)
        socket_->close();
    socket_.reset();
}

void SIPClient::receive(std::span<const std::uint8_t> datagram, const IPv4Address& from)
{
    auto message = SIPMessage::parse(datagram);
    if (!message)
        return;
    const std::string text = SIPText::decodeUTF8Lossy({reinterpret_cast<const char*>(datagram.data()), datagram.size()});
    const bool isResponse = message->isResponse();
    // Only the router talks to us: requests from its host (it may send from another port
    // than it listens on), responses from exactly where our requests went. Anything else
    // could ring, end or redirect calls, or fake a registration; it is kept in the log so
    // the user can see it, and otherwise ignored.
    const bool trusted = isResponse ? from == core_.server : from.sameHost(core_.server);
    if (!trusted) {
        core_.log.add(text, message->logSummary() + " \u00B7 " + SIPTexts::droppedStranger(NetUtil::ipString(from) + ":" + std::to_string(from.port)),
                      false);
        return;
    }
    core_.log.add(text, message->logSummary(), false);
    if (isResponse)
        handleResponse(*message);
    else
        handleRequest(*message, from);
}

} // namespace rz
