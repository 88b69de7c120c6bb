#pragma once

#include <QObject>
#include <QPalette>

namespace rz {

// Sets the palette of a Qt Quick window or item (its "palette" property): the active,
// inactive and disabled colours of every role. QML takes no QPalette as a whole, and Qt Quick
// Controls in Qt 6.4 do not follow the application's palette once a window exists.
class QuickPalette {
public:
    static void apply(QObject* quickObject, const QPalette& palette);
};

} // namespace rz
