#pragma once

#include "store/settings/QuickActionSection.h"
#include "store/settings/QuickPanelSide.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace rz {

// The whole quick-action configuration; one value for the system.
struct QuickActionSettings {
    static constexpr int minPerSection = 1;
    static constexpr int maxPerSectionLimit = 60;

    bool enabled = false;
    bool startVisible = true;
    QuickPanelSide side = QuickPanelSide::right;
    bool showOnWaiting = true;
    bool showInCall = true;
    int maxPerSection = 20;  // 1…60 after reading
    QList<QuickActionSection> sections = starterSections();

    // The two starter sections, with fresh ids each time.
    static QList<QuickActionSection> starterSections();

    // Field by field with a fallback per key; maxPerSection clamped to 1…60 afterwards.
    // Only a value that is no JSON object fails.
    static std::optional<QuickActionSettings> fromJson(const QJsonValue& value);
    // maxPerSection is written as it is, unclamped.
    QJsonObject toJson() const;

    bool operator==(const QuickActionSettings&) const = default;
};

} // namespace rz
