/*
 * Builds the short German texts of the settings home from values handed in, without keeping any
 * state. Where several cases could apply, the first test that holds returns, so the order of the
 * tests decides which fact the user sees. Optional parts are added together with their separator
 * or joined from a list, so no separator is left over when one is missing.
 */
#include "ui/settings/SettingsSummaries.h"

#include "ui/settings/DesignChoices.h"

#include <QStringList>

namespace rz {

namespace {

const QString separator = QStringLiteral(" · ");

QString count(qsizetype n)
{
    return QString::number(n);
}


QString sideName(QuickPanelSide side)
{
    switch (side) {
    case QuickPanelSide::left: return QStringLiteral("Links");
    case QuickPanelSide::right: return QStringLiteral("Rechts");
    case QuickPanelSide::bottom: return QStringLiteral("Unten");
    }
    // Reached only by a value outside the enum, since the switch returns for each side.
    return QString();
}

} // namespace

// The break itself is left out: "Fehler\r\nDetails" gives "Fehler". Text that begins with a break
// gives an empty line, and text without one comes back whole.
QString SettingsSummaries::firstLine(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Besides the two control characters, Unicode's line separator (U+2028) and paragraph
        // separator (U+2029) end the line.
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            return text.left(i);
    }
    return text;
}

QString SettingsSummaries::phone(CallMode mode, const QString& username)
{
    switch (mode) {
    case CallMode::iPhone: return QStringLiteral("Über Handy (tel:-Programm)");
    case CallMode::demo: return QStringLiteral("Demo-Modus");
    case CallMode::sip: break;
    }
    // Only SIP mode gets here, so a missing user name counts as not set up in that mode alone; the
    // other two modes ignore the name.
    if (username.isEmpty())
        return QStringLiteral("Noch nicht eingerichtet");
    return QStringLiteral("FRITZ!Box · ") + username;
}

QString SettingsSummaries::fritzData(const RouterData& data)
{
    if (!data.enabled)
        return QStringLiteral("Aus – Telefonbuch, Anrufliste, Anrufbeantworter");
    // An error hides the counts. Only its first line is used, because the summary has a single
    // line.
    if (data.lastError)
        return QStringLiteral("Problem: ") + firstLine(*data.lastError);
    // Each part depends on its own switch. With 12 contacts, the call list off and 3 messages the
    // text is "12 Kontakte · 3 Nachrichten"; with all three off it is empty.
    QStringList parts;
    if (data.usePhonebook)
        parts.append(count(data.phonebookEntries) + QStringLiteral(" Kontakte"));
    if (data.useCallList)
        parts.append(count(data.calls) + QStringLiteral(" Anrufe"));
    if (data.useMessages)
        parts.append(count(data.messages) + QStringLiteral(" Nachrichten"));
    return parts.join(separator);
}

QString SettingsSummaries::audio(const std::optional<QString>& callOutput, const std::optional<QString>& defaultOutput)
{
    // The fallback goes by absence, not by emptiness: a name that is present but empty is shown as
    // it is.
    return QStringLiteral("Gerät: ") + callOutput.value_or(defaultOutput.value_or(QStringLiteral("Standard")));
}

QString SettingsSummaries::ringtone(Ringtone tone)
{
    return title(tone);
}

QString SettingsSummaries::design(ButtonDesign design, AppearanceMode appearance, const QString& distribution)
{
    return QStringLiteral("Knöpfe: ") + DesignChoices::designTitle(design) + separator + DesignChoices::appearanceLabel(appearance, distribution);
}

