#pragma once

#include <exception>
#include <string>

namespace rz {

// The one error value of the whole system: a complete German sentence for the user, shown
// unchanged in an alert or a status line.
class SIPError : public std::exception {
public:
    explicit SIPError(std::string message) : message_(std::move(message)) {}
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace rz
