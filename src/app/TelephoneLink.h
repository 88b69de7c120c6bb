#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace rz {

// What one start of the program may hand to the one that runs: a tel: or callto: link, as
// the desktop passes it for the program's desktop file (%u). Anything else, and anything
// longer than a link can sensibly be, is not passed on, because every process of the user's
// session can send it.
class TelephoneLink {
public:
    static constexpr qsizetype maximumBytes = 2048;  // UTF-8

    // True for a text of at most maximumBytes whose scheme is "tel" or "callto" (any case).
    static bool isAccepted(const QString& text);
    // The first launch argument (the program path excluded) that is an accepted link.
    static std::optional<QString> fromArguments(const QStringList& arguments);
};

} // namespace rz
