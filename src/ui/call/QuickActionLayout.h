#pragma once

#include "store/greetings/Greeting.h"
#include "store/records/PhoneCallState.h"
#include "store/settings/QuickActionContext.h"
#include "store/settings/QuickActionSettings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

namespace rz {

// What the quick-action panel shows for the call's situation: the context, the buttons each
// section shows, their shortcut numbers (Strg+1 … Strg+9), the panel's ideal width and each
// button's caption, symbol and tooltip. Pure functions of the stored settings.
class QuickActionLayout {
public:
    struct Look {
        QString caption;
        QString symbol;
        QString tooltip;
    };

    static constexpr int lowestWidth = 260;
    static constexpr int highestWidth = 900;
    static constexpr int lastShortcut = 9;

    // Waiting when a second caller knocks, ringing while the call rings, else in a call (also
    // an outgoing call not yet answered).
    static QuickActionContext context(PhoneCallState::Kind state, bool hasWaitingCaller);
    // The section's buttons that show in the context, in their stored order.
    static QList<QuickAction> visibleActions(const QuickActionSection& section, QuickActionContext context);
    // The first nine visible buttons of the expanded sections, numbered 1 to 9 in section
    // order; a folded section uses no numbers.
    static QHash<QUuid, int> shortcutNumbers(const QList<QuickActionSection>& sections, QuickActionContext context);
    // 130 per folded and 210 per expanded section, 8 more per section, 24 around: between
    // 260 and 900.
    static int idealWidth(const QList<QuickActionSection>& sections);
    // Caption by the button's own kind; symbol and tooltip by the kind it acts as, where a
    // ring-through button for a knocking caller records (the caller cannot reach us).
    static Look look(QuickActionKind kind, QuickActionContext context);
    static QString kindSymbol(QuickActionKind kind, QuickActionContext context);
    static QString kindTooltip(QuickActionKind kind, QuickActionContext context);
    static QString title(QuickActionContext context);
    // "Strg+1"; empty for no number.
    static QString shortcutText(int number);
};

} // namespace rz
