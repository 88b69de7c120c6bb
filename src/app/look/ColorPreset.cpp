/*
 * Supplies the fixed list of named colours, which ThemeSettings::colorPresetList() turns into maps
 * for QML. That method parses each hex text with colorFromHex(), so a text that does not parse
 * would reach the page as an invalid colour.
 */
#include "app/look/ColorPreset.h"

namespace rz {

const QList<ColorPreset>& ColorPreset::all()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid between
    // calls.
    static const QList<ColorPreset> presets = {
        {QStringLiteral("tamber"), QStringLiteral("ReziziRiza-Blau (App-Symbol)"), QStringLiteral("#3A5FCD")},
        {QStringLiteral("blue"), QStringLiteral("Himmelblau"), QStringLiteral("#0A84FF")},
        {QStringLiteral("petrol"), QStringLiteral("Petrol"), QStringLiteral("#4E8A97")},
        {QStringLiteral("green"), QStringLiteral("Grün"), QStringLiteral("#30A14E")},
        {QStringLiteral("orange"), QStringLiteral("Orange"), QStringLiteral("#F08A24")},
        {QStringLiteral("red"), QStringLiteral("Rot"), QStringLiteral("#E5484D")},
        {QStringLiteral("purple"), QStringLiteral("Lila"), QStringLiteral("#8E5BD9")},
        {QStringLiteral("pink"), QStringLiteral("Pink"), QStringLiteral("#E0457B")},
        {QStringLiteral("graphite"), QStringLiteral("Graphit"), QStringLiteral("#6E6E73")},
    };
    return presets;
}

} // namespace rz
