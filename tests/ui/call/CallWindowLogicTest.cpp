// What the call view shows for each situation, the quick-action panel's layout, the call
// window's host decisions and frame: pure rules, judged as tables.
#include "ui/call/CallClock.h"
#include "ui/call/CallViewRules.h"
#include "ui/call/CallWindowFrame.h"
#include "ui/call/CallWindowHost.h"
#include "ui/call/ElapsedTime.h"
#include "ui/call/QuickActionLayout.h"
#include "support/qt/QStringPrinting.h"

#include "store/records/RawEnum.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace rz {
namespace call_window_logic_test {

using Kind = PhoneCallState::Kind;

// Feeds hand-made call situations, settings and frames to the functions that decide what the call
// window shows, and compares the results with fixed tables. This helper starts from a default
// situation, sets the state and then lets the optional change adjust single flags, so a row names
// only what differs; an empty change is skipped. The helpers for actions and sections do the same
// for the button panel. Most checks need no set-up or order; the exception is the last test, which
// replaces the time source of the one shared CallClock and has to put it back.
CallSituation situation(Kind state, std::function<void(CallSituation&)> change = {})
{
    CallSituation s;
    s.state = state;
    if (change)
        change(s);
    return s;
}

// Sets only the switches that quickPanelAllowed() is tested with; whether the panel starts open is
// checked separately through quickPanelVisible().
QuickActionSettings panelSettings(bool enabled, bool showOnWaiting, bool showInCall)
{
    QuickActionSettings settings;
    settings.enabled = enabled;
    settings.showOnWaiting = showOnWaiting;
    settings.showInCall = showInCall;
    return settings;
}

// The state picks which switch counts. Ringing needs only the panel to be enabled, a connected
// call also needs showInCall, and a caller knocking during a connected call needs showOnWaiting in
// its place.
TEST(QuickPanelAllowed, FollowsTheCallsSituationAndTheSettings)
{
    struct Case {
        const char* what;
        CallSituation s;
        QuickActionSettings settings;
        bool allowed;
    };
    // With all three switches on, a false result can only come from the situation. The second set
    // has just the main switch on and shows that ringing asks for no other.
    const auto on = panelSettings(true, true, true);
    const auto noneButEnabled = panelSettings(true, false, false);
    const Case cases[] = {
        {"panel off, ringing", situation(Kind::ringing), panelSettings(false, true, true), false},
        {"panel off, connected", situation(Kind::connected), panelSettings(false, true, true), false},
        {"ringing without the other switches", situation(Kind::ringing), noneButEnabled, true},
        {"ringing in demo mode", situation(Kind::ringing, [](auto& s) { s.mode = CallMode::demo; }), noneButEnabled, true},
        {"ringing in iPhone mode", situation(Kind::ringing, [](auto& s) { s.mode = CallMode::iPhone; }), on, true},
        {"ringing under an announcement", situation(Kind::ringing, [](auto& s) { s.activeAnnouncement = true; }), on, false},
        {"calling", situation(Kind::calling), on, false},
        {"calling with a knocking caller", situation(Kind::calling, [](auto& s) { s.hasWaitingCaller = true; }), on, false},
        {"idle", situation(Kind::idle), on, false},
        {"connected", situation(Kind::connected), on, true},
        {"connected, showInCall off", situation(Kind::connected), panelSettings(true, true, false), false},
        {"connected under an announcement", situation(Kind::connected, [](auto& s) { s.activeAnnouncement = true; }), on, false},
        {"connected while transferring", situation(Kind::connected, [](auto& s) { s.transferring = true; }), on, false},
        {"connected in iPhone mode", situation(Kind::connected, [](auto& s) { s.mode = CallMode::iPhone; }), on, false},
        {"connected in demo mode", situation(Kind::connected, [](auto& s) { s.mode = CallMode::demo; }), on, false},
        {"knocking: showOnWaiting alone counts",
         situation(Kind::connected, [](auto& s) { s.hasWaitingCaller = true; }), panelSettings(true, true, false), true},
        {"knocking, showOnWaiting off", situation(Kind::connected, [](auto& s) { s.hasWaitingCaller = true; }),
         panelSettings(true, false, true), false},
        {"knocking during an announcement, a transfer, in demo mode",
         situation(Kind::connected, [](auto& s) {
             // Announcement, transfer and demo mode each forbid the panel in an ordinary connected
             // call, and showInCall is off as well. The expected true shows that a knocking caller
             // outweighs all of them together.
             s.hasWaitingCaller = true;
             s.activeAnnouncement = true;
             s.transferring = true;
             s.mode = CallMode::demo;
         }),
         panelSettings(true, true, false), true},
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong row, each by its
    // description.
    for (const Case& c : cases)
        EXPECT_EQ(CallViewRules::quickPanelAllowed(c.s, c.settings), c.allowed) << c.what;

    // Shown when allowed and the user's toggle differs from the start visibility.
    EXPECT_TRUE(CallViewRules::quickPanelVisible(true, true, false));
    // The panel shows only if the last two arguments differ. Here both are true, meaning the
    // user's toggle has undone the start visibility; the next two lines check the same for a panel
    // that starts hidden.
    EXPECT_FALSE(CallViewRules::quickPanelVisible(true, true, true));
    EXPECT_TRUE(CallViewRules::quickPanelVisible(true, false, true));
    EXPECT_FALSE(CallViewRules::quickPanelVisible(true, false, false));
    // The last two arguments differ, as in the first check, so the false result comes from the
    // first argument alone: a panel that is not allowed stays hidden whatever the user toggled.
    EXPECT_FALSE(CallViewRules::quickPanelVisible(false, true, false));
}

// Four texts are judged for each situation, and an empty one means that nothing is shown there.
// The status line speaks before the call is connected, the three labels only after. Hold music
// changes the wording of the held label, because the far end then hears music and not silence.
TEST(CallViewTexts, StatusLineAndLabelsFollowTheState)
{
    struct Case {
        const char* what;
        CallSituation s;
        QString status, held, remoteHeld, muted;
    };
    const Case cases[] = {
        {"idle", situation(Kind::idle), "", "", "", ""},
        {"dialling", situation(Kind::calling), "Wird gewählt …", "", "", ""},
        {"the far end rings", situation(Kind::calling, [](auto& s) { s.remoteRinging = true; }), "Es klingelt …", "", "", ""},
        {"ringing", situation(Kind::ringing), "Eingehender Anruf", "", "", ""},
        {"connected", situation(Kind::connected), "", "", "", ""},
        {"held and muted together", situation(Kind::connected, [](auto& s) { s.isHeld = s.isMuted = true; }), "",
         "Gehalten – die Gegenseite hört dich nicht", "", "Stumm – dein Mikrofon ist aus"},
        {"held with hold music", situation(Kind::connected, [](auto& s) { s.isHeld = s.holdMusic = true; }), "",
         "Gehalten – die Gegenseite hört Wartemusik", "", ""},
        {"held on both sides", situation(Kind::connected, [](auto& s) { s.isHeld = s.remoteHeld = true; }), "",
         "Gehalten – die Gegenseite hört dich nicht", "Die Gegenseite hat das Gespräch gehalten", ""},
        // The labels belong to a connected call only.
        {"muted flag while ringing", situation(Kind::ringing, [](auto& s) { s.isMuted = s.isHeld = true; }),
         "Eingehender Anruf", "", "", ""},
    };
    // All four functions run for each row, so a text that turns up in the wrong place fails too,
    // not only a wrong wording. A null QString equals an empty one, so the rules may return either
    // for no text.
    for (const Case& c : cases) {
        EXPECT_EQ(CallViewRules::statusText(c.s), c.status) << c.what;
        EXPECT_EQ(CallViewRules::heldLabel(c.s), c.held) << c.what;
        EXPECT_EQ(CallViewRules::remoteHeldLabel(c.s), c.remoteHeld) << c.what;
        EXPECT_EQ(CallViewRules::mutedLabel(c.s), c.muted) << c.what;
    }
}

// Title and symbol follow one set of flags, the kind another. While a hold or resume is pending,
// both show waiting with an hourglass, but the kind still tells whether the call is held: pending
// alone is normal, pending with isHeld is active.
TEST(CallViewTexts, ButtonsTakeTheirTitleSymbolAndKindFromTheState)
{
    struct Case {
        const char* what;
        CallViewRules::Control control;
        QString title, symbol;
        CallControlKind kind;
    };
    // Passing {} gives an empty function, which situation() skips, so connected({}) is a plain
    // connected call with no flag changed.
    const auto connected = [](std::function<void(CallSituation&)> change) { return situation(Kind::connected, change); };
    const Case cases[] = {
        {"mute off", CallViewRules::mute(connected({})), "Stumm", "mic.fill", CallControlKind::normal},
        {"mute on", CallViewRules::mute(connected([](auto& s) { s.isMuted = true; })), "Ton an", "mic.slash.fill",
         CallControlKind::active},
        {"hold", CallViewRules::hold(connected({})), "Halten", "pause.fill", CallControlKind::normal},
        {"held", CallViewRules::hold(connected([](auto& s) { s.isHeld = true; })), "Fortsetzen", "play.fill",
         CallControlKind::active},
        {"hold pending", CallViewRules::hold(connected([](auto& s) { s.holdPending = true; })), "Warten …", "hourglass",
         CallControlKind::normal},
        {"resume pending", CallViewRules::hold(connected([](auto& s) { s.holdPending = s.isHeld = true; })), "Warten …",
         "hourglass", CallControlKind::active},
        {"reject", CallViewRules::reject(situation(Kind::ringing)), "Ablehnen", "phone.down.fill", CallControlKind::hangUp},
        {"accept", CallViewRules::accept(situation(Kind::ringing)), "Annehmen", "phone.fill", CallControlKind::answer},
        {"end an announcement", CallViewRules::reject(situation(Kind::ringing, [](auto& s) { s.activeAnnouncement = true; })),
         "Beenden", "phone.down.fill", CallControlKind::hangUp},
        {"take over from an announcement",
         CallViewRules::accept(situation(Kind::ringing, [](auto& s) { s.activeAnnouncement = true; })), "Übernehmen",
         "phone.fill", CallControlKind::answer},
    };
    // The controls were already computed while the table was built; the loop only compares their
    // three parts.
    for (const Case& c : cases) {
        EXPECT_EQ(c.control.title, c.title) << c.what;
        EXPECT_EQ(c.control.symbol, c.symbol) << c.what;
        EXPECT_EQ(c.control.kind, c.kind) << c.what;
    }
    // The argument says whether hold music is on, and only the wording depends on it. With music
    // the far end hears something; without it the router is told of the hold and the far end hears
    // nothing.
    EXPECT_EQ(CallViewRules::holdTooltip(true),
              "Halten mit Wartemusik: Die Gegenseite hört deine Musik, dein Mikrofon ist aus.");
    EXPECT_EQ(CallViewRules::holdTooltip(false),
              "Echtes Halten: Die FRITZ!Box wird informiert, die Gegenseite hört dich nicht.");
}

// Return answers a ringing call and Escape ends one that is being dialled or is connected. Either
// of the two flags alone is enough to block the key, so typing in a text field or closing a popup
// never answers or ends a call by accident.
TEST(CallViewKeys, ReturnAndEscapeActOnlyWithoutTextFocusOrPopup)
{
    const CallSituation ringing = situation(Kind::ringing);
    const CallSituation connected = situation(Kind::connected);
    EXPECT_TRUE(CallViewRules::returnAnswers(ringing, false, false));
    EXPECT_FALSE(CallViewRules::returnAnswers(ringing, true, false));
    EXPECT_FALSE(CallViewRules::returnAnswers(ringing, false, true));
    // Both flags are clear here, so the state alone makes this false: a connected call has nothing
    // left to answer.
    EXPECT_FALSE(CallViewRules::returnAnswers(connected, false, false));
    EXPECT_TRUE(CallViewRules::escapeHangsUp(connected, false, false));
    EXPECT_TRUE(CallViewRules::escapeHangsUp(situation(Kind::calling), false, false));
    EXPECT_FALSE(CallViewRules::escapeHangsUp(connected, true, false));
    EXPECT_FALSE(CallViewRules::escapeHangsUp(connected, false, true));
    // Ringing, Escape does not reject: there is no hang-up button to stand for.
    EXPECT_FALSE(CallViewRules::escapeHangsUp(ringing, false, false));
}

TEST(CallViewTexts, OutsideNamesStayOnOneLine)
{
    // The line break between the words becomes one space, while the line separator and the tab at
    // the end vanish and leave no trailing space.
    EXPECT_EQ(CallViewRules::singleLine(QStringLiteral("Erika\nMuster\u2028\t")), "Erika Muster");
    // The control characters are dropped, but the printable rest of the escape sequence stays as
    // ordinary text: only single characters are filtered, not whole sequences.
    EXPECT_EQ(CallViewRules::singleLine(QStringLiteral("\u0007\u001b[31m030 1234")), "[31m030 1234");
    // Right-to-left letters have to come through unchanged; a filter that kept only Latin text
    // would fail here.
    EXPECT_EQ(CallViewRules::singleLine(QStringLiteral("אבי כהן")), "אבי כהן");

    // The party starts with a number only and gains a name and the VIP flag step by step, so the
    // order of the checks below matters.
    Call party;
    party.number = QStringLiteral("0171 5550101");
    // The last argument permits the VIP mark but does not cause it: the flag is not set on this
    // party yet, so no mark appears.
    EXPECT_EQ(CallViewRules::partyTitle(QStringLiteral("Anklopfen: "), party, true), "Anklopfen: 0171 5550101");
    party.name = QStringLiteral("Erika\nMuster");
    party.isVIP = true;
    EXPECT_EQ(CallViewRules::partyTitle(QStringLiteral("Anklopfen: "), party, true), "Anklopfen: Erika Muster (VIP)");
    // The party is still a VIP, but the last argument is false, so the mark is left out.
    EXPECT_EQ(CallViewRules::partyTitle(QStringLiteral("Gehalten: "), party, false), "Gehalten: Erika Muster");
    // A name of blanks alone counts as no name, and the title falls back to the number.
    party.name = QStringLiteral("  ");
    EXPECT_EQ(CallViewRules::partyTitle(QStringLiteral("Gehalten: "), party, false), "Gehalten: 0171 5550101");
}

// --- The quick-action panel.

QuickAction action(const QString& alias, QuickActionKind kind = QuickActionKind::record, bool ringing = true,
                   bool waiting = true, bool inCall = true)
{
    // The id is left as constructed. numbered() finds buttons by id, so the tests rely on each
    // QuickAction having one of its own.
    QuickAction a;
    a.alias = alias;
    a.kind = kind;
    a.showRinging = ringing;
    a.showWaiting = waiting;
    a.showInCall = inCall;
    return a;
}

QuickActionSection section(const QString& name, QList<QuickAction> actions, bool collapsed = false)
{
    QuickActionSection s;
    s.name = name;
    s.actions = std::move(actions);
    s.collapsed = collapsed;
    return s;
}

// Turns the numbering, which is keyed by id and has no order, into a list such as "a1=1" in the
// order of the sections. Buttons without a number are left out, so a comparison also shows which
// ones were passed over.
QStringList numbered(const QList<QuickActionSection>& sections, QuickActionContext context)
{
    const QHash<QUuid, int> numbers = QuickActionLayout::shortcutNumbers(sections, context);
    QStringList out;
    for (const QuickActionSection& s : sections)
        for (const QuickAction& a : s.actions)
            if (numbers.contains(a.id))
                out.append(QStringLiteral("%1=%2").arg(a.alias).arg(numbers.value(a.id)));
    return out;
}

// A waiting caller decides first, whatever the state, even while ringing. Without one, only
// ringing has a context of its own; dialling counts as being in a call.
TEST(QuickActionLayout, ContextFollowsTheCall)
{
    EXPECT_EQ(QuickActionLayout::context(Kind::ringing, false), QuickActionContext::ringing);
    EXPECT_EQ(QuickActionLayout::context(Kind::connected, false), QuickActionContext::inCall);
    EXPECT_EQ(QuickActionLayout::context(Kind::calling, false), QuickActionContext::inCall);
    EXPECT_EQ(QuickActionLayout::context(Kind::connected, true), QuickActionContext::waiting);
    EXPECT_EQ(QuickActionLayout::context(Kind::ringing, true), QuickActionContext::waiting);
    EXPECT_EQ(QuickActionLayout::title(QuickActionContext::ringing), "Aktionstasten");
    EXPECT_EQ(QuickActionLayout::title(QuickActionContext::waiting), "Aktionen für den Anklopfer");
    EXPECT_EQ(QuickActionLayout::title(QuickActionContext::inCall), "Aktionen im Gespräch");
}

// Numbers are counted across section borders in display order, and a button that is hidden in the
// context or sits in a folded section uses none up. While ringing, 4 + 3 + 3 = 10 buttons show, so
// c3 goes without.
TEST(QuickActionLayout, TheFirstNineVisibleButtonsOfExpandedSectionsAreNumbered)
{
    QList<QuickActionSection> sections{
        section("A", {action("a1"), action("a2"), action("a3"), action("a4")}),
        section("B", {action("b1"), action("hidden", QuickActionKind::record, false, true, true), action("b2"),
                      action("b3")}),
        section("C", {action("c1"), action("c2"), action("c3")}),
    };
    // Ten visible while ringing: nine numbered, the tenth not.
    EXPECT_EQ(numbered(sections, QuickActionContext::ringing),
              QStringList({"a1=1", "a2=2", "a3=3", "a4=4", "b1=5", "b2=6", "b3=7", "c1=8", "c2=9"}));
    // In a call the hidden one shows and takes its place in the order.
    EXPECT_EQ(numbered(sections, QuickActionContext::inCall).mid(4, 3), QStringList({"b1=5", "hidden=6", "b2=7"}));
    // Folding the first section hands its numbers on; unfolding takes them back.
    sections[0].collapsed = true;
    // Folding A removes its four buttons, and the six left fit within nine, so c3, which had no
    // number before, now gets 6.
    EXPECT_EQ(numbered(sections, QuickActionContext::ringing),
              QStringList({"b1=1", "b2=2", "b3=3", "c1=4", "c2=5", "c3=6"}));
    sections[0].collapsed = false;
    EXPECT_EQ(numbered(sections, QuickActionContext::ringing).first(), "a1=1");
    // Zero stands for a button without a number, which is also what QHash::value() returns for a
    // missing id, so the text is empty and not "Strg+0".
    EXPECT_EQ(QuickActionLayout::shortcutText(3), "Strg+3");
    EXPECT_EQ(QuickActionLayout::shortcutText(0), "");
    // Section B has four buttons, one of them not shown while ringing.
    EXPECT_EQ(QuickActionLayout::visibleActions(sections[1], QuickActionContext::ringing).size(), 3);
}

// From two expanded sections to three the width grows by 218 (460 to 678), and a folded one adds
// only 138 (460 to 598). At that step a single section would come to 242 and is raised to 260,
// while five would come to 1114 and are cut to 900.
TEST(QuickActionLayout, IdealWidthCountsSectionsBetween260And900)
{
    // The sections hold no buttons, so the widths expected here follow from the number of sections
    // and their folding alone.
    const auto expanded = [](int n) {
        QList<QuickActionSection> list;
        for (int i = 0; i < n; ++i)
            list.append(section(QString::number(i), {}));
        return list;
    };
    struct Case {
        const char* what;
        QList<QuickActionSection> sections;
        int width;
    };
    const Case cases[] = {
        {"none", {}, 260},
        {"one folded", {section("x", {}, true)}, 260},
        {"one expanded", expanded(1), 260},
        {"two expanded", expanded(2), 460},
        {"three expanded", expanded(3), 678},
        {"two expanded, one folded", expanded(2) + QList<QuickActionSection>{section("f", {}, true)}, 598},
        {"five expanded", expanded(5), 900},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickActionLayout::idealWidth(c.sections), c.width) << c.what;
}

// Caption and symbol may change with the context, while the tooltip mostly stays with the kind.
// The exception is a ring-through button for a waiting caller, which takes over all three parts
// from the record kind.
TEST(QuickActionLayout, CaptionSymbolAndTooltipByKindAndContext)
{
    using K = QuickActionKind;
    using C = QuickActionContext;
    struct Case {
        K kind;
        C context;
        QString caption, symbol, tooltip;
    };
    // These two texts are expected in several rows; sharing them makes plain that the rows must
    // agree to the letter.
    const QString record = "Ansage abspielen, dann Anrufbeantworter";
    const QString reject = "Ablehnen (Anrufer hört „besetzt“)";
    const Case cases[] = {
        {K::record, C::ringing, "Ansage + Anrufbeantworter", "recordingtape", record},
        {K::hangUp, C::inCall, "Ansage, dann auflegen", "phone.down.circle", "Ansage abspielen, dann auflegen"},
        {K::ringThrough, C::ringing, "Ansage, dann zu mir", "phone.arrow.right", "Ansage abspielen, dann zu mir durchstellen"},
        {K::ringThrough, C::inCall, "Ansage, dann weiter sprechen", "phone.arrow.right",
         "Ansage abspielen, dann zu mir durchstellen"},
        // For a knocking caller a ring-through button records.
        {K::ringThrough, C::waiting, "Ansage + Anrufbeantworter", "recordingtape", record},
        {K::forward, C::ringing, "Weiterleiten", "arrow.turn.up.right", "An eine andere Nummer weiterleiten"},
        {K::forward, C::inCall, "Gespräch übergeben", "arrow.turn.up.right", "An eine andere Nummer weiterleiten"},
        {K::reject, C::ringing, "Ablehnen", "xmark.circle", reject},
        {K::reject, C::waiting, "Ablehnen", "xmark.circle", reject},
        // In a running call it hangs up, and looks it; the tooltip stays.
        {K::reject, C::inCall, "Auflegen", "phone.down.fill", reject},
    };
    for (const Case& c : cases) {
        const QuickActionLayout::Look look = QuickActionLayout::look(c.kind, c.context);
        // The rows have no description of their own, so kind and context together name the failing
        // one.
        const QString what = rawValue(c.kind) + "/" + rawValue(c.context);
        EXPECT_EQ(look.caption, c.caption) << what.toStdString();
        EXPECT_EQ(look.symbol, c.symbol) << what.toStdString();
        EXPECT_EQ(look.tooltip, c.tooltip) << what.toStdString();
    }
}

// --- The call window's host and frame.

TEST(CallWindowHost, OpensRaisesAndClosesByCallAndSetting)
{
    using Step = CallWindowHost::Step;
    // A separate window is wanted when a call is active and the setting is on. Wanted but missing
    // means open, wanted and present means raise, present but unwanted means close, and otherwise
    // nothing happens. The sheet in the main window is shown for an active call with the setting
    // off, whether or not a window still exists.
    struct Case {
        const char* what;
        bool active, separate, exists;
        Step step;
        bool sheet;
    };
    // The first row and the one where the setting comes on have the same inputs and the same
    // result: the decision rests on the present flags, not on which of them has just changed.
    const Case cases[] = {
        {"a call begins", true, true, false, Step::open, false},
        {"it ends", false, true, true, Step::close, false},
        {"idle, nothing open", false, true, false, Step::none, false},
        {"a second main window during the call", true, true, true, Step::raise, false},
        {"the setting goes off during the call", true, false, true, Step::close, true},
        {"the setting comes on during the call", true, true, false, Step::open, false},
        {"a call with the setting off", true, false, false, Step::none, true},
        {"idle with the setting off", false, false, false, Step::none, false},
    };
    // Both functions get the same flags. When the setting goes off during a call, the window
    // closes and the sheet appears from that one change, and the two are never wanted at once.
    for (const Case& c : cases) {
        EXPECT_EQ(CallWindowHost::decide(c.active, c.separate, c.exists), c.step) << c.what;
        EXPECT_EQ(CallWindowHost::sheetShown(c.active, c.separate), c.sheet) << c.what;
    }
}

TEST(CallWindowFrame, RestoresTheSavedFrameOnlyWhereItCanShow)
{
    // The second screen begins where the first ends, at x = 1280, so the saved frame from x = 1500
    // lies wholly on it. Centring is expected on the first screen: (1280 - 560) / 2 = 360 and (800
    // - 700) / 2 = 50.
    const QList<QRect> screens{QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080)};
    const QSize view(560, 700);
    const QRect saved(1500, 100, 600, 720);
    struct Case {
        const char* what;
        std::optional<QRect> saved;
        QSize fitting;
        bool showcase, canPlace;
        QSize size;
        std::optional<QPoint> position;
    };
    // A width of 50 is enough to reject the view's size, even with a height of 700; the expected
    // position then matches a window of 460 by 640. When the saved frame is on no screen, its size
    // is dropped along with its position. Where windows cannot be placed, the position is empty
    // but a saved size still counts.
    const Case cases[] = {
        {"first use: centred at the view's size", std::nullopt, view, false, true, view, QPoint(360, 50)},
        {"a view of 50 × 50 or less keeps the window's size", std::nullopt, QSize(50, 700), false, true,
         CallWindowFrame::fallbackSize, QPoint(410, 80)},
        {"the saved frame on the second screen", saved, view, false, true, saved.size(), saved.topLeft()},
        {"the presentation never restores", saved, view, true, true, view, QPoint(360, 50)},
        {"a frame on no present screen is centred", QRect(5000, 3000, 600, 700), view, false, true, view, QPoint(360, 50)},
        {"where windows cannot be placed, the size only", saved, view, false, false, saved.size(), std::nullopt},
        {"and first use there: no position", std::nullopt, view, false, false, view, std::nullopt},
    };
    for (const Case& c : cases) {
        // An empty position is a result in its own right and is compared as such: it tells the
        // caller to leave the placing to the desktop.
        const CallWindowFrame::Placement p = CallWindowFrame::place(c.saved, screens, c.fitting, c.showcase, c.canPlace);
        EXPECT_EQ(p.size, c.size) << c.what;
        EXPECT_EQ(p.position, c.position) << c.what;
    }
}

TEST(CallWindowFrame, ReadsOnlyWholeFrames)
{
    // The negative x is intended: a screen can lie to the left of the main one, so the round trip
    // must keep it.
    const QRect frame(-20, 40, 500, 600);
    EXPECT_EQ(CallWindowFrame::read(CallWindowFrame::toJson(frame)), frame);
    // One flaw for each value: null, a string in place of an object, no height, a width of zero, a
    // fraction, a number beyond the range of int, and a number written as text. A frame is taken
    // whole or not at all, never with a repaired or guessed part.
    const QJsonValue unreadable[] = {
        QJsonValue(), QJsonValue("10 10 500 600"), QJsonObject{{"x", 1}, {"y", 2}, {"width", 300}},
        QJsonObject{{"x", 1}, {"y", 2}, {"width", 0}, {"height", 300}},
        QJsonObject{{"x", 1.5}, {"y", 2}, {"width", 300}, {"height", 300}},
        QJsonObject{{"x", 1e300}, {"y", 2}, {"width", 300}, {"height", 300}},
        QJsonObject{{"x", "1"}, {"y", 2}, {"width", 300}, {"height", 300}},
    };
    // A QJsonDocument holds only an array or an object at its top, so the value is wrapped in an
    // array to be printable in the failure message.
    for (const QJsonValue& v : unreadable)
        EXPECT_EQ(CallWindowFrame::read(v), std::nullopt) << QJsonDocument(QJsonArray{v}).toJson().toStdString();
}

// 754 s is 12 × 60 + 34, and 3723 s is 3600 + 2 × 60 + 3. Minutes are padded to two digits only
// behind an hour. A negative count, as from a start that lies ahead of the clock, shows as zero.
TEST(CallClock, ElapsedTextCountsMinutesAndHours)
{
    EXPECT_EQ(CallClock::elapsedText(0), "0:00");
    EXPECT_EQ(CallClock::elapsedText(7), "0:07");
    EXPECT_EQ(CallClock::elapsedText(754), "12:34");
    EXPECT_EQ(CallClock::elapsedText(3723), "1:02:03");
    EXPECT_EQ(CallClock::elapsedText(-5), "0:00");
}

TEST(CallClock, OneTickRunsWhileATimerCountsAndReadsTheInjectedClock)
{
    // The clock is one object for the whole program, so what this test sets on it would carry over
    // into others.
    CallClock& clock = CallClock::shared();
    QDateTime now(QDate(2026, 12, 16), QTime(10, 0, 0));
    // The function holds a reference to the local variable, so moving now moves the time for every
    // timer, and the clock must not keep the function beyond this test.
    clock.setClock([&now] { return now; });
    // The checks on running() below mean something only if no timer from elsewhere is counting
    // yet.
    ASSERT_FALSE(clock.running());
    {
        // The inner block ends the life of both timers before the last check on the clock.
        ElapsedTime call;
        ElapsedTime held;
        // Setting a start is enough to begin counting and to start the shared tick; 65 s reads as
        // 1:05.
        call.setSince(now.addSecs(-65));
        EXPECT_TRUE(clock.running());
        EXPECT_EQ(call.text(), "1:05");
        held.setSince(now.addSecs(-3));
        // Stopped at 3 s, before the time moves on.
        held.setRunning(false);
        now = now.addSecs(10);
        // Ticking by hand spares the test a real wait. The counting timer reads the moved clock,
        // 65 + 10 = 75 s, while the stopped one keeps its text.
        clock.tick();
        EXPECT_EQ(call.text(), "1:15");
        EXPECT_EQ(held.text(), "0:03");  // stands still while not counting
        // The other timer is stopped already, so this was the last one counting, and the shared
        // tick ends with it.
        call.setRunning(false);
        EXPECT_FALSE(clock.running());
        call.setRunning(true);
        EXPECT_TRUE(clock.running());
    }
    // One timer was counting again when the block ended, so this shows that destroying a timer
    // releases the tick as well.
    EXPECT_FALSE(clock.running());
    // Drops the function before the local time it refers to goes out of scope.
    clock.setClock({});
}

} // namespace call_window_logic_test
} // namespace rz
