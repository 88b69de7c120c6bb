/*
 * Works out which quick-action buttons show in a call situation, which shortcut number each gets
 * and how each looks. The context comes first, since visibility, numbering, symbols and tooltips
 * all depend on it. Numbering and the visible lists share one test, showsIn, so a number goes only
 * to a button that shows.
 */
#include "ui/call/QuickActionLayout.h"

#include <algorithm>

namespace rz {

namespace {

bool showsIn(const QuickAction& action, QuickActionContext context)
{
    switch (context) {
    case QuickActionContext::ringing:
        return action.showRinging;
    case QuickActionContext::waiting:
        return action.showWaiting;
    case QuickActionContext::inCall:
        return action.showInCall;
    }
    return false;
}

// The kind a button acts as: a ring-through for a knocking caller cannot ring through to a
// user who is on the phone, so it takes a message.
QuickActionKind effectiveKind(QuickActionKind kind, QuickActionContext context)
{
    // Only this one pairing changes the kind; symbols and tooltips go through here so that both
    // describe what the button will do.
    return context == QuickActionContext::waiting && kind == QuickActionKind::ringThrough ? QuickActionKind::record : kind;
}

} // namespace

QuickActionContext QuickActionLayout::context(PhoneCallState::Kind state, bool hasWaitingCaller)
{
    // Checked before the state, so a knocking caller wins over whatever the current call is doing.
    if (hasWaitingCaller)
        return QuickActionContext::waiting;
    return state == PhoneCallState::Kind::ringing ? QuickActionContext::ringing : QuickActionContext::inCall;
}

QList<QuickAction> QuickActionLayout::visibleActions(const QuickActionSection& section, QuickActionContext context)
{
    QList<QuickAction> shown;
    std::copy_if(section.actions.begin(), section.actions.end(), std::back_inserter(shown),
                 [context](const QuickAction& a) { return showsIn(a, context); });
    return shown;
}

// Numbers run on across section borders. With a folded first section and two visible buttons in
// the second, those two get 1 and 2; unfolding the first shifts them back by its visible buttons.
// Buttons without a number are absent from the result.
QHash<QUuid, int> QuickActionLayout::shortcutNumbers(const QList<QuickActionSection>& sections, QuickActionContext context)
{
    QHash<QUuid, int> numbers;
    int next = 1;
    for (const QuickActionSection& section : sections) {
        if (section.collapsed)
            continue;
        for (const QuickAction& action : section.actions) {
            // After the ninth insertion next is 10, so the following button ends the search in all
            // sections.
            if (next > lastShortcut)
                return numbers;
            if (showsIn(action, context))
                numbers.insert(action.id, next++);
        }
    }
    return numbers;
}

int QuickActionLayout::idealWidth(const QList<QuickActionSection>& sections)
{
    // One expanded and one folded section give 24 + 218 + 138 = 380. No section gives 24, raised
    // to 260; five expanded ones give 1114, cut to 900.
    int width = 24;
    for (const QuickActionSection& section : sections)
        width += (section.collapsed ? 130 : 210) + 8;
    return std::clamp(width, lowestWidth, highestWidth);
}

QString QuickActionLayout::kindSymbol(QuickActionKind kind, QuickActionContext context)
{
    // A reject button in a running call hangs up, and looks it.
    if (context == QuickActionContext::inCall && kind == QuickActionKind::reject)
        return QStringLiteral("phone.down.fill");
    // The running-call reject was handled above by the button's own kind; from here the kind it
    // acts as decides.
    switch (effectiveKind(kind, context)) {
    case QuickActionKind::record:
        return QStringLiteral("recordingtape");
    case QuickActionKind::hangUp:
        return QStringLiteral("phone.down.circle");
    case QuickActionKind::ringThrough:
        return QStringLiteral("phone.arrow.right");
    case QuickActionKind::forward:
        return QStringLiteral("arrow.turn.up.right");
    case QuickActionKind::reject:
        return QStringLiteral("xmark.circle");
    }
    return {};
}

QString QuickActionLayout::kindTooltip(QuickActionKind kind, QuickActionContext context)
{
    switch (effectiveKind(kind, context)) {
    case QuickActionKind::record:
        return QStringLiteral("Ansage abspielen, dann Anrufbeantworter");
    case QuickActionKind::hangUp:
        return QStringLiteral("Ansage abspielen, dann auflegen");
    case QuickActionKind::ringThrough:
        return QStringLiteral("Ansage abspielen, dann zu mir durchstellen");
    case QuickActionKind::forward:
        return QStringLiteral("An eine andere Nummer weiterleiten");
    case QuickActionKind::reject:
        return QStringLiteral("Ablehnen (Anrufer hört „besetzt“)");
    }
    return {};
}

QuickActionLayout::Look QuickActionLayout::look(QuickActionKind kind, QuickActionContext context)
{
    // The caption gets the raw kind, while the two helpers translate it themselves, so a
    // ring-through button can keep its own caption beside the recording symbol.
    return {QuickAction::shortTitle(kind, context), kindSymbol(kind, context), kindTooltip(kind, context)};
}

QString QuickActionLayout::title(QuickActionContext context)
{
    switch (context) {
    case QuickActionContext::ringing:
        return QStringLiteral("Aktionstasten");
    case QuickActionContext::waiting:
        return QStringLiteral("Aktionen für den Anklopfer");
    case QuickActionContext::inCall:
        return QStringLiteral("Aktionen im Gespräch");
    }
    return {};
}

QString QuickActionLayout::shortcutText(int number)
{
    // Zero is what the panel model passes for a button without a number.
    return number > 0 ? QStringLiteral("Strg+%1").arg(number) : QString();
}

} // namespace rz
