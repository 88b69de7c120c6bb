/*
 * Builds the light and dark palettes for the controls. Both public methods hand a fixed set of
 * colours and the caller's accent to one shared helper, which spreads them over the palette's
 * roles for the active, inactive and disabled groups. Nothing is kept between calls, so a changed
 * accent or appearance needs a newly built palette.
 */
#include "AppPalette.h"

namespace rz {

namespace {

// Filled by position in light() and dark(). All thirteen members have the same type, so two
// swapped values still compile and show up only as wrong colours on screen; a new member has to go
// into both lists at the same place.
struct Colors {
    QColor window, base, alternateBase, text, secondaryText, button, mid, dark, light, tooltip, tooltipText,
        disabledText, link;
};

QPalette make(const Colors& c, const QColor& accent)
{
    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        // Active and inactive come out identical, so a window keeps its look when it loses focus;
        // disabled differs only in the three text roles and the highlight.
        const QColor text = disabled ? c.disabledText : c.text;
        p.setColor(group, QPalette::Window, c.window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, c.base);
        p.setColor(group, QPalette::AlternateBase, c.alternateBase);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, c.button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Light, c.light);
        p.setColor(group, QPalette::Midlight, c.light);
        p.setColor(group, QPalette::Mid, c.mid);
        p.setColor(group, QPalette::Dark, c.dark);
        p.setColor(group, QPalette::Shadow, Qt::black);
        // A disabled selection drops the accent for the neutral mid tone. The text on it is white
        // in each group, so an accent has to be dark enough to carry white.
        p.setColor(group, QPalette::Highlight, disabled ? c.mid : accent);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, c.tooltip);
        p.setColor(group, QPalette::ToolTipText, c.tooltipText);
        p.setColor(group, QPalette::PlaceholderText, c.secondaryText);
        p.setColor(group, QPalette::Link, c.link);
        p.setColor(group, QPalette::LinkVisited, c.link);
    }
    return p;
}

} // namespace

QPalette AppPalette::light(const QColor& accent)
{
    return make({QColor(0xEC, 0xEC, 0xEC), QColor(0xFF, 0xFF, 0xFF), QColor(0xF5, 0xF5, 0xF5),
                 QColor(0x1D, 0x1D, 0x1F), QColor(0x6E, 0x6E, 0x73), QColor(0xF6, 0xF6, 0xF6),
                 QColor(0xB8, 0xB8, 0xBC), QColor(0x9A, 0x9A, 0x9E), QColor(0xFF, 0xFF, 0xFF),
                 QColor(0xFF, 0xFF, 0xE6), QColor(0x1D, 0x1D, 0x1F), QColor(0xA0, 0xA0, 0xA4),
                 QColor(0x0A, 0x5F, 0xCD)},
                accent);
}

QPalette AppPalette::dark(const QColor& accent)
{
    // A disabled control's text stays legible on a dark button (3:1 on it, near 4:1 on the
    // window) and still plainly dimmer than the secondary text.
    const QColor disabledText(0x85, 0x85, 0x8A);
    return make({QColor(0x2A, 0x2A, 0x2C), QColor(0x1E, 0x1E, 0x20), QColor(0x26, 0x26, 0x28),
                 QColor(0xEC, 0xEC, 0xEE), QColor(0x98, 0x98, 0x9D), QColor(0x3A, 0x3A, 0x3C),
                 QColor(0x55, 0x55, 0x58), QColor(0x18, 0x18, 0x1A), QColor(0x4A, 0x4A, 0x4D),
                 QColor(0x3A, 0x3A, 0x3C), QColor(0xEC, 0xEC, 0xEE), disabledText,
                 QColor(0x64, 0x9C, 0xFF)},
                accent);
}

} // namespace rz
