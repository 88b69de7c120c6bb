#include "support/qt/quick/WindowShape.h"

#include <QFont>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QTextBoundaryFinder>

namespace rz::test {

namespace {

constexpr qreal tolerance = 1.0;

// The part of a text item that its glyphs cover: wider than the item when the text neither
// wraps nor elides and is not clipped.
QRectF drawnRect(const QQuickItem* item)
{
    QRectF rect(0, 0, item->width(), item->height());
    if (!item->inherits("QQuickText") || item->clip())
        return rect;
    const qreal drawn = item->property("contentWidth").toReal();
    if (drawn <= rect.width() + tolerance)
        return rect;
    const int alignment = item->property("effectiveHorizontalAlignment").toInt();
    if (alignment & Qt::AlignRight)
        rect.setLeft(rect.right() - drawn);
    else if (alignment & Qt::AlignHCenter)
        rect.adjust(-(drawn - rect.width()) / 2, 0, (drawn - rect.width()) / 2, 0);
    else
        rect.setWidth(drawn);
    return rect;
}

QString describe(const QQuickItem* item, const QRectF& rect, const QRectF& bounds)
{
    QStringList path;
    for (const QQuickItem* p = item; p; p = p->parentItem())
        if (!p->objectName().isEmpty())
            path.prepend(p->objectName());
    QString text = item->property("text").toString();
    if (text.isEmpty())
        text = item->property("title").toString();
    return QStringLiteral("%1 [%2] \"%3\" at %4,%5 %6×%7 beyond %8,%9 %10×%11")
        .arg(QString::fromLatin1(item->metaObject()->className()), path.join(QLatin1Char('/')), text.left(60))
        .arg(rect.x(), 0, 'f', 0)
        .arg(rect.y(), 0, 'f', 0)
        .arg(rect.width(), 0, 'f', 0)
        .arg(rect.height(), 0, 'f', 0)
        .arg(bounds.x(), 0, 'f', 0)
        .arg(bounds.y(), 0, 'f', 0)
        .arg(bounds.width(), 0, 'f', 0)
        .arg(bounds.height(), 0, 'f', 0);
}

void walk(const QQuickItem* item, QRectF bounds, bool acrossChecked, bool downChecked, QStringList& found)
{
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    if (item->width() > 0 && item->height() > 0) {
        const QRectF rect = item->mapRectToScene(drawnRect(item));
        const bool across = acrossChecked
                            && (rect.left() < bounds.left() - tolerance || rect.right() > bounds.right() + tolerance);
        const bool down = downChecked
                          && (rect.top() < bounds.top() - tolerance || rect.bottom() > bounds.bottom() + tolerance);
        if (across || down)
            found.append(describe(item, rect, bounds));
    }
    if (item->inherits("QQuickFlickable")) {
        // Set on the Flickable itself, or on the ScrollView whose content it is.
        const QQuickItem* owner = item->parentItem();
        const bool sideways = item->property("scrollsSideways").toBool()
                              || (owner && owner->inherits("QQuickScrollView") && owner->property("scrollsSideways").toBool());
        const qreal contentWidth = item->property("contentWidth").toReal();
        if (acrossChecked && !sideways && contentWidth > item->width() + tolerance)
            found.append(QStringLiteral("%1 scrolls sideways: content %2 wide in %3")
                             .arg(describe(item, item->mapRectToScene(QRectF(0, 0, item->width(), item->height())), bounds))
                             .arg(contentWidth)
                             .arg(item->width()));
        // What scrolls out of sight is not outside; sideways only where it is meant to.
        bounds = bounds.intersected(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
        downChecked = false;
        acrossChecked = acrossChecked && !sideways;
    }
    for (const QQuickItem* child : item->childItems())
        walk(child, bounds, acrossChecked, downChecked, found);
}

} // namespace

namespace window_shape {

// The pieces of a text that a line may not be broken inside: its words, cut where a line may
// break (after a space, a hyphen or a slash).
QStringList unbreakablePieces(const QString& text)
{
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QString piece = text.mid(start, end - start).trimmed();
        if (!piece.isEmpty())
            pieces.append(piece);
        start = end;
    }
    return pieces;
}

// A shown text that wraps anywhere (Text.Wrap, Text.WrapAnywhere) and is narrower than one of
// its words, which it then breaks in two.
void findBrokenWords(const QQuickItem* item, QStringList& found)
{
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    constexpr int wordWrap = 1; // QQuickText::WordWrap: the other wrap modes break inside words
    constexpr int fixedSize = 0; // QQuickText::FixedSize: a fitted text draws smaller than its font
    const int wrapMode = item->property("wrapMode").toInt();
    if (item->inherits("QQuickText") && wrapMode > wordWrap && item->property("lineCount").toInt() > 1
        && item->property("fontSizeMode").toInt() == fixedSize && item->width() > 0) {
        const QFontMetricsF metrics(item->property("font").value<QFont>());
        const qreal room = item->width() - item->property("leftPadding").toReal() - item->property("rightPadding").toReal();
        for (const QString& piece : unbreakablePieces(item->property("text").toString())) {
            const qreal wide = metrics.horizontalAdvance(piece);
            if (wide > room + tolerance) {
                QStringList path;
                for (const QQuickItem* p = item; p; p = p->parentItem())
                    if (!p->objectName().isEmpty())
                        path.prepend(p->objectName());
                found.append(QStringLiteral("\"%1\", %2 wide, broken in %3 [%4] %5 wide")
                                 .arg(piece)
                                 .arg(wide, 0, 'f', 0)
                                 .arg(QString::fromLatin1(item->metaObject()->className()), path.join(QLatin1Char('/')))
                                 .arg(room, 0, 'f', 0));
            }
        }
    }
    for (const QQuickItem* child : item->childItems())
        findBrokenWords(child, found);
}

} // namespace window_shape

QStringList WindowShape::brokenWords(QQuickItem* root) const
{
    if (!root)
        return {QStringLiteral("no item")};
    QStringList found;
    window_shape::findBrokenWords(root, found);
    return found;
}

QStringList WindowShape::outside(QQuickItem* root) const
{
    if (!root)
        return {QStringLiteral("no item")};
    QStringList found;
    const QRectF bounds = root->mapRectToScene(QRectF(0, 0, root->width(), root->height()));
    for (const QQuickItem* child : root->childItems())
        walk(child, bounds, true, true, found);
    return found;
}

QStringList WindowShape::outsideWindow(QQuickWindow* window) const
{
    if (!window)
        return {QStringLiteral("no window")};
    // The window's own size: its root item may not have followed a resize yet.
    QStringList found;
    const QRectF bounds(0, 0, window->width(), window->height());
    for (const QQuickItem* child : window->contentItem()->childItems())
        walk(child, bounds, true, true, found);
    return found;
}

} // namespace rz::test
