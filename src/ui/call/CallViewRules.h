#pragma once

#include "calls/Call.h"
#include "store/settings/QuickActionSettings.h"
#include "ui/call/CallSituation.h"
#include "ui/shared/CallControlKind.h"

#include <QString>

namespace rz {

// What the call view shows for a situation: the status line, the titles, symbols and kinds of
// its buttons, its hints, and whether the quick-action panel may appear. Pure functions; the
// QML view reads them through CallViewState.
class CallViewRules {
public:
    struct Control {
        QString title;
        QString symbol;
        CallControlKind kind = CallControlKind::normal;
    };

    // Whether the quick-action panel may appear: a ringing call without announcement always
    // (when the panel is on at all); with a knocking second caller only by `showOnWaiting`;
    // otherwise a plain connected SIP call by `showInCall`.
    static bool quickPanelAllowed(const CallSituation& s, const QuickActionSettings& settings);
    // The panel shows when allowed and the user's toggle differs from the start visibility.
    static bool quickPanelVisible(bool allowed, bool startVisible, bool toggled) { return allowed && startVisible != toggled; }

    // The status line's text; empty while connected (the timer shows there) and when idle.
    static QString statusText(const CallSituation& s);
    // The connected call's labels under its timer, in their order.
    static QString heldLabel(const CallSituation& s);
    static QString remoteHeldLabel(const CallSituation& s);
    static QString mutedLabel(const CallSituation& s);

    static Control mute(const CallSituation& s);
    static Control hold(const CallSituation& s);
    static QString holdTooltip(bool holdMusic);
    static Control reject(const CallSituation& s);
    static Control accept(const CallSituation& s);

    // The buttons at the bottom: reject and accept while ringing, hang up otherwise.
    static bool showsRingingButtons(const CallSituation& s) { return s.state == PhoneCallState::Kind::ringing; }
    // Mute, hold, and in SIP mode keypad and audio, only while connected.
    static bool showsControlRow(const CallSituation& s) { return s.state == PhoneCallState::Kind::connected; }
    static bool showsSipControls(const CallSituation& s)
    {
        return s.state == PhoneCallState::Kind::connected && s.mode == CallMode::sip;
    }
    static bool showsNote(const CallSituation& s) { return s.state != PhoneCallState::Kind::idle; }

    // Return answers and Escape hangs up only while no text field has the focus and no popup
    // is open; Return only while the accept button shows, Escape only while the hang-up
    // button shows.
    static QString muteSymbol(bool muted);
    static QString holdSymbol(const CallSituation& s);
    static QString endSymbol();
    static QString answerSymbol();

    // A name or number from outside on one line: control characters and line breaks become
    // blanks, so a caller's text can never break the view's layout.
    static QString singleLine(const QString& text);

    // "Anklopfen: Erika Muster (VIP)": the party's name, else its number, on one line.
    static QString partyTitle(const QString& lead, const Call& party, bool markVIP);

    static bool returnAnswers(const CallSituation& s, bool textFocused, bool popupOpen);
    static bool escapeHangsUp(const CallSituation& s, bool textFocused, bool popupOpen);
};

} // namespace rz
