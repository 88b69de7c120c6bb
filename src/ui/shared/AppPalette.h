#pragma once

#include <QColor>
#include <QPalette>

namespace rz {

// The colours of the controls (style Fusion) in the light and the dark appearance, with the
// theme's accent colour as highlight. Views take their text and background colours from the
// palette, so that every panel follows the appearance.
class AppPalette {
public:
    static QPalette light(const QColor& accent = QColor(0x3A, 0x5F, 0xCD));
    static QPalette dark(const QColor& accent = QColor(0x3A, 0x5F, 0xCD));
};

} // namespace rz
