/*
 * Pure functions that tie a ready-made greeting to the user's library and settings. A greeting is
 * found by its title, and the settings are taken by value, changed in a few fields and returned,
 * so the caller's own settings stay as they were until it stores the result.
 */
#include "ui/settings/announcements/TemplateRules.h"

#include <algorithm>

namespace rz::TemplateRules {

std::optional<Greeting> existing(const GreetingTemplate& entry, const QList<Greeting>& greetings)
{
    // The match is exact: a greeting whose name differs in case or by one blank does not count.
    auto found = std::find_if(greetings.begin(), greetings.end(),
                              [&entry](const Greeting& g) { return g.name == entry.title; });
    if (found == greetings.end())
        return std::nullopt;
    return *found;
}

AnnouncementSettings asWelcome(AnnouncementSettings settings, const QUuid& greeting)
{
    settings.immediate.greetingID = greeting;
    settings.immediate.action = AnnouncementAction::ringThrough;
    settings.immediate.enabled = true;
    return settings;
}

AnnouncementSettings asHoldMusic(AnnouncementSettings settings, const QUuid& greeting)
{
    // Has to come before the ID is set below, because a missing ID is what tells the built-in
    // melody apart. No ID and 0 s gives 7 s, no ID and 3 s stays 3 s, and an earlier greeting with
    // 0 s keeps 0 s.
    if (!settings.holdGreetingID && settings.holdPauseSeconds == 0)
        settings.holdPauseSeconds = 7;
    settings.holdGreetingID = greeting;
    settings.holdMusicEnabled = true;
    return settings;
}

QString purpose(GreetingTemplate::Kind kind)
{
    return kind == GreetingTemplate::Kind::welcome ? QStringLiteral("Begrüßung – sofort, wenn jemand anruft")
                                                    : QStringLiteral("Bitte warten – beim Halten und Verbinden");
}

QString missingText(const GreetingTemplate& entry)
{
    return QStringLiteral("Die Ansage „") + entry.title + QStringLiteral("“ fehlt in der App.");
}

} // namespace rz::TemplateRules
