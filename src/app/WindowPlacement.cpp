/*
 * Turns a stored window frame into one that fits the screens of the moment, and stores it again.
 * load() checks each number before it reaches a QRect, place() shrinks and moves the frame, and
 * save() writes only when something changed. Between load() and place() an empty rectangle is the
 * sign that no place is known.
 */
#include "app/WindowPlacement.h"

#include "platform/desktop/Preferences.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rz {

namespace {

// Far beyond any screen; keeps damaged values from overflowing the arithmetic below.
constexpr int coordinateLimit = 1 << 20;

// Rounds to the nearest whole number, so 99.6 reads as 100; a missing key, a text or a number
// beyond the limit gives nothing.
std::optional<int> coordinate(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::abs(number) > coordinateLimit)
        return std::nullopt;
    return static_cast<int>(std::lround(number));
}

// Counted in 64 bits, because two sides at the limit multiply to 2^40, too much for an int.
qint64 overlap(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QString WindowPlacement::key()
{
    return QStringLiteral("mainWindowFrame");
}

WindowPlacement::Frame WindowPlacement::place(const Frame& remembered, const QList<QRect>& screens)
{
    if (remembered.geometry.isEmpty() || screens.isEmpty())
        return {QRect(), remembered.maximized};
    const QRect& wanted = remembered.geometry;
    const QRect* screen = nullptr;
    qint64 best = 0;
    for (const QRect& area : screens) {
        // Strictly greater, so of two equal overlaps the earlier screen wins.
        if (const qint64 shared = overlap(wanted, area); shared > best) {
            best = shared;
            screen = &area;
        }
    }
    const bool lost = screen == nullptr;
    if (lost)
        screen = &screens.constFirst();
    // Shrinking first keeps the upper bound of the clamps below from falling under the lower one,
    // which std::clamp forbids.
    const QSize size(std::min(wanted.width(), screen->width()), std::min(wanted.height(), screen->height()));
    QPoint position = lost ? screen->topLeft() + QPoint((screen->width() - size.width()) / 2, (screen->height() - size.height()) / 2)
                           : wanted.topLeft();
    // On a 1920 by 1080 screen at 0,0, a 1200 by 900 frame at 1800,100 moves to 720,100: x may be
    // at most 1920 - 1200 = 720, y at most 180.
    position.setX(std::clamp(position.x(), screen->left(), screen->left() + screen->width() - size.width()));
    position.setY(std::clamp(position.y(), screen->top(), screen->top() + screen->height() - size.height()));
    return {QRect(position, size), remembered.maximized};
}

WindowPlacement::Frame WindowPlacement::load(const Preferences& preferences)
{
    const std::optional<QJsonObject> stored = preferences.objectValue(key());
    if (!stored)
        return {};
    Frame frame;
    // Read on its own, so a damaged place does not lose the maximised state.
    frame.maximized = stored->value(QLatin1String("maximized")).toBool(false);
    const auto x = coordinate(*stored, "x");
    const auto y = coordinate(*stored, "y");
    const auto width = coordinate(*stored, "width");
    const auto height = coordinate(*stored, "height");
    if (x && y && width && height && *width > 0 && *height > 0)
        frame.geometry = QRect(*x, *y, *width, *height);
    return frame;
}

void WindowPlacement::save(Preferences& preferences, const QRect& geometry, bool maximized)
{
    // Starts from the stored entry, so a maximised window changes the flag alone and the old place
    // survives.
    QJsonObject stored = preferences.objectValue(key()).value_or(QJsonObject());
    if (!maximized && !geometry.isEmpty()) {
        stored[QLatin1String("x")] = geometry.x();
        stored[QLatin1String("y")] = geometry.y();
        stored[QLatin1String("width")] = geometry.width();
        stored[QLatin1String("height")] = geometry.height();
    }
    stored[QLatin1String("maximized")] = maximized;
    if (preferences.objectValue(key()) != stored)
        preferences.setObject(key(), stored);
}

} // namespace rz
