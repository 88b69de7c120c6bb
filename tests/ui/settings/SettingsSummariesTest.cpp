/*
 * Pins the exact German one-line summaries that SettingsSummaries builds for the settings pages.
 * Each test passes plain values or small settings structs to static functions and compares the
 * returned text, so no window, device or stored setting takes part. Many cases set several
 * conditions at once, because the order in which a function tests them decides which text wins.
 * Changing a wording, a separator or that order in SettingsSummaries means changing the expected
 * strings here too.
 */
#include "ui/settings/SettingsSummaries.h"

#include <gtest/gtest.h>

namespace rz {
namespace settings_summaries_test {

using S = SettingsSummaries;

// Lets the case tables hold plain UTF-16 literals and turns them into QString at the call. The
// text is read up to its terminating zero, so the pointer must not be null.
QString u(const char16_t* text)
{
    return QString::fromUtf16(text);
}

TEST(SettingsSummaries, TelephoneLineByModeAndUserName)
{
    // The mode is decided before the name is looked at: demo and iPhone give their fixed text
    // although "buero" is set. Only sip uses the name, and an empty one counts as not set up.
    const struct {
        CallMode mode;
        const char16_t* username;
        const char16_t* expected;
    } cases[] = {
        {CallMode::sip, u"buero", u"FRITZ!Box · buero"},
        // Exactly as stored, blanks and all.
        {CallMode::sip, u" buero ", u"FRITZ!Box ·  buero "},
        {CallMode::sip, u"", u"Noch nicht eingerichtet"},
        {CallMode::demo, u"buero", u"Demo-Modus"},
        {CallMode::iPhone, u"buero", u"Über Handy (tel:-Programm)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::phone(c.mode, u(c.username)), u(c.expected)) << int(c.mode);
}

TEST(SettingsSummaries, RouterDataSaysOffThenTheFirstErrorLineThenTheCounts)
{
    // Returns a fresh value each time, so a case changes only its own fields. The three use flags
    // are not set here; the counts line below relies on them being on by default.
    auto on = [] {
        S::RouterData d;
        d.enabled = true;
        d.phonebookEntries = 1234;
        d.calls = 3;
        d.messages = 0;
        return d;
    };
    S::RouterData off = on();
    off.enabled = false;
    off.lastError = u(u"Telefonbuch: kaputt");
    EXPECT_EQ(S::fritzData(off), u"Aus – Telefonbuch, Anrufliste, Anrufbeantworter") << "off before the error";

    // Only the text before the first line break follows "Problem: ", so the call list error on the
    // second line is dropped. The counts set by on() do not show while there is an error.
    S::RouterData twoLines = on();
    twoLines.lastError = u(u"Telefonbuch: Zeitüberschreitung\nAnrufliste: 401");
    EXPECT_EQ(S::fritzData(twoLines), u"Problem: Telefonbuch: Zeitüberschreitung");
    S::RouterData oneLine = on();
    oneLine.lastError = u(u"Anrufliste: 401 Nicht erlaubt");
    EXPECT_EQ(S::fritzData(oneLine), u"Problem: Anrufliste: 401 Nicht erlaubt");
    S::RouterData windowsBreak = on();
    // The carriage return has to go together with the line feed; cutting at the line feed alone
    // would leave an invisible character after "erste" and fail the comparison.
    windowsBreak.lastError = u(u"erste\r\nzweite");
    EXPECT_EQ(S::fritzData(windowsBreak), u"Problem: erste");

    EXPECT_EQ(S::fritzData(on()), u"1234 Kontakte · 3 Anrufe · 0 Nachrichten") << "no digit grouping";
    // A source that is off loses its separator as well as its count: with only the calls left, the
    // line is "3 Anrufe" without a dot before or after it.
    S::RouterData callsOnly = on();
    callsOnly.usePhonebook = false;
    callsOnly.useMessages = false;
    EXPECT_EQ(S::fritzData(callsOnly), u"3 Anrufe");
    S::RouterData none = on();
    none.usePhonebook = none.useCallList = none.useMessages = false;
    EXPECT_EQ(S::fritzData(none), QString()) << "all sources off: an empty line";
}

TEST(SettingsSummaries, AudioNamesTheCallsOutputElseTheDefaultElseStandard)
{
    // The first argument is the output chosen for calls, the second the default output. The second
    // counts only when the first is nullopt, and "Standard" appears when both are.
    EXPECT_EQ(S::audio(u(u"USB-Headset"), u(u"Lautsprecher")), u"Gerät: USB-Headset");
    EXPECT_EQ(S::audio(std::nullopt, u(u"Lautsprecher")), u"Gerät: Lautsprecher");
    EXPECT_EQ(S::audio(std::nullopt, std::nullopt), u"Gerät: Standard");
}

TEST(SettingsSummaries, DesignNamesTheButtonsAndTheAppearance)
{
    // The system name passed in the loop shows up only for AppearanceMode::system, as "Wie Debian
    // GNU/Linux". The light and dark rows get the same name and must not show it.
    const struct {
        ButtonDesign design;
        AppearanceMode appearance;
        const char16_t* expected;
    } cases[] = {
        {ButtonDesign::classic, AppearanceMode::system, u"Knöpfe: Standard · Wie Debian GNU/Linux"},
        {ButtonDesign::tiles, AppearanceMode::light, u"Knöpfe: Kacheln · Hell"},
        {ButtonDesign::circles, AppearanceMode::dark, u"Knöpfe: Kreise · Dunkel"},
        {ButtonDesign::capsules, AppearanceMode::light, u"Knöpfe: Pillen · Hell"},
        {ButtonDesign::outline, AppearanceMode::light, u"Knöpfe: Umriss · Hell"},
        {ButtonDesign::minimal, AppearanceMode::light, u"Knöpfe: Nur Symbole · Hell"},
        {ButtonDesign::large, AppearanceMode::dark, u"Knöpfe: Groß · Dunkel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::design(c.design, c.appearance, u(u"Debian GNU/Linux")), u(c.expected));
}

TEST(SettingsSummaries, AnnouncementsListWhatIsActiveElseTheGreetings)
{
    // A default-made value has nothing switched on. Only then does the number of greetings matter:
    // 3 is named, 0 gives the text for none.
    AnnouncementSettings none;
    EXPECT_EQ(S::announcements(none, 3), u"3 Ansage(n), nichts aktiv");
    EXPECT_EQ(S::announcements(none, 0), u"Noch keine Ansage");

    // The order of the parts is fixed by the function, not by the order of switching on: hold
    // music is set before the no-answer greeting here, yet comes last in the line.
    AnnouncementSettings three = none;
    three.immediate.enabled = true;
    three.holdMusicEnabled = true;
    three.noAnswer.enabled = true;
    three.noAnswerSeconds = 20;
    EXPECT_EQ(S::announcements(three, 0), u"Aktiv: sofort, nach 20 s, Wartemusik");

    AnnouncementSettings all = three;
    all.busy.enabled = true;
    // Busy goes between the no-answer part and the hold music, and 1000 seconds are written
    // without grouping. The 2 greetings passed along stay out of the line because something is
    // active.
    all.noAnswerSeconds = 1000;
    EXPECT_EQ(S::announcements(all, 2), u"Aktiv: sofort, nach 1000 s, bei besetzt, Wartemusik");
}

TEST(SettingsSummaries, QuickActionsCountButtonsAndSections)
{
    QuickActionSettings settings;
    EXPECT_EQ(S::quickActions(settings), u"Aus – Knöpfe im Anruffenster");

    settings.enabled = true;
    settings.side = QuickPanelSide::right;
    settings.sections = {QuickActionSection(), QuickActionSection()};
    // The list is made with three default actions, since only their number counts. The buttons are
    // summed over the sections, 3 + 4 = 7, while the sections are counted separately as 2.
    settings.sections[0].actions = QList<QuickAction>(3);
    settings.sections[1].actions = QList<QuickAction>(4);
    EXPECT_EQ(S::quickActions(settings), u"An · 7 Knöpfe in 2 Abschnitt(en) · Rechts");

    // Switched on with no sections still gives the full line with both zeros; only the enabled
    // switch leads to the "Aus" text.
    settings.sections.clear();
    settings.side = QuickPanelSide::bottom;
    EXPECT_EQ(S::quickActions(settings), u"An · 0 Knöpfe in 0 Abschnitt(en) · Unten");
    settings.side = QuickPanelSide::left;
    EXPECT_EQ(S::quickActions(settings), u"An · 0 Knöpfe in 0 Abschnitt(en) · Links");
}

TEST(SettingsSummaries, ScheduleTestsVacationFirstThenTheSwitchThenTheHours)
{
    // Vacation wins whether the switch is on or off. With the switch off the open state is
    // ignored, so the third row says "Aus" although open is true; hours and state appear only in
    // the last two rows.
    const struct {
        bool vacation;
        bool enabled;
        bool open;
        const char16_t* expected;
    } cases[] = {
        {true, false, false, u"Urlaubsmodus aktiv"},
        {true, true, true, u"Urlaubsmodus aktiv"},
        {false, false, true, u"Aus – Anrufe kommen immer durch"},
        {false, true, true, u"Mo–Fr 08:00–17:00 · jetzt geöffnet"},
        {false, true, false, u"Mo–Fr 08:00–17:00 · jetzt geschlossen"},
    };
    for (const auto& c : cases) {
        // The struct is filled by position, with the hours text before the open flag, unlike the
        // order of the table's columns.
        S::Schedule s{c.vacation, c.enabled, u(u"Mo–Fr 08:00–17:00"), c.open};
        EXPECT_EQ(S::schedule(s), u(c.expected));
    }
}

TEST(SettingsSummaries, FilterContactsNotificationsAndTheFixedRows)
{
    // The two counts always appear, even as zeros, while the part about withheld numbers is added
    // only when the third argument is true.
    EXPECT_EQ(S::filter(0, 0, false), u"0 VIP · 0 gesperrt");
    EXPECT_EQ(S::filter(2, 15, true), u"2 VIP · 15 gesperrt · unterdrückte Nummern gesperrt");
    EXPECT_EQ(S::contacts(true, false), u"Systemkontakte an");
    EXPECT_EQ(S::contacts(false, false), u"Systemkontakte aus");
    EXPECT_EQ(S::contacts(false, true), u"Systemkontakte aus · Sicherung an");
    EXPECT_EQ(S::notifications(true), u"Mitteilungen an");
    EXPECT_EQ(S::notifications(false), u"Mitteilungen aus");
    EXPECT_EQ(S::permissions(), u"Mikrofon, Kontakte, Netzwerk");
    EXPECT_EQ(S::troubleshooting(), u"SIP-Protokoll, Anrufliste, Nachrichten");
    EXPECT_EQ(S::ringtone(Ringtone::marimba), title(Ringtone::marimba));
}

TEST(SettingsSummaries, TheHeaderLineOutsideSIPMode)
{
    EXPECT_EQ(S::modeLine(CallMode::demo), u"Demo-Modus (nur Simulation)");
    EXPECT_EQ(S::modeLine(CallMode::iPhone), u"Handy (über tel:-Programm)");
    EXPECT_EQ(S::modeLine(CallMode::sip), QString()) << "the badge stands there";
}

} // namespace settings_summaries_test
} // namespace rz
