#pragma once

#include "sounds/GreetingTemplate.h"
#include "store/greetings/Greeting.h"
#include "store/settings/AnnouncementSettings.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// How the ready-made greetings meet the library and the settings. A template has no link to
// the greeting made from it but its title: a greeting named exactly like it counts as it.
namespace TemplateRules {

// The first greeting in list order named exactly like the template; none when there is none.
std::optional<Greeting> existing(const GreetingTemplate& entry, const QList<Greeting>& greetings);

// The settings with the greeting as the one every call hears at once, ringing through after
// it; nothing else changes.
AnnouncementSettings asWelcome(AnnouncementSettings settings, const QUuid& greeting);

// The settings with the greeting as hold music. Coming from the built-in melody without a
// pause, the greeting gets 7 s of pause between its repetitions, since a spoken loop without
// one sounds hectic; a pause the user set stays.
AnnouncementSettings asHoldMusic(AnnouncementSettings settings, const QUuid& greeting);

// The line under a template's title: what it is for.
QString purpose(GreetingTemplate::Kind kind);

// The notice when a template's file is not installed.
QString missingText(const GreetingTemplate& entry);

} // namespace TemplateRules

} // namespace rz
