/*
 * Loads the icon font from the program's resources and draws single symbols with it. image() asks
 * SymbolMap for the character and paints it with font(), which relies on family() having
 * registered the font.
 */
#include "app/look/SymbolFont.h"

#include "app/look/SymbolMap.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>

namespace rz {

QString SymbolFont::fontResource()
{
    return QStringLiteral(":/ReziziRiza/fonts/MaterialIcons-Regular.ttf");
}

QString SymbolFont::family()
{
    // Loaded once for the process; QFontDatabase belongs to the main thread.
    static const QString loaded = [] {
        const int id = QFontDatabase::addApplicationFont(fontResource());
        // A failed load gives the id -1 and so an empty family; that result is kept too, and
        // loading is not tried again.
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.constFirst();
    }();
    return loaded;
}

QFont SymbolFont::font(int pixelSize)
{
    QFont font(family());
    font.setPixelSize(pixelSize);
    // Keeps Qt from taking a character that this font lacks from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QImage SymbolFont::image(const QString& symbol, int pixelSize, const QColor& color)
{
    const QString glyph = SymbolMap::glyph(symbol);
    // A size of zero or less also gives the null image.
    if (glyph.isEmpty() || pixelSize <= 0)
        return {};
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(pixelSize));
    painter.setPen(color);
    painter.drawText(image.rect(), Qt::AlignCenter, glyph);
    return image;
}

QString SymbolFont::licenseText()
{
    QFile file(QStringLiteral(":/ReziziRiza/fonts/MaterialIcons-LICENSE.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace rz
