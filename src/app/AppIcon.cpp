#include "app/AppIcon.h"

#include "app/look/SymbolFont.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

namespace rz {

QString AppIcon::resourcePath()
{
    return QStringLiteral(":/ReziziRiza/icons/de.local.ReziziRiza.svg");
}

QString AppIcon::countText(int count)
{
    if (count <= 0)
        return {};
    if (count > 99)
        return QStringLiteral("99+");
    return QString::number(count);
}

QImage AppIcon::render(int size, int count, const QString& stateSymbol)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer picture(resourcePath());
    picture.render(&painter, QRectF(0, 0, size, size));

    // The state symbol in a dark disc at the bottom left, half the icon's size, so that it
    // stays a shape one can tell at tray sizes.
    const QImage glyph = SymbolFont::image(stateSymbol, std::max(6, int(size * 0.38)), Qt::white);
    if (!glyph.isNull()) {
        const qreal disc = size * 0.52;
        const QRectF circle(0, size - disc, disc, disc);
        painter.setBrush(QColor(0x1D, 0x1D, 0x1F));
        painter.setPen(QPen(Qt::white, std::max(1.0, size / 32.0)));
        painter.drawEllipse(circle);
        painter.drawImage(QPointF(circle.center().x() - glyph.width() / 2.0, circle.center().y() - glyph.height() / 2.0), glyph);
    }

    const QString text = countText(count);
    if (text.isEmpty())
        return image;
    // The disc takes most of the icon's height at tray sizes, so the number stays readable at
    // 16 to 24 pixels; longer texts widen it into a pill.
    const qreal height = size * 0.62;
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(6, int(height * (text.size() > 2 ? 0.62 : 0.74))));
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(text);
    const qreal width = std::min<qreal>(size, std::max(height, textWidth + height * 0.45));
    const QRectF disc(size - width, 0, width, height);
    QPainterPath path;
    path.addRoundedRect(disc, height / 2, height / 2);
    painter.fillPath(path, QColor(0xE5, 0x48, 0x4D));
    painter.setPen(QPen(Qt::white, std::max(1.0, size / 32.0)));
    painter.drawPath(path);
    painter.setFont(font);
    painter.drawText(disc, Qt::AlignCenter, text);
    return image;
}

QIcon AppIcon::icon(int count, const QString& stateSymbol)
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(render(size, count, stateSymbol)));
    return icon;
}

} // namespace rz
