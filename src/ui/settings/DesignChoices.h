#pragma once

#include "app/look/AppearanceMode.h"
#include "app/look/ButtonDesign.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqml.h>

namespace rz {

// What the design page offers and how it marks the current choice (singleton DesignChoices):
// the appearances with their labels, the button designs with title and description, the
// swatch ring and the colour a picker shows for a stored colour text.
class DesignChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The labels in the order of the appearances (the picker's): the system's, "Hell", "Dunkel".
    Q_PROPERTY(QStringList appearanceLabels READ appearanceLabels CONSTANT)
    // {design, title, description} in the order of the design rows.
    Q_PROPERTY(QVariantList designs READ designs CONSTANT)

public:
    using QObject::QObject;

    // "Wie <distribution>", "Hell", "Dunkel"; the first names this system's distribution
    // unless one is given.
    static QString appearanceLabel(AppearanceMode mode);
    static QString appearanceLabel(AppearanceMode mode, const QString& distribution);
    static QString designTitle(ButtonDesign design);
    static QString designDescription(ButtonDesign design);

    // A swatch is ringed when the stored accent and the preset are the same text apart from
    // the letters' case, so that a colour stored in lower case still lights its swatch.
    static bool ringShown(const QString& accentHex, const QString& presetHex);
    // The colour a picker shows for a stored text: the text's colour, gray when it cannot be
    // read, so that a broken preference never reaches a view as an invalid colour.
    static QColor pickerColor(const QString& hex);
    static QColor unreadableGray();

    QStringList appearanceLabels() const;
    QVariantList designs() const;
    Q_INVOKABLE bool ringed(const QString& accentHex, const QString& presetHex) const { return ringShown(accentHex, presetHex); }
    Q_INVOKABLE QColor colorOf(const QString& hex) const { return pickerColor(hex); }
};

} // namespace rz
