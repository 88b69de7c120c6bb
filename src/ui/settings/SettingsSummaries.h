#pragma once

#include "app/look/AppearanceMode.h"
#include "app/look/ButtonDesign.h"
#include "sounds/Ringtone.h"
#include "store/account/CallMode.h"
#include "store/settings/AnnouncementSettings.h"
#include "store/settings/QuickActionSettings.h"

#include <QString>

#include <optional>

namespace rz {

// The one-line summary of each settings page that the settings home shows under the page's
// title, and the home's status line outside SIP mode: pure functions of the settings they
// read. Numbers are plain decimals without grouping; parts are joined with " · ".
class SettingsSummaries {
public:
    static QString phone(CallMode mode, const QString& username);

    struct RouterData {
        bool enabled = false;
        std::optional<QString> lastError;
        bool usePhonebook = true;
        qsizetype phonebookEntries = 0;  // the store's router contacts
        bool useCallList = true;
        qsizetype calls = 0;
        bool useMessages = true;
        qsizetype messages = 0;
    };
    static QString fritzData(const RouterData& data);

    // The output device a call would use, else the system's default output, else "Standard".
    static QString audio(const std::optional<QString>& callOutput, const std::optional<QString>& defaultOutput);
    static QString ringtone(Ringtone tone);
    // `system` reads as "Wie <distribution>".
    static QString design(ButtonDesign design, AppearanceMode appearance, const QString& distribution);
    static QString announcements(const AnnouncementSettings& settings, qsizetype greetings);
    static QString quickActions(const QuickActionSettings& settings);

    struct Schedule {
        bool vacationActiveNow = false;
        bool businessHoursEnabled = false;
        QString hoursSummary;  // BusinessRules::summary
        bool openNow = false;
    };
    static QString schedule(const Schedule& schedule);
    static QString filter(qsizetype vips, qsizetype blocked, bool blockAnonymous);
    static QString contacts(bool showSystemContacts, bool saveToSystemContacts);
    static QString notifications(bool enabled);
    static QString permissions();
    static QString troubleshooting();

    // The status header's line in the modes without a line of their own; empty for SIP,
    // where the registration badge stands.
    static QString modeLine(CallMode mode);

    // The text up to the first line break.
    static QString firstLine(const QString& text);
};

} // namespace rz
