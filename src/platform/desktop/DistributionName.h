#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace rz {

// The name of the running Linux distribution, as texts show it where the system's own words
// name the other platform's operating system: the NAME of os-release ("Debian GNU/Linux").
class DistributionName {
public:
    // Read once from /etc/os-release, else /usr/lib/os-release; "Linux" when neither has a
    // NAME.
    static QString current();

    // The first of the files that can be read decides; "Linux" when it has no NAME.
    static QString fromFiles(const QStringList& paths);

    // The value of NAME in os-release text: unquoted, or in single or double quotes with the
    // backslash escapes of a shell; nothing when absent or empty.
    static std::optional<QString> parse(const QByteArray& osRelease);

    // The distribution's version (VERSION_ID, "12", "24.04"), read once like the name; "" when
    // the distribution names none (rolling releases).
    static QString version();
    // Any key's value in os-release text, unquoted as above; nothing when absent or empty.
    static std::optional<QString> value(const QByteArray& osRelease, const QByteArray& key);
};

} // namespace rz
