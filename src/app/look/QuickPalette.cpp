/*
 * Copies a QPalette into the palette object of a Qt Quick item, colour by colour, through Qt's
 * property system. apply() finds the three group objects behind the "palette" property, and
 * applyGroup() writes the whole role table into each one.
 */
#include "app/look/QuickPalette.h"

#include <QVariant>

#include <utility>

namespace rz {

namespace {

// The names must match the QML palette's property names exactly: setProperty() with an undeclared
// name only creates a dynamic property, and the colour would not show.
const std::pair<const char*, QPalette::ColorRole> roles[] = {
    {"window", QPalette::Window},
    {"windowText", QPalette::WindowText},
    {"base", QPalette::Base},
    {"alternateBase", QPalette::AlternateBase},
    {"toolTipBase", QPalette::ToolTipBase},
    {"toolTipText", QPalette::ToolTipText},
    {"placeholderText", QPalette::PlaceholderText},
    {"text", QPalette::Text},
    {"button", QPalette::Button},
    {"buttonText", QPalette::ButtonText},
    {"brightText", QPalette::BrightText},
    {"light", QPalette::Light},
    {"midlight", QPalette::Midlight},
    {"mid", QPalette::Mid},
    {"dark", QPalette::Dark},
    {"shadow", QPalette::Shadow},
    {"highlight", QPalette::Highlight},
    {"highlightedText", QPalette::HighlightedText},
    {"link", QPalette::Link},
    {"linkVisited", QPalette::LinkVisited},
};

void applyGroup(QObject* group, const QPalette& palette, QPalette::ColorGroup which)
{
    if (!group)
        return;
    for (const auto& [name, role] : roles)
        group->setProperty(name, palette.color(which, role));
}

} // namespace

void QuickPalette::apply(QObject* quickObject, const QPalette& palette)
{
    if (!quickObject)
        return;
    auto* quickPalette = quickObject->property("palette").value<QObject*>();
    // An object without a "palette" property yields an invalid QVariant, which converts to a null
    // pointer and ends the call here.
    if (!quickPalette)
        return;
    applyGroup(quickPalette->property("active").value<QObject*>(), palette, QPalette::Active);
    applyGroup(quickPalette->property("inactive").value<QObject*>(), palette, QPalette::Inactive);
    applyGroup(quickPalette->property("disabled").value<QObject*>(), palette, QPalette::Disabled);
}

} // namespace rz
