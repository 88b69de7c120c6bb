#pragma once

#include <QString>

#include <stdexcept>

namespace rz {

// A stored record that does not read as a whole. Callers only care that it failed; the text
// names the key for debugging and is never shown to the user.
class RecordReadError : public std::runtime_error {
public:
    explicit RecordReadError(const QString& what)
        : std::runtime_error(what.toStdString())
    {
    }
};

} // namespace rz
