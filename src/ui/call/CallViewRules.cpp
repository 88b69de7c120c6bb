/*
 * Maps a CallSituation snapshot to the texts, symbols and button kinds of the call view, and to
 * the decisions about its quick panel and keys. The class keeps no state, so its functions can be
 * called in any order. An empty label means there is nothing to show. Texts from outside go
 * through singleLine() before partyTitle() tests or joins them.
 */
#include "ui/call/CallViewRules.h"

#include "calls/CallTexts.h"

namespace rz {

using Kind = PhoneCallState::Kind;

bool CallViewRules::quickPanelAllowed(const CallSituation& s, const QuickActionSettings& settings)
{
    if (!settings.enabled)
        return false;
    // A ringing call is the panel's first purpose: no further setting, no call mode counts.
    if (s.state == Kind::ringing && !s.activeAnnouncement)
        return true;
    // A waiting caller replaces the in-call rule instead of adding to it: with showInCall on and
    // showOnWaiting off, the panel is no longer allowed once a second caller waits. Call mode,
    // announcement and transfer do not count in this branch.
    if (s.hasWaitingCaller)
        return settings.showOnWaiting && s.state == Kind::connected;
    // A ringing call with an announcement also ends up here and is refused, as it is not
    // connected.
    return settings.showInCall && s.state == Kind::connected && !s.activeAnnouncement && !s.transferring
        && s.mode == CallMode::sip;
}

QString CallViewRules::statusText(const CallSituation& s)
{
    switch (s.state) {
    case Kind::calling:
        return s.remoteRinging ? QStringLiteral("Es klingelt …") : QStringLiteral("Wird gewählt …");
    case Kind::ringing:
        return CallTexts::incomingCall();
    case Kind::connected:
    case Kind::idle:
        break;
    }
    return {};
}

QString CallViewRules::heldLabel(const CallSituation& s)
{
    // isHeld alone is not enough: the label needs a connected call, whatever the flag says in
    // other states.
    if (s.state != Kind::connected || !s.isHeld)
        return {};
    return s.holdMusic ? QStringLiteral("Gehalten – die Gegenseite hört Wartemusik")
                       : QStringLiteral("Gehalten – die Gegenseite hört dich nicht");
}

QString CallViewRules::remoteHeldLabel(const CallSituation& s)
{
    return s.state == Kind::connected && s.remoteHeld ? QStringLiteral("Die Gegenseite hat das Gespräch gehalten") : QString();
}

QString CallViewRules::mutedLabel(const CallSituation& s)
{
    return s.state == Kind::connected && s.isMuted ? QStringLiteral("Stumm – dein Mikrofon ist aus") : QString();
}

QString CallViewRules::muteSymbol(bool muted)
{
    return muted ? QStringLiteral("mic.slash.fill") : QStringLiteral("mic.fill");
}

QString CallViewRules::holdSymbol(const CallSituation& s)
{
    // Pending wins over isHeld, so the hourglass shows both while a hold and while a resume is
    // under way. Otherwise the symbol stands for the next press: play when held, pause when not.
    if (s.holdPending)
        return QStringLiteral("hourglass");
    return s.isHeld ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
}

QString CallViewRules::endSymbol()
{
    return QStringLiteral("phone.down.fill");
}

QString CallViewRules::answerSymbol()
{
    return QStringLiteral("phone.fill");
}

CallViewRules::Control CallViewRules::mute(const CallSituation& s)
{
    // The title names what a press will do, the symbol the present state: muted gives "Ton an"
    // with the slashed microphone.
    return {s.isMuted ? QStringLiteral("Ton an") : QStringLiteral("Stumm"), muteSymbol(s.isMuted),
            s.isMuted ? CallControlKind::active : CallControlKind::normal};
}

CallViewRules::Control CallViewRules::hold(const CallSituation& s)
{
    // The kind follows isHeld even while pending: a hold not yet in effect shows "Warten …" with
    // the normal kind, a resume under way shows it with the active one.
    const CallControlKind kind = s.isHeld ? CallControlKind::active : CallControlKind::normal;
    if (s.holdPending)
        return {QStringLiteral("Warten …"), holdSymbol(s), kind};
    return {s.isHeld ? QStringLiteral("Fortsetzen") : QStringLiteral("Halten"), holdSymbol(s), kind};
}

QString CallViewRules::holdTooltip(bool holdMusic)
{
    return holdMusic ? QStringLiteral("Halten mit Wartemusik: Die Gegenseite hört deine Musik, dein Mikrofon ist aus.")
                     : QStringLiteral("Echtes Halten: Die FRITZ!Box wird informiert, die Gegenseite hört dich nicht.");
}

CallViewRules::Control CallViewRules::reject(const CallSituation& s)
{
    // An announcement changes only the title; symbol and kind stay those of hanging up.
    return {s.activeAnnouncement ? QStringLiteral("Beenden") : QStringLiteral("Ablehnen"), endSymbol(), CallControlKind::hangUp};
}

CallViewRules::Control CallViewRules::accept(const CallSituation& s)
{
    return {s.activeAnnouncement ? QStringLiteral("Übernehmen") : QStringLiteral("Annehmen"), answerSymbol(),
            CallControlKind::answer};
}

QString CallViewRules::singleLine(const QString& text)
{
    QString line = text;
    // Each character is replaced one for one, so "A\r\nB" becomes A and B with two blanks between
    // them. A tab is a control character too.
    for (QChar& c : line) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            c = u' ';
    }
    // Trimming turns a text of nothing but breaks and blanks into an empty one, which callers rely
    // on when they fall back to the number.
    return line.trimmed();
}

QString CallViewRules::partyTitle(const QString& lead, const Call& party, bool markVIP)
{
    const QString name = singleLine(party.nameText());
    // The test uses the cleaned name: with the lead "Anklopfen: ", a name of only a line break and
    // the number 0123, the title is "Anklopfen: 0123".
    QString title = lead + (name.isEmpty() ? singleLine(party.number) : name);
    if (markVIP && party.isVIP)
        title += QStringLiteral(" (VIP)");
    return title;
}

bool CallViewRules::returnAnswers(const CallSituation& s, bool textFocused, bool popupOpen)
{
    return showsRingingButtons(s) && !textFocused && !popupOpen;
}

bool CallViewRules::escapeHangsUp(const CallSituation& s, bool textFocused, bool popupOpen)
{
    // The exact opposite of the ringing test in returnAnswers(), so calling, connected and idle
    // all count here, and one situation never lets both keys act.
    return !showsRingingButtons(s) && !textFocused && !popupOpen;
}

} // namespace rz
