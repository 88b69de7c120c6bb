#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace rz {

// The one parser and formatter of colours as #RRGGBB text, the form in which the user's
// colours are stored and passed around.

// "#RRGGBB" or "RRGGBB" in either case, blanks and line breaks around allowed; nothing for
// anything else (five or eight digits, "##", "0x", a blank among the digits, "").
std::optional<QColor> colorFromHex(const QString& text);

// "#RRGGBB" in upper case, each component rounded half away from zero and clamped (a
// component beyond 0…1 of an extended colour gives 00 or FF); nothing for an invalid colour.
std::optional<QString> hexString(const QColor& color);

} // namespace rz
