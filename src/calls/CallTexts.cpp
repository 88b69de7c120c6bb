/*
 * Joins fixed German phrases with a call's party to form display lines. Both titles and the
 * notification text take the party from partyName, so a change to its fallback reaches all of
 * them. Nothing is stored between calls.
 */
#include "calls/CallTexts.h"

namespace rz::CallTexts {

namespace {

QString actionLabel(AnnouncementAction action)
{
    switch (action) {
    case AnnouncementAction::record:
        return QStringLiteral("Anrufbeantworter");
    case AnnouncementAction::hangUp:
        return QStringLiteral("Nur Ansage");
    case AnnouncementAction::ringThrough:
        return QStringLiteral("Durchstellen");
    }
    // Reached only by a value outside the listed cases. Leaving out a default lets compilers warn
    // when an action is added without a label.
    return QString();
}

} // namespace

QString waitingLead()
{
    return QStringLiteral("Anklopfen: ");
}

QString heldLead()
{
    return QStringLiteral("Gehalten: ");
}

QString partyName(const Call& call)
{
    // A name that is present but empty counts as none, otherwise a title would end after its lead.
    return call.name && !call.name->isEmpty() ? *call.name : call.number;
}

QString notifiedParty(const Call& call)
{
    const QString name = partyName(call);
    // The number is left off when the user's own contact supplied the name, when there is none to
    // add, or when the line already consists of it.
    if (!call.nameFromCaller || call.number.isEmpty() || name == call.number)
        return name;
    return name + QStringLiteral(" (") + call.number + u')';
}

QString waitingTitle(const Call& call)
{
    return waitingLead() + partyName(call);
}

QString heldTitle(const Call& call)
{
    return heldLead() + partyName(call);
}

QString waitingHint()
{
    return QStringLiteral("„Annehmen“ hält dein aktuelles Gespräch");
}

QString incomingCall()
{
    return QStringLiteral("Eingehender Anruf");
}

QString announcementRunning(const std::optional<QString>& reason)
{
    const QString running = QStringLiteral("Ansage läuft …");
    return reason ? *reason + QStringLiteral(" – ") + running : running;
}

QString announcementAnswered(AnnouncementAction action)
{
    return QStringLiteral("Ansage läuft (") + actionLabel(action) + QStringLiteral(") – „Annehmen“ übernimmt das Gespräch");
}

} // namespace rz::CallTexts