QString SettingsSummaries::announcements(const AnnouncementSettings& settings, qsizetype greetings)
{
    // Gathers what is switched on, in a fixed order. No answer after 20 seconds together with busy
    // gives "Aktiv: nach 20 s, bei besetzt".
    QStringList active;
    if (settings.immediate.enabled)
        active.append(QStringLiteral("sofort"));
    if (settings.noAnswer.enabled)
        active.append(QStringLiteral("nach %1 s").arg(settings.noAnswerSeconds));
    if (settings.busy.enabled)
        active.append(QStringLiteral("bei besetzt"));
    if (settings.holdMusicEnabled)
        active.append(QStringLiteral("Wartemusik"));
    // The number of greetings matters only when nothing is active: 0 gives "Noch keine Ansage", 2
    // gives "2 Ansage(n), nichts aktiv".
    if (!active.isEmpty())
        return QStringLiteral("Aktiv: ") + active.join(QStringLiteral(", "));
    if (greetings == 0)
        return QStringLiteral("Noch keine Ansage");
    return count(greetings) + QStringLiteral(" Ansage(n), nichts aktiv");
}

QString SettingsSummaries::quickActions(const QuickActionSettings& settings)
{
    if (!settings.enabled)
        return QStringLiteral("Aus – Knöpfe im Anruffenster");
    // Sums the buttons over all sections; an empty section adds none but still counts as a
    // section. Sections with 3 and 2 buttons on the right give "An · 5 Knöpfe in 2 Abschnitt(en) ·
    // Rechts".
    qsizetype buttons = 0;
    for (const QuickActionSection& section : settings.sections)
        buttons += section.actions.size();
    return QStringLiteral("An · ") + count(buttons) + QStringLiteral(" Knöpfe in ") + count(settings.sections.size())
           + QStringLiteral(" Abschnitt(en) · ") + sideName(settings.side);
}

QString SettingsSummaries::schedule(const Schedule& schedule)
{
    // Vacation comes before the business hours switch, so it shows even while business hours are
    // off.
    if (schedule.vacationActiveNow)
        return QStringLiteral("Urlaubsmodus aktiv");
    if (!schedule.businessHoursEnabled)
        return QStringLiteral("Aus – Anrufe kommen immer durch");
    return schedule.hoursSummary + separator
           + (schedule.openNow ? QStringLiteral("jetzt geöffnet") : QStringLiteral("jetzt geschlossen"));
}

QString SettingsSummaries::filter(qsizetype vips, qsizetype blocked, bool blockAnonymous)
{
    // Both numbers show even when they are zero: 2 VIPs, 5 blocked numbers and no block on
    // anonymous calls give "2 VIP · 5 gesperrt".
    QString text = count(vips) + QStringLiteral(" VIP") + separator + count(blocked) + QStringLiteral(" gesperrt");
    if (blockAnonymous)
        text += separator + QStringLiteral("unterdrückte Nummern gesperrt");
    return text;
}

QString SettingsSummaries::contacts(bool showSystemContacts, bool saveToSystemContacts)
{
    QString text = showSystemContacts ? QStringLiteral("Systemkontakte an") : QStringLiteral("Systemkontakte aus");
    // Independent of the first switch: "Systemkontakte aus · Sicherung an" is possible.
    if (saveToSystemContacts)
        text += separator + QStringLiteral("Sicherung an");
    return text;
}

QString SettingsSummaries::notifications(bool enabled)
{
    return enabled ? QStringLiteral("Mitteilungen an") : QStringLiteral("Mitteilungen aus");
}

QString SettingsSummaries::permissions()
{
    return QStringLiteral("Mikrofon, Kontakte, Netzwerk");
}

QString SettingsSummaries::troubleshooting()
{
    return QStringLiteral("SIP-Protokoll, Anrufliste, Nachrichten");
}

// Worded separately from phone(), so a renamed mode has to be changed in both.
QString SettingsSummaries::modeLine(CallMode mode)
{
    switch (mode) {
    case CallMode::iPhone: return QStringLiteral("Handy (über tel:-Programm)");
    case CallMode::demo: return QStringLiteral("Demo-Modus (nur Simulation)");
    case CallMode::sip: break;
    }
    return QString();
}

} // namespace rz
