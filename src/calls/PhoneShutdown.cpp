#include "calls/PhoneShutdown.h"

#include "calls/PhoneController.h"

#include <QTimer>

#include <memory>

namespace rz {

void PhoneShutdown::run(PhoneController& phone, std::function<void()> done, std::chrono::milliseconds limit)
{
    // Lives until the line is off or the time is up; the connections and the timer die with it.
    auto* guard = new QObject(&phone);
    auto finish = [guard, done = std::move(done)] {
        if (guard->property("finished").toBool())
            return;
        guard->setProperty("finished", true);
        guard->deleteLater();
        done();
    };
    const auto lineOff = [&phone] { return phone.registration().state() == RegistrationStatus::State::off; };
    if (phone.stateKind() != PhoneCallState::Kind::idle)
        phone.hangUp();
    if (phone.mode() != CallMode::sip || lineOff()) {
        QTimer::singleShot(0, guard, finish);
        return;
    }
    QObject::connect(&phone, &PhoneController::registrationChanged, guard, [lineOff, finish] {
        if (lineOff())
            finish();
    });
    QTimer::singleShot(limit, guard, finish);
    // The BYE goes out before the REGISTER that ends the registration: one queue sends both.
    phone.disconnect();
}

} // namespace rz
