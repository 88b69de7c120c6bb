#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace rz {

// Whether a file the user picked may become a greeting at all, judged before anything reads
// its audio or copies it: only a regular file (a named pipe would hang the reader, a device
// never ends) of at most 200 MB that is not a playlist (which names other files).
namespace GreetingImportCheck {

constexpr std::uint64_t maximumBytes = 200ull * 1000 * 1000;

// The German sentence why the file is refused; none when it may be converted.
std::optional<QString> refusal(const QString& path);

} // namespace GreetingImportCheck

} // namespace rz
