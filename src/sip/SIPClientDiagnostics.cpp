#include "sip/SIPClient.h"

namespace rz {

void SIPClient::beginRoutingArbitration()
{
    if (arbiterActive_)
        return;
    arbiterActive_ = true;
    {
        std::lock_guard guard(diagnosticsLock_);
        arbiterStatus_ = "wird angefordert …";
    }
    arbiter_->beginArbitration([weak = weak_from_this()](bool defaultDeviceChanged, std::optional<std::string> error) {
        auto self = weak.lock();
        if (!self)
            return;
        self->perform([defaultDeviceChanged, failed = error.has_value()](SIPClient& client) {
            // The call's audio may have stopped while the system was deciding.
            if (!client.arbiterActive_)
                return;
            std::string status = failed ? "nicht verfügbar" : defaultDeviceChanged ? "AN – Kopfhörer übernommen" : "AN";
            {
                std::lock_guard guard(client.diagnosticsLock_);
                client.arbiterStatus_ = std::move(status);
            }
            // A headset handed over to us becomes the system default; the audio engine follows
            // the system's default devices once it exists here.
        });
    });
}

void SIPClient::endRoutingArbitration()
{
    if (!arbiterActive_)
        return;
    arbiterActive_ = false;
    arbiter_->leaveArbitration();
    std::lock_guard guard(diagnosticsLock_);
    arbiterStatus_ = "AUS";
}

} // namespace rz
