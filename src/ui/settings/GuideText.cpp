/*
 * Holds the German setup steps as text with bold marks and converts them to the small HTML subset
 * of Qt's styled text. The step builders put the router's host name into the raw text, and the
 * properties then run each step through styled(), so the host name is escaped like the rest. The
 * conversion sets escaped asterisks aside, splits at the marks, escapes and wraps each run, and
 * puts the asterisks back last.
 */
#include "ui/settings/GuideText.h"

#include "store/account/SIPAccount.h"

namespace rz {

namespace {

QStringList styledAll(const QStringList& texts)
{
    QStringList styled;
    for (const QString& text : texts)
        styled.append(GuideText::styled(text));
    return styled;
}

} // namespace

QString GuideText::styled(const QString& text)
{
    // "\*" is an asterisk that marks nothing ("\*\*71" shows **71): held aside as a private
    // character while the marks are found.
    const QChar held(0xE000);
    QString marked = text;
    // Must come before the split: in "\***b**" the first asterisk is literal and the next two open
    // the bold text, while a split on the raw text would pair the first two.
    marked.replace(QStringLiteral("\\*"), QString(held));
    const QStringList runs = marked.split(QStringLiteral("**"));
    // n marks give n + 1 runs; the odd runs are bold. With an odd number of marks the last
    // one has no partner and stays as text.
    const qsizetype pairs = (runs.size() - 1) / 2;
    // Example: "a **b** c ** d" splits into four runs, so pairs is 3 / 2 = 1. Run 1 is bold, run 2
    // is plain, and run 3 lies beyond the last pair and gets its "**" back.
    QString out;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        // Each run is escaped before the tags are added; escaping the finished text would turn the
        // <b> tags into visible characters.
        const QString escaped = runs[i].toHtmlEscaped();
        if (i % 2 == 1 && i <= 2 * pairs)
            out += QStringLiteral("<b>") + escaped + QStringLiteral("</b>");
        else if (i > 0 && i > 2 * pairs)
            out += QStringLiteral("**") + escaped;
        else
            out += escaped;
    }
    // Done after the split, so a restored asterisk can no longer be taken for part of a mark.
    out.replace(held, u'*');
    return out;
}

QStringList GuideText::phoneStepTexts(const QString& routerHost)
{
    return {
        QStringLiteral("1. Im Browser **") + routerHost + QStringLiteral("** öffnen und anmelden."),
        QStringLiteral("2. **Telefonie → Telefoniegeräte → Neues Gerät einrichten**."),
        QStringLiteral("3. **Telefon (mit und ohne Schnurlos)** → **LAN/WLAN (IP-Telefon)** wählen, Name z. B. „ReziziRiza“."),
        QStringLiteral("4. **Benutzername** und **Kennwort** festlegen – genau diese hier oben eintragen."),
        QStringLiteral("5. Rufnummer für ausgehende Anrufe wählen und festlegen, bei welchen Nummern der Computer klingeln soll."),
        QStringLiteral("6. Registrar: **") + routerHost
            + QStringLiteral("** (oder die IP der FRITZ!Box, z. B. 192.168.178.1), Port **5060**."),
    };
}

QStringList GuideText::fritzDataStepTexts(const QString& routerHost)
{
    return {
        QStringLiteral("1. Im Browser **") + routerHost + QStringLiteral("** öffnen und anmelden."),
        QStringLiteral("2. **System → FRITZ!Box-Benutzer → Benutzer hinzufügen**, Name z. B. „telefon-app“, ein Kennwort vergeben."),
        QStringLiteral("3. Bei den Rechten **„Sprachnachrichten, Faxnachrichten, FRITZ!App Fon und Anrufliste“** einschalten. "
                       "Mehr Rechte sind nicht nötig."),
        QStringLiteral("4. Prüfen: **Heimnetz → Netzwerk → Netzwerkeinstellungen → „Zugriff für Anwendungen zulassen“** muss "
                       "eingeschaltet sein (ist es meistens)."),
        QStringLiteral("5. Benutzername und Kennwort hier eintragen und **„Verbindung testen“** klicken."),
    };
}

QStringList GuideText::phoneSteps() const
{
    return styledAll(phoneStepTexts(SIPAccount::defaultRegistrar()));
}

QStringList GuideText::fritzDataSteps() const
{
    return styledAll(fritzDataStepTexts(SIPAccount::defaultRegistrar()));
}

} // namespace rz
