/*
 * Decides from successive widths whether the sidebar shows. It acts only when a width crosses
 * compactWidth, so resizing on one side of the limit leaves the visibility alone.
 */
#include "NarrowWindowRule.h"

namespace rz {

NarrowWindowRule::NarrowWindowRule(QObject* parent)
    : QObject(parent)
{
}

void NarrowWindowRule::setWidth(qreal width)
{
    // Ignoring zero and below keeps width_ at 0 until the first real width, which is how that one
    // is recognised.
    if (width == width_ || width <= 0)
        return;
    const qreal old = width_;
    width_ = width;
    emit widthChanged();
    const bool wasShown = old > 0;
    if (!wasShown) {
        if (width < compactWidth)
            hideForNarrowWindow();
    } else if (old >= compactWidth && width < compactWidth) {
        // From 700 to 560 nothing happens, as 560 is not below the limit; from 560 to 559 the
        // sidebar hides.
        hideForNarrowWindow();
    } else if (old < compactWidth && width >= compactWidth && autoHidden_) {
        setAutoHidden(false);
        setVisibility(Visibility::all);
    }
}

void NarrowWindowRule::toggleByHand()
{
    setVisibility(sidebarShown() ? Visibility::detailOnly : Visibility::all);
}

void NarrowWindowRule::hideForNarrowWindow()
{
    // An already hidden sidebar is not marked autoHidden_, so widening the window does not bring
    // it back.
    if (visibility_ == Visibility::detailOnly)
        return;
    setAutoHidden(true);
    setVisibility(Visibility::detailOnly);
}

void NarrowWindowRule::setVisibility(Visibility visibility)
{
    if (visibility == visibility_)
        return;
    visibility_ = visibility;
    emit visibilityChanged();
}

void NarrowWindowRule::setAutoHidden(bool hidden)
{
    if (hidden == autoHidden_)
        return;
    autoHidden_ = hidden;
    emit autoHiddenChanged();
}

} // namespace rz
