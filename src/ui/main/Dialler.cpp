/*
 * Hands a number to the recorder when one is set, otherwise to the shared phone controller; with
 * neither, nothing happens.
 */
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

} // namespace

void Dialler::dial(const QString& number)
{
    if (recorder()) {
        recorder()(number);
        return;
    }
    if (PhoneController* phone = SharedObjects::get().phone)
        phone->dial(number);
}

void Dialler::setRecorder(std::function<void(const QString&)> take)
{
    // An empty function sends the numbers to the controller again.
    recorder() = std::move(take);
}

} // namespace rz
