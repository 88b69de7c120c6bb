/*
 * Builds the German text that a row shows for a greeting out of its source, its duration and the
 * settings that play it. The functions keep no state; detailLine() joins the results of the other
 * two.
 */
#include "ui/settings/announcements/GreetingUsage.h"

#include "store/records/FormatDuration.h"

#include <QStringList>

namespace rz::GreetingUsage {

QString usage(const QUuid& greeting, const AnnouncementSettings& settings)
{
    // An id that is not set equals no greeting, so a use that is on without a chosen greeting does
    // not count.
    auto plays = [&greeting](bool on, const std::optional<QUuid>& id) { return on && id == greeting; };
    QStringList uses;
    if (plays(settings.immediate.enabled, settings.immediate.greetingID))
        uses.append(QStringLiteral("sofort"));
    if (plays(settings.noAnswer.enabled, settings.noAnswer.greetingID))
        uses.append(QStringLiteral("nicht rangehen"));
    if (plays(settings.busy.enabled, settings.busy.greetingID))
        uses.append(QStringLiteral("besetzt"));
    if (plays(settings.holdMusicEnabled, settings.holdGreetingID))
        uses.append(QStringLiteral("Wartemusik"));
    if (uses.isEmpty())
        return {};
    // The separator belongs to the result, so detailLine() can append it unconditionally. With the
    // immediate rule and the hold music on the same greeting it reads " · aktiv: sofort,
    // Wartemusik".
    return QStringLiteral(" · aktiv: ") + uses.join(QStringLiteral(", "));
}

QString sourceLabel(Greeting::Source source)
{
    switch (source) {
    case Greeting::Source::recorded:
        return QStringLiteral("Aufgenommen");
    case Greeting::Source::imported:
        return QStringLiteral("Datei");
    case Greeting::Source::speech:
        return QStringLiteral("Vorgelesen");
    }
    return {};
}

QString detailLine(const Greeting& greeting, const AnnouncementSettings& settings)
{
    return sourceLabel(greeting.source) + QStringLiteral(" · ") + formatDuration(greeting.duration)
        + usage(greeting.id, settings);
}

} // namespace rz::GreetingUsage
