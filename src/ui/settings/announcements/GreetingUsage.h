#pragma once

#include "store/greetings/Greeting.h"
#include "store/settings/AnnouncementSettings.h"

#include <QString>
#include <QUuid>

namespace rz {

// What a row of the greeting library and of the templates says about a greeting: where it
// came from, how long it is and which switched-on use plays it.
namespace GreetingUsage {

// " · aktiv: sofort, nicht rangehen, besetzt, Wartemusik" with the uses that are switched on
// and point to the greeting, in this fixed order; empty when none does. Only the three rules
// and the hold music count.
QString usage(const QUuid& greeting, const AnnouncementSettings& settings);

// "Aufgenommen", "Datei" or "Vorgelesen".
QString sourceLabel(Greeting::Source source);

// "Datei · 1:05 · aktiv: sofort": the source, the duration and the usage.
QString detailLine(const Greeting& greeting, const AnnouncementSettings& settings);

} // namespace GreetingUsage

} // namespace rz
