#pragma once

#include <ostream>
#include <string>

namespace rz {

// The registration state at the router, as the call controller shows it. Only `failed`
// carries a text: a German message for the user.
class RegistrationStatus {
public:
    enum class State { off, registering, registered, failed };

    static RegistrationStatus off() { return RegistrationStatus(State::off, {}); }
    static RegistrationStatus registering() { return RegistrationStatus(State::registering, {}); }
    static RegistrationStatus registered() { return RegistrationStatus(State::registered, {}); }
    static RegistrationStatus failed(std::string message) { return RegistrationStatus(State::failed, std::move(message)); }

    RegistrationStatus() = default;
    State state() const { return state_; }
    // Empty unless failed.
    const std::string& message() const { return message_; }

    friend bool operator==(const RegistrationStatus&, const RegistrationStatus&) = default;

private:
    RegistrationStatus(State state, std::string message) : state_(state), message_(std::move(message)) {}

    State state_ = State::off;
    std::string message_;
};

std::ostream& operator<<(std::ostream& out, const RegistrationStatus& status);

} // namespace rz
