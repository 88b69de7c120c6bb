#include "Dialler.h"

#include "calls/PhoneController.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

namespace {

std::function<void(const QString&)>& recorder()
{
    static std::function<void(const QString&)> shared;
    return shared;
}

// The controller's dial is being built alongside the pages; until it is there a number goes
// nowhere, as it did with the shell's stand-in, and the pages need no change when it comes.
template <typename Phone>
void dialOn(Phone& phone, [[maybe_unused]] const QString& number)
{
    if constexpr (requires { phone.dial(number); })
        phone.dial(number);
}

} // namespace

void Dialler::dial(const QString& number)
{
    if (recorder()) {
        recorder()(number);
        return;
    }
    if (PhoneController* phone = SharedObjects::get().phone)
        dialOn(*phone, number);
}

void Dialler::setRecorder(std::function<void(const QString&)> take)
{
    recorder() = std::move(take);
}

} // namespace rz
