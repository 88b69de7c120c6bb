#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace rz {

class Preferences;

// Where the main window opens: where and as large as the user last left it, kept in the
// program's preferences ("mainWindowFrame": x, y, width and height of the window's content
// and whether it was maximised). A remembered place is put back whole on a screen that is
// there now, so the window never opens off-screen after a screen was unplugged or the
// resolution shrank, nor larger than that screen. Nothing remembered (the first start):
// the window's own default size, placed by the window manager.
class WindowPlacement {
public:
    struct Frame {
        QRect geometry;  // empty: the window's default size at a place the window manager picks
        bool maximized = false;
        bool operator==(const Frame&) const = default;
    };

    static QString key();  // "mainWindowFrame"

    // The remembered frame as it may open among `screens` (their available areas, the
    // primary one first). On the screen the frame overlaps most, or centred on the primary
    // screen when it overlaps none: no larger than that screen's area, moved as little as
    // needed to lie whole on it.
    static Frame place(const Frame& remembered, const QList<QRect>& screens);

    // Read and write the remembered frame. A missing, damaged or mistyped entry reads as
    // nothing remembered. A maximised window keeps the place it had before it was maximised.
    static Frame load(const Preferences& preferences);
    static void save(Preferences& preferences, const QRect& geometry, bool maximized);
};

} // namespace rz
