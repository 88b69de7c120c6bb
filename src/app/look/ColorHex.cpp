#include "app/look/ColorHex.h"

#include <algorithm>
#include <cmath>

namespace rz {

std::optional<QColor> colorFromHex(const QString& text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    // Every character must be an ASCII hex digit, so counting code units counts what the
    // user sees.
    if (digits.size() != 6)
        return std::nullopt;
    auto isHexDigit = [](QChar c) {
        char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    };
    if (!std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    bool ok = false;
    uint v = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

std::optional<QString> hexString(const QColor& color)
{
    if (!color.isValid())
        return std::nullopt;
    // Extended sRGB keeps components outside 0…1, which are then clamped like the rest.
    QColor srgb = color.toExtendedRgb();
    auto component = [](float value) {
        double scaled = std::round(static_cast<double>(value) * 255.0);
        if (!std::isfinite(scaled))
            scaled = 0;
        return static_cast<int>(std::clamp(scaled, 0.0, 255.0));
    };
    return QStringLiteral("#%1%2%3")
        .arg(component(srgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(component(srgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(component(srgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace rz
