// What meets an incoming call, one caller at one moment per row, judged in German local
// time: the block list and anonymous callers, VIPs, business hours with public holidays,
// the vacation, the immediate and the no-answer greeting, and a second caller during a call.
#include "calls/IncomingCallPlan.h"
#include "LocalTime.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace rz {
namespace incoming_call_plan_test {

using test::local;

// Version 5 UUIDs are derived from the name, so each greeting has the same id in every run and
// different names give different ids. described() turns these ids back into names.
const QUuid vacationGreeting = QUuid::createUuidV5(QUuid(), QStringLiteral("vacation"));
const QUuid closedGreeting = QUuid::createUuidV5(QUuid(), QStringLiteral("closed"));
const QUuid immediateGreeting = QUuid::createUuidV5(QUuid(), QStringLiteral("immediate"));
const QUuid noAnswerGreeting = QUuid::createUuidV5(QUuid(), QStringLiteral("noAnswer"));
const QUuid busyGreeting = QUuid::createUuidV5(QUuid(), QStringLiteral("busy"));
const QUuid blockedGreeting = QUuid::createUuidV5(QUuid(), QStringLiteral("blocked"));

// A business open Monday to Friday 08:00 to 17:00 and closed on holidays, on vacation from
// 1 to 14 July 2024 (both greetings would let the caller ring through), a no-answer greeting
// after 20 s, a busy greeting, call waiting on, and anonymous callers blocked with a
// greeting.
IncomingCallSettings office()
{
    // Opening days, opening times and the closing on holidays are not set here, so the rows below
    // also rely on the defaults of IncomingCallSettings for them.
    IncomingCallSettings settings;
    settings.businessHours.enabled = true;
    settings.businessHours.closedRule = {true, closedGreeting, AnnouncementAction::ringThrough};
    settings.vacation.enabled = true;
    settings.vacation.useDates = true;
    settings.vacation.from = local(2024, 7, 1);
    // This is the midnight at which 14 July begins. The row for 23:59 on that day still expects
    // the vacation greeting, so the end has to be compared by day, not by moment.
    settings.vacation.to = local(2024, 7, 14);
    settings.vacation.rule = {true, vacationGreeting, AnnouncementAction::ringThrough};
    // The greeting is complete but switched off, so a row only has to flip enabled to bring it in.
    settings.announcements.immediate = {false, immediateGreeting, AnnouncementAction::ringThrough};
    settings.announcements.noAnswer = {true, noAnswerGreeting, AnnouncementAction::record};
    settings.announcements.noAnswerSeconds = 20;
    settings.announcements.busy = {true, busyGreeting, AnnouncementAction::record};
    settings.callFilter.blockAnonymous = true;
    settings.callFilter.action = BlockAction::announcement;
    settings.callFilter.greetingID = blockedGreeting;
    return settings;
}

// The words returned here are part of the expected plans in the table, so changing one means
// changing the rows as well.
QString actionName(AnnouncementAction action)
{
    switch (action) {
    case AnnouncementAction::record:
        return QStringLiteral("record");
    case AnnouncementAction::hangUp:
        return QStringLiteral("hangUp");
    case AnnouncementAction::ringThrough:
        return QStringLiteral("ringThrough");
    }
    // Reached only by a value outside the three actions; the empty name then makes the row fail to
    // match.
    return QString();
}

// A plan in one line: "blocked: " when blocked, the greetings in order ("closed record
// (Außerhalb der Geschäftszeiten)", "silence hangUp"), then what happens otherwise, with the
// no-answer time of a ringing call: "vacation ringThrough (Urlaub) | ring 20 s".
QString described(const IncomingCallPlan& plan)
{
    const std::map<QUuid, QString> names = {{vacationGreeting, "vacation"}, {closedGreeting, "closed"},
                                            {immediateGreeting, "immediate"}, {noAnswerGreeting, "noAnswer"},
                                            {busyGreeting, "busy"}, {blockedGreeting, "blocked"}};
    QStringList parts;
    for (const PlannedAnnouncement& announcement : plan.announcements) {
        // at() throws for an id that is not in the map, and also for a rule without a greeting,
        // since the null id is not in it. A wrong greeting therefore cannot pass unnoticed. An
        // announcement without a rule is written as silence.
        QString part = announcement.rule ? names.at(announcement.rule->greetingID.value_or(QUuid())) : QStringLiteral("silence");
        part += u' ' + actionName(announcement.action);
        // The reason appears only when there is one; the immediate, busy and blocked greetings are
        // expected without it.
        if (announcement.reason)
            part += QStringLiteral(" (") + *announcement.reason + u')';
        parts.append(part);
    }
    // The outcome comes last, after the greetings, as what happens if none of them settles the
    // call. A plan without greetings consists of this part alone.
    switch (plan.otherwise) {
    case IncomingCallPlan::Outcome::ring:
        // The no-answer greeting shows only through its seconds and is not listed among the
        // announcements. The seconds are printed for a ringing call alone, so a value left in
        // another outcome would not show in the text.
        parts.append(plan.noAnswerSeconds ? QStringLiteral("ring %1 s").arg(*plan.noAnswerSeconds) : QStringLiteral("ring"));
        break;
    case IncomingCallPlan::Outcome::refuse:
        parts.append(QStringLiteral("refuse"));
        break;
    case IncomingCallPlan::Outcome::knock:
        parts.append(QStringLiteral("knock"));
        break;
    case IncomingCallPlan::Outcome::busy:
        parts.append(QStringLiteral("busy"));
        break;
    }
    // In "blocked: blocked hangUp | refuse" the first word is the plan's flag and the second the
    // name of the greeting.
    return (plan.blocked ? QStringLiteral("blocked: ") : QString()) + parts.join(QStringLiteral(" | "));
}

// One row of the table: change edits a fresh office() before the plan is made, and plan is the
// text that described() has to give.
struct Row {
    const char* what;
    IncomingCaller caller;
    TimePoint moment;
    std::function<void(IncomingCallSettings&)> change;
    LineUse line;
    const char* plan;
};

// The two flags after the number mark a VIP and an entry on the block list. anna and vip share one
// number, so only the flag can make their plans differ.
const IncomingCaller anna{QStringLiteral("0301112222"), false, false};
const IncomingCaller vip{QStringLiteral("0301112222"), true, false};
const IncomingCaller listed{QStringLiteral("0309998888"), false, true};
// No flag marks this caller; the text in place of the number is all that tells it apart from an
// ordinary one.
const IncomingCaller anonymous{QStringLiteral("anonymous"), false, false};

const auto asIs = [](IncomingCallSettings&) {};

// 12 March 2024 is a Tuesday; 29 March is Good Friday and 1 April Easter Monday.
TEST(IncomingCallPlan, EachCallerAtEachMomentGetsItsPlan)
{
    // 10:00 lies inside the opening hours of 08:00 to 17:00 and 19:00 outside them, on the same
    // working day.
    const TimePoint tuesdayMorning = local(2024, 3, 12, 10, 0);
    const TimePoint tuesdayEvening = local(2024, 3, 12, 19, 0);
    // In the evening row the closed rule asks to ring through, yet the plan says record, while the
    // vacation greeting keeps its ringThrough. In July 2024 the 3rd is a Wednesday, so the
    // vacation greeting stands alone; the 6th is a Saturday and the 14th a Sunday, so the closed
    // greeting follows it; the 15th is a Monday after the vacation and rings normally.
    const Row rows[] = {
        {"open hours: rings, the no-answer greeting behind", anna, tuesdayMorning, asIs, LineUse::idle, "ring 20 s"},
        {"closed: the greeting records instead of ringing through", anna, tuesdayEvening, asIs, LineUse::idle,
         "closed record (Außerhalb der Geschäftszeiten) | ring 20 s"},
        {"Good Friday is closed", anna, local(2024, 3, 29, 10, 0), asIs, LineUse::idle,
         "closed record (Außerhalb der Geschäftszeiten) | ring 20 s"},
        {"Easter Monday open when holidays are not closed", anna, local(2024, 4, 1, 10, 0),
         [](IncomingCallSettings& s) { s.businessHours.closedOnHolidays = false; }, LineUse::idle, "ring 20 s"},
        {"business hours off", anna, tuesdayEvening, [](IncomingCallSettings& s) { s.businessHours.enabled = false; },
         LineUse::idle, "ring 20 s"},
        {"vacation in open hours keeps ringing through", anna, local(2024, 7, 3, 10, 0), asIs, LineUse::idle,
         "vacation ringThrough (Urlaub) | ring 20 s"},
        {"vacation on a weekend: the closed greeting if the vacation's fails", anna, local(2024, 7, 6, 10, 0), asIs,
         LineUse::idle, "vacation ringThrough (Urlaub) | closed record (Außerhalb der Geschäftszeiten) | ring 20 s"},
        {"the last vacation day counts whole", anna, local(2024, 7, 14, 23, 59), asIs, LineUse::idle,
         "vacation ringThrough (Urlaub) | closed record (Außerhalb der Geschäftszeiten) | ring 20 s"},
        {"the day after the vacation", anna, local(2024, 7, 15, 10, 0), asIs, LineUse::idle, "ring 20 s"},
        {"a VIP rings even when closed", vip, tuesdayEvening, asIs, LineUse::idle, "ring 20 s"},
        {"the immediate greeting after the time rules", anna, tuesdayEvening,
         [](IncomingCallSettings& s) { s.announcements.immediate.enabled = true; }, LineUse::idle,
         "closed record (Außerhalb der Geschäftszeiten) | immediate ringThrough | ring 20 s"},
        {"a short no-answer time waits five seconds", anna, tuesdayMorning,
         [](IncomingCallSettings& s) { s.announcements.noAnswerSeconds = 2; }, LineUse::idle, "ring 5 s"},
        {"no no-answer greeting", anna, tuesdayMorning,
         [](IncomingCallSettings& s) { s.announcements.noAnswer.enabled = false; }, LineUse::idle, "ring"},
        {"another mode: no greeting answers", anna, tuesdayEvening,
         [](IncomingCallSettings& s) { s.mode = CallMode::demo; }, LineUse::idle, "ring"},
        {"on the block list", listed, tuesdayMorning, asIs, LineUse::idle, "blocked: blocked hangUp | refuse"},
        {"a blocked VIP stays blocked", IncomingCaller{listed.number, true, true}, tuesdayEvening, asIs, LineUse::idle,
         "blocked: blocked hangUp | refuse"},
        {"anonymous while blocked", anonymous, tuesdayMorning, asIs, LineUse::idle, "blocked: blocked hangUp | refuse"},
        {"anonymous while allowed", anonymous, tuesdayMorning,
         [](IncomingCallSettings& s) { s.callFilter.blockAnonymous = false; }, LineUse::idle, "ring 20 s"},
        {"blocked, refused silently", listed, tuesdayMorning,
         [](IncomingCallSettings& s) { s.callFilter.action = BlockAction::silentReject; }, LineUse::idle, "blocked: refuse"},
        {"blocked, answered and ended at once", listed, tuesdayMorning,
         [](IncomingCallSettings& s) { s.callFilter.action = BlockAction::hangUp; }, LineUse::idle,
         "blocked: silence hangUp | refuse"},
        {"blocked in another mode", listed, tuesdayMorning, [](IncomingCallSettings& s) { s.mode = CallMode::iPhone; },
         LineUse::idle, "blocked: refuse"},
        {"during a call the second caller knocks", anna, tuesdayMorning, asIs, LineUse::inCall, "knock"},
        {"waiting off: the busy greeting", anna, tuesdayEvening,
         [](IncomingCallSettings& s) { s.callWaitingEnabled = false; }, LineUse::inCall, "busy record | busy"},
        {"waiting and busy greeting off", anna, tuesdayMorning,
         [](IncomingCallSettings& s) {
             // Both switches are needed: with call waiting off alone, the busy greeting would
             // still answer, as in the row before. The outcome is busy either way.
             s.callWaitingEnabled = false;
             s.announcements.busy.enabled = false;
         },
         LineUse::inCall, "busy"},
        {"another mode during a call: busy", anna, tuesdayMorning, [](IncomingCallSettings& s) { s.mode = CallMode::demo; },
         LineUse::inCall, "busy"},
        {"on the block list during a call: turned away, no knocking", listed, tuesdayMorning, asIs, LineUse::inCall,
         "blocked: blocked hangUp | refuse"},
        {"anonymous while blocked during a call", anonymous, tuesdayMorning,
         [](IncomingCallSettings& s) { s.callFilter.action = BlockAction::silentReject; }, LineUse::inCall, "blocked: refuse"},
        {"blocked during a call with waiting off: no busy greeting", listed, tuesdayEvening,
         [](IncomingCallSettings& s) { s.callWaitingEnabled = false; }, LineUse::inCall, "blocked: blocked hangUp | refuse"},
        {"a blocked VIP during a call", IncomingCaller{listed.number, true, true}, tuesdayMorning,
         [](IncomingCallSettings& s) { s.callFilter.action = BlockAction::hangUp; }, LineUse::inCall,
         "blocked: silence hangUp | refuse"},
    };
    for (const Row& row : rows) {
        // Each row starts from new settings, so a change made by one cannot leak into the next.
        IncomingCallSettings settings = office();
        row.change(settings);
        // Comparing the plan as one line makes a failure print both plans in full, and EXPECT lets
        // the remaining rows run.
        EXPECT_EQ(described(planIncomingCall(row.caller, row.moment, settings, row.line)), QString::fromUtf8(row.plan))
            << row.what;
    }
}

TEST(IncomingCallPlan, EachGreetingSaysWhyItRuns)
{
    // A Saturday within the vacation is the moment at which two greetings apply at once. Their
    // status texts are checked here because described() leaves them out.
    const IncomingCallPlan plan = planIncomingCall(anna, local(2024, 7, 6, 10, 0), office(), LineUse::idle);
    // ASSERT, because the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(plan.announcements.size(), 2u);
    EXPECT_EQ(plan.announcements[0].status, QStringLiteral("Urlaub – Ansage läuft …"));
    EXPECT_EQ(plan.announcements[1].status, QStringLiteral("Außerhalb der Geschäftszeiten – Ansage läuft …"));
    // The rule travels with the plan, including its enabled flag.
    EXPECT_TRUE(plan.announcements[1].rule->enabled);
    const IncomingCallPlan blocked = planIncomingCall(listed, local(2024, 3, 12, 10, 0), office(), LineUse::idle);
    // at() throws if the plan has no greeting, so an empty list fails the test instead of being
    // read past its end.
    EXPECT_EQ(blocked.announcements.at(0).status, QStringLiteral("Gesperrte Nummer – Ansage läuft"));
}

} // namespace incoming_call_plan_test
} // namespace rz
