#pragma once

#include <QList>
#include <QString>

namespace rz {

// One named colour that the design page offers.
struct ColorPreset {
    QString id;
    QString name;  // German
    QString hex;   // #RRGGBB

    // Nine presets; the first is the default accent, "green" the default answer colour and
    // "red" the default hang-up colour.
    static const QList<ColorPreset>& all();

    bool operator==(const ColorPreset&) const = default;
};

} // namespace rz
