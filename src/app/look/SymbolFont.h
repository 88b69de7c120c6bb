#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace rz {

// The embedded Material Icons font that draws the symbols (SymbolMap), loaded into the
// application's fonts on first use; for the views (SymbolIcon) and for pictures drawn in C++,
// such as the tray icon's state symbol.
class SymbolFont {
public:
    // The family to draw with; empty when the font could not be loaded.
    static QString family();
    static QFont font(int pixelSize);
    // The symbol in the colour, centred on a transparent square of `pixelSize`; a null image
    // for a name without a row in SymbolMap.
    static QImage image(const QString& symbol, int pixelSize, const QColor& color);
    // The font's copyright and licence, as shipped with the program.
    static QString licenseText();
    static QString fontResource();  // ":/ReziziRiza/fonts/MaterialIcons-Regular.ttf"
};

} // namespace rz
