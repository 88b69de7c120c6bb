/*
 * Checks a saved window frame, writes one back as JSON, and works out the size and position a new
 * call window opens with. What read returns goes to place as its saved frame, and an empty result
 * there counts as nothing saved. No state is kept between calls.
 */
#include "ui/call/CallWindowFrame.h"

#include <QJsonObject>

#include <algorithm>

namespace rz {

namespace {

constexpr int largestSide = 100000;

std::optional<int> integer(const QJsonObject& object, const char* key)
{
    // A missing key yields an undefined value, which is no double and so fails as a string would.
    const QJsonValue v = object.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != static_cast<double>(static_cast<long long>(d)) || d < -largestSide || d > largestSide)
        return std::nullopt;
    return static_cast<int>(d);
}

QPoint centredOn(const QRect& screen, const QSize& size)
{
    // On a 1920 × 1080 screen at 0,0 a 460 × 640 window lands at 730,220.
    return screen.topLeft() + QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
}

} // namespace

std::optional<QRect> CallWindowFrame::read(const QJsonValue& saved)
{
    if (!saved.isObject())
        return std::nullopt;
    const QJsonObject o = saved.toObject();
    const auto x = integer(o, "x");
    const auto y = integer(o, "y");
    const auto w = integer(o, "width");
    const auto h = integer(o, "height");
    // One bad field discards the whole frame, so no half-read rectangle reaches place.
    if (!x || !y || !w || !h || *w <= 0 || *h <= 0)
        return std::nullopt;
    return QRect(*x, *y, *w, *h);
}

QJsonValue CallWindowFrame::toJson(const QRect& frame)
{
    return QJsonObject{{QStringLiteral("x"), frame.x()},
                       {QStringLiteral("y"), frame.y()},
                       {QStringLiteral("width"), frame.width()},
                       {QStringLiteral("height"), frame.height()}};
}

QSize CallWindowFrame::sizeFor(const QSize& fitting)
{
    // Both sides must exceed 50: 51 × 50 still gives the fallback.
    return fitting.width() > 50 && fitting.height() > 50 ? fitting : fallbackSize;
}

CallWindowFrame::Placement CallWindowFrame::place(const std::optional<QRect>& saved, const QList<QRect>& screens,
                                                  const QSize& fitting, bool showcase, bool canPlace)
{
    const QSize size = sizeFor(fitting);
    // Without any screen the window's own size stands in for one, so centring yields 0,0.
    const QRect first = screens.isEmpty() ? QRect(QPoint(0, 0), size) : screens.first();
    const auto centred = [&](const QSize& s) {
        return Placement{s, canPlace ? std::optional<QPoint>(centredOn(first, s)) : std::nullopt};
    };
    if (showcase || !saved)
        return centred(size);
    // A frame that shows nowhere (its screen was unplugged) would leave the call unreachable.
    const bool onScreen = std::any_of(screens.begin(), screens.end(), [&](const QRect& s) { return s.intersects(*saved); });
    if (!onScreen)
        return centred(size);
    if (!canPlace)
        return {saved->size(), std::nullopt};
    return {saved->size(), saved->topLeft()};
}

} // namespace rz
