/*
 * Turns the appearance and button design enums into the German texts the design page shows, and
 * judges stored colour texts for its swatches and pickers. The two list builders walk allCases of
 * an enum and send each case through the matching text functions, so the order of the rows is the
 * order allCases gives. Nothing is kept between calls: a result depends on the arguments and, for
 * some texts, on the distribution's name.
 */
#include "ui/settings/DesignChoices.h"

#include "app/look/ColorHex.h"
#include "platform/desktop/DistributionName.h"
#include "store/records/RawEnum.h"

#include <QVariantMap>

namespace rz {

QString DesignChoices::appearanceLabel(AppearanceMode mode)
{
    return appearanceLabel(mode, DistributionName::current());
}

QString DesignChoices::appearanceLabel(AppearanceMode mode, const QString& distribution)
{
    switch (mode) {
    case AppearanceMode::system: return QStringLiteral("Wie ") + distribution;
    case AppearanceMode::light: return QStringLiteral("Hell");
    case AppearanceMode::dark: return QStringLiteral("Dunkel");
    }
    // Reached only by a value that is none of the enumerators above. Without a default label,
    // compilers can warn when a new enumerator has no text here.
    return {};
}

QString DesignChoices::designTitle(ButtonDesign design)
{
    switch (design) {
    case ButtonDesign::classic: return QStringLiteral("Standard");
    case ButtonDesign::tiles: return QStringLiteral("Kacheln");
    case ButtonDesign::circles: return QStringLiteral("Kreise");
    case ButtonDesign::capsules: return QStringLiteral("Pillen");
    case ButtonDesign::outline: return QStringLiteral("Umriss");
    case ButtonDesign::minimal: return QStringLiteral("Nur Symbole");
    case ButtonDesign::large: return QStringLiteral("Groß");
    }
    return {};
}

QString DesignChoices::designDescription(ButtonDesign design)
{
    switch (design) {
    case ButtonDesign::classic: return QStringLiteral("Wie bisher – Knöpfe von ") + DistributionName::current() + QStringLiteral(" mit Text");
    case ButtonDesign::tiles: return QStringLiteral("Symbol über dem Text, gleich große Kacheln");
    case ButtonDesign::circles: return QStringLiteral("Runde Knöpfe wie beim Handy");
    case ButtonDesign::capsules: return QStringLiteral("Abgerundete, farbig hinterlegte Knöpfe");
    case ButtonDesign::outline: return QStringLiteral("Nur farbiger Rahmen, ruhig und schlicht");
    case ButtonDesign::minimal: return QStringLiteral("Nur Symbole, Text beim Zeigen mit der Maus");
    case ButtonDesign::large: return QStringLiteral("Extra groß und gut lesbar");
    }
    return {};
}

bool DesignChoices::ringShown(const QString& accentHex, const QString& presetHex)
{
    // Texts are compared, not colours: "#ff9500" matches "#FF9500", but the same colour written
    // without the "#" does not.
    return accentHex.toUpper() == presetHex.toUpper();
}

QColor DesignChoices::unreadableGray()
{
    return QColor(0x8E, 0x8E, 0x93);
}

QColor DesignChoices::pickerColor(const QString& hex)
{
    return colorFromHex(hex).value_or(unreadableGray());
}

QStringList DesignChoices::appearanceLabels() const
{
    QStringList labels;
    // A label's position in the list is the mode's position in allCases, so a picker's index has
    // to be mapped through that same order.
    for (AppearanceMode mode : allCases<AppearanceMode>())
        labels.append(appearanceLabel(mode));
    return labels;
}

QVariantList DesignChoices::designs() const
{
    QVariantList list;
    // The enum goes into the map as a plain int, so QML gets a number it can compare and hand
    // back.
    for (ButtonDesign design : allCases<ButtonDesign>())
        list.append(QVariantMap{{QStringLiteral("design"), int(design)},
                                {QStringLiteral("title"), designTitle(design)},
                                {QStringLiteral("description"), designDescription(design)}});
    return list;
}

} // namespace rz
