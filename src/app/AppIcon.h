#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace rz {

// The program's icon, from the same picture the desktop file installs, and the tray's
// version of it with a count of missed calls and new messages painted into a red disc at
// the top right and the line's state symbol (TrayStateSymbol) in a dark disc at the bottom
// left.
class AppIcon {
public:
    static QString resourcePath();  // the picture inside the program
    // The text of the disc: nothing at 0 and below, the number up to 99, "99+" above.
    static QString countText(int count);
    static QImage render(int size, int count = 0, const QString& stateSymbol = QString());
    // Sizes a tray or a window list may ask for.
    static QIcon icon(int count = 0, const QString& stateSymbol = QString());
};

} // namespace rz
