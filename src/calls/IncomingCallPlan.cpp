#include "calls/IncomingCallPlan.h"

#include "calls/BusinessRules.h"
#include "calls/CallTexts.h"

#include <algorithm>

namespace rz {

namespace {

// A no-answer rule never answers sooner: the user needs a moment to reach the call.
constexpr int shortestNoAnswerSeconds = 5;

// A caller who cannot reach the user cannot wait for him either: such a greeting records.
AnnouncementAction withoutRingThrough(AnnouncementAction action)
{
    return action == AnnouncementAction::ringThrough ? AnnouncementAction::record : action;
}

PlannedAnnouncement greeting(AnnouncementRule rule, std::optional<QString> reason)
{
    rule.enabled = true;
    PlannedAnnouncement planned{rule, rule.action, std::move(reason), QString()};
    planned.status = CallTexts::announcementRunning(planned.reason);
    return planned;
}

IncomingCallPlan blockedPlan(const IncomingCallSettings& settings)
{
    IncomingCallPlan plan;
    plan.blocked = true;
    plan.otherwise = IncomingCallPlan::Outcome::refuse;
    // Only the router's line can answer a call to end it.
    if (settings.mode != CallMode::sip)
        return plan;
    switch (settings.callFilter.action) {
    case BlockAction::silentReject:
        break;
    case BlockAction::hangUp:
        plan.announcements.push_back(
            {std::nullopt, AnnouncementAction::hangUp, std::nullopt, QStringLiteral("Gesperrte Nummer – wird beendet")});
        break;
    case BlockAction::announcement:
        plan.announcements.push_back({AnnouncementRule{true, settings.callFilter.greetingID, AnnouncementAction::hangUp},
                                      AnnouncementAction::hangUp, std::nullopt,
                                      QStringLiteral("Gesperrte Nummer – Ansage läuft")});
        break;
    }
    return plan;
}

IncomingCallPlan busyPlan(const IncomingCallSettings& settings)
{
    IncomingCallPlan plan;
    const bool sip = settings.mode == CallMode::sip;
    if (sip && settings.callWaitingEnabled) {
        plan.otherwise = IncomingCallPlan::Outcome::knock;
        return plan;
    }
    plan.otherwise = IncomingCallPlan::Outcome::busy;
    if (sip && settings.announcements.busy.enabled)
        plan.announcements.push_back(greeting(settings.announcements.busy, std::nullopt));
    return plan;
}

} // namespace

IncomingCallPlan planIncomingCall(const IncomingCaller& caller, TimePoint moment, const IncomingCallSettings& settings,
                                  LineUse line)
{
    // A blocked caller is turned away before anything else, also during a call: he must not
    // knock where he could not ring.
    if (caller.onBlockList || (settings.callFilter.blockAnonymous && CallFilterSettings::isAnonymous(caller.number)))
        return blockedPlan(settings);
    if (line == LineUse::inCall)
        return busyPlan(settings);

    IncomingCallPlan plan;
    const bool sip = settings.mode == CallMode::sip;
    if (sip && !caller.isVIP) {
        // The vacation keeps a ring-through greeting: the caller may still reach the user.
        if (BusinessRules::isActive(settings.vacation, moment))
            plan.announcements.push_back(greeting(settings.vacation.rule, QStringLiteral("Urlaub")));
        const BusinessHours& hours = settings.businessHours;
        if (hours.enabled && !BusinessRules::isOpen(hours, moment)) {
            AnnouncementRule closed = hours.closedRule;
            closed.action = withoutRingThrough(closed.action);
            plan.announcements.push_back(greeting(closed, QStringLiteral("Außerhalb der Geschäftszeiten")));
        }
        if (settings.announcements.immediate.enabled)
            plan.announcements.push_back(greeting(settings.announcements.immediate, std::nullopt));
    }
    if (sip && settings.announcements.noAnswer.enabled)
        plan.noAnswerSeconds = std::max(settings.announcements.noAnswerSeconds, shortestNoAnswerSeconds);
    return plan;
}

} // namespace rz
