#pragma once

#include <QJsonValue>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace rz {

// Where the call window opens: the frame saved when the last one closed (the preference
// "ReziziRizaAnruffenster"), sized to the view when that measures more than 50 × 50, centred
// on the first screen when nothing is saved, the saved value cannot be read, it lies on no
// present screen, or the presentation mode is on (which never reads or writes the frame).
// Where programs cannot place windows (Wayland) only the saved size counts.
class CallWindowFrame {
public:
    static inline const QString preferenceKey = QStringLiteral("ReziziRizaAnruffenster");
    // The size a window gets when the view does not say (a view of 50 × 50 or less).
    static constexpr QSize fallbackSize{460, 640};

    struct Placement {
        QSize size;
        // No position: the window goes where the window system puts it (Wayland).
        std::optional<QPoint> position;
    };

    static std::optional<QRect> read(const QJsonValue& saved);
    static QJsonValue toJson(const QRect& frame);
    static QSize sizeFor(const QSize& fitting);
    static Placement place(const std::optional<QRect>& saved, const QList<QRect>& screens, const QSize& fitting,
                           bool showcase, bool canPlace);
};

} // namespace rz
