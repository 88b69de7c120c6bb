// What meets an incoming call (block list and anonymous callers, vacation, business hours,
// the immediate and the no-answer announcement), the quick-action buttons beside a ringing,
// waiting or running call, the SIP client's standing instructions for the next calls (busy
// announcement, hold music, call-waiting time, HD), the ringtone and the knocking of a
// waiting call.

#include "calls/PhoneController.h"

#include "calls/CallNumber.h"
#include "calls/CallTexts.h"
#include "calls/IncomingCallPlan.h"
#include "platform/desktop/CallNotifier.h"
#include "sounds/RingtonePlayer.h"
#include "sounds/SystemSound.h"
#include "store/PhoneStore.h"

#include <algorithm>

namespace rz {

namespace {

constexpr std::chrono::milliseconds knockPeriod{3000};
// How long a blind transfer may go without an outcome before the call counts as not
// transferred (the SIP client gives up after 20 s and says so; this covers a request it
// never took up).
constexpr std::chrono::milliseconds transferWatch{30000};

QString quoted(const QString& label)
{
    return QStringLiteral("„") + label + QStringLiteral("“");
}

QString notReadyText()
{
    return QStringLiteral("ReziziRiza ist noch nicht bereit.");
}

QString onlyRealCallsAnnouncementText()
{
    return QStringLiteral("Ansagen gehen nur bei echten Anrufen über die FRITZ!Box.");
}

QString greetingMissingText()
{
    return QStringLiteral("Die Ansage konnte nicht geladen werden (die Datei der Ansage fehlt).");
}

QString transferNoOutcomeText()
{
    return QStringLiteral("Die FRITZ!Box hat auf das Vermitteln nicht geantwortet. Das Gespräch läuft bei dir weiter.");
}

QString forwardNumberMissingText()
{
    return QStringLiteral("Bitte die Nummer eingeben, an die weitergeleitet wird.");
}

// A blocked caller's call answered and ended at once: 0.3 s of silence, no recording.
AnnouncementPlan momentOfSilence()
{
    AnnouncementPlan plan;
    plan.samples.assign(2400, 0);
    plan.action = AnnouncementAction::hangUp;
    plan.maxRecordingSeconds = 30;
    plan.beep = false;
    plan.resumeAfter = false;
    return plan;
}

// What a planned announcement plays, loaded now; none when its greeting cannot be loaded.
std::optional<AnnouncementPlan> loaded(const PlannedAnnouncement& planned, PhoneStore* store)
{
    if (!planned.rule)
        return momentOfSilence();
    return store ? store->plan(*planned.rule) : std::nullopt;
}

std::optional<AnnouncementAction> announcementActionOf(QuickActionKind kind)
{
    switch (kind) {
    case QuickActionKind::record:
        return AnnouncementAction::record;
    case QuickActionKind::hangUp:
        return AnnouncementAction::hangUp;
    case QuickActionKind::ringThrough:
        return AnnouncementAction::ringThrough;
    case QuickActionKind::forward:
    case QuickActionKind::reject:
        return std::nullopt;
    }
    return std::nullopt;
}

// A caller who cannot reach the user cannot wait for him either: such a greeting records.
AnnouncementAction withoutRingThrough(AnnouncementAction action)
{
    return action == AnnouncementAction::ringThrough ? AnnouncementAction::record : action;
}

} // namespace

void PhoneController::carryOut(const IncomingCallPlan& plan, const QString& number)
{
    if (plan.blocked)
        editCall([](Call& c) { c.blocked = true; });
    for (const PlannedAnnouncement& planned : plan.announcements) {
        std::optional<AnnouncementPlan> announcement = loaded(planned, store_.data());
        if (!announcement)
            continue;
        editCall([&](Call& c) {
            c.activeAnnouncement = planned.action;
            c.announcementReason = planned.reason;
            c.announcementStatus = planned.status;
        });
        sip().answerWithAnnouncement(std::move(*announcement));
        // A blocked caller is sent away unseen.
        if (plan.blocked)
            return;
        presentIncoming([this, number, action = planned.action] {
            if (action == AnnouncementAction::ringThrough) {
                showMainWindow();
                audio_->startRinging();
            }
            if (notificationsEnabled_)
                env_.notifier->showIncoming(CallTexts::notifiedParty(current()), number, CallTexts::announcementAnswered(action));
        });
        return;
    }
    switch (plan.otherwise) {
    case IncomingCallPlan::Outcome::refuse:
    case IncomingCallPlan::Outcome::busy:
        reject();
        return;
    case IncomingCallPlan::Outcome::ring:
    case IncomingCallPlan::Outcome::knock:
        break;
    }
    // The computer rings.
    presentIncoming([this, number] {
        if (state() != PhoneCallState::ringing(number) || activeAnnouncement())
            return;
        showMainWindow();
        audio_->startRinging();
        if (notificationsEnabled_)
            env_.notifier->showIncoming(CallTexts::notifiedParty(current()), number, CallTexts::incomingCall());
    });
    if (plan.noAnswerSeconds)
        startNoAnswerTimer(number, *plan.noAnswerSeconds);
}

// A blocked caller during a call is turned away as the block list says (an announcement to
// him runs beside the call) without a knock, a notification or a place in the call window;
// his row is the blocked one at once, and the client's report of his end is no missed call.
void PhoneController::refuseBlockedWaiting(const IncomingCallPlan& plan, const QString& number)
{
    std::optional<AnnouncementPlan> announcement;
    for (const PlannedAnnouncement& planned : plan.announcements) {
        if ((announcement = loaded(planned, store_.data())))
            break;
    }
    refusedWaiting_ = number;
    addHistoryRow(number, CallDirection::missed, 0,
                  announcement ? QStringLiteral("Gesperrt – abgewiesen") : QStringLiteral("Gesperrt – am Computer nicht geklingelt"),
                  QString(), std::nullopt);
    sip().rejectWaiting(std::move(announcement));
}

void PhoneController::presentIncoming(std::function<void()> present)
{
    // The SIP client's events wait on the same queue in the order they came; a burst of
    // callers who hang up at once is worked through first, leaving only their rows and one
    // notice of the missed calls.
    after(Milliseconds(0), [this, call = incomingCalls_, present = std::move(present)] {
        if (call != incomingCalls_ || current().isIdle() || current().direction != CallDirection::incoming)
            return;
        call_->show();
        present();
    });
}

void PhoneController::startNoAnswerTimer(const QString& number, int seconds)
{
    cancel(noAnswerTimer_);
    noAnswerTimer_ = after(std::chrono::seconds(seconds), [this, number] {
        noAnswerTimer_.reset();
        PhoneStore* store = store_.data();
        if (state() != PhoneCallState::ringing(number) || activeAnnouncement() || !store)
            return;
        // The rule as it is now: the user may have changed it while the call rang.
        const AnnouncementRule rule = store->announcementSettings().noAnswer;
        std::optional<AnnouncementPlan> plan = store->plan(rule);
        if (!plan)
            return;
        audio_->stopRinging();
        plan->action = withoutRingThrough(rule.action);
        editCall([&](Call& c) {
            c.activeAnnouncement = plan->action;
            c.announcementStatus = CallTexts::announcementRunning();
        });
        sip().answerWithAnnouncement(std::move(*plan));
    });
}

void PhoneController::refreshBusyPlan()
{
    SIPClient& client = sip();
    const bool sipMode = mode_ == CallMode::sip;
    // A stored time below a second is what the next start reads as the default; the client
    // never gets a time that would turn a waiting caller away at once.
    const int waitingSeconds = callWaitingSeconds_ < 1 ? defaultCallWaitingSeconds : callWaitingSeconds_;
    client.setCallWaitingSeconds(sipMode && callWaitingEnabled_ ? std::optional<int>(waitingSeconds) : std::nullopt);
    client.setHDEnabled(sipMode && hdEnabled_);
    PhoneStore* store = store_.data();
    if (store && sipMode) {
        client.setBusyPlan(store->plan(store->announcementSettings().busy));
        client.setHoldMusic(store->holdMusicSamples());
    } else {
        client.setBusyPlan(std::nullopt);
        client.setHoldMusic(std::nullopt);
    }
}

void PhoneController::startWaitingTone()
{
    cancel(waitingToneTimer_);
    env_.knock->play(false, 1.0f);
    waitingToneTimer_ = repeating(knockPeriod, [this] { env_.knock->play(false, 1.0f); });
}

// ---- Quick actions.

QString PhoneController::runQuickAction(const QString& actionId)
{
    PhoneStore* store = store_.data();
    if (!store)
        return notReadyText();
    const QUuid wanted(actionId);
    for (const QuickActionSection& section : store->quickActions().sections) {
        for (const QuickAction& action : section.actions) {
            if (action.id == wanted)
                return runQuickAction(action).value_or(QString());
        }
    }
    return QString();
}

std::optional<QString> PhoneController::runQuickAction(const QuickAction& action)
{
    PhoneStore* store = store_.data();
    if (!store)
        return notReadyText();
    if (std::optional<QString> missing = action.missing(store->greetings()))
        return missing;
    const QString label = action.alias.trimmed();
    const QString target = QuickAction::cleanNumber(action.forwardNumber);
    // A number that cleaning empties would go nowhere; the call stays where it is.
    if (action.kind == QuickActionKind::forward && target.isEmpty())
        return forwardNumberMissingText();

    if (waitingCaller() && stateKind() == PhoneCallState::Kind::connected)
        return quickActionOnWaiting(action, label, target, *store);
    if (stateKind() == PhoneCallState::Kind::connected)
        return quickActionInCall(action, label, target, *store);
    if (stateKind() == PhoneCallState::Kind::ringing)
        return quickActionWhileRinging(action, label, target, *store);
    return std::nullopt;
}

std::optional<QString> PhoneController::quickActionWhileRinging(const QuickAction& action, const QString& label,
                                                                const QString& target, PhoneStore& store)
{
    if (activeAnnouncement())
        return std::nullopt;
    const auto note = [this](const QString& text) { editCall([&](Call& c) { c.quickActionNote = text; }); };
    switch (action.kind) {
    case QuickActionKind::reject:
        note(QStringLiteral("Abgelehnt (") + quoted(label) + QStringLiteral(")"));
        // reject() leaves the note to finishCall, which writes it into the row.
        reject();
        return std::nullopt;
    case QuickActionKind::forward:
        if (mode_ != CallMode::sip) {
            note(QStringLiteral("Abgelehnt (") + quoted(label) + QStringLiteral(", Weiterleiten nur über die FRITZ!Box)"));
            reject();
            return std::nullopt;
        }
        audio_->stopRinging();
        cancel(noAnswerTimer_);
        env_.notifier->removeIncoming();
        sip().forwardRinging(CallNumber::dialString(target).toStdString());
        note(QStringLiteral("Weitergeleitet an ") + target + QStringLiteral(" (") + quoted(label) + QStringLiteral(")"));
        finishCall(CallDirection::missed);
        return std::nullopt;
    case QuickActionKind::record:
    case QuickActionKind::hangUp:
    case QuickActionKind::ringThrough:
        break;
    }
    if (mode_ != CallMode::sip)
        return onlyRealCallsAnnouncementText();
    const AnnouncementAction announced = *announcementActionOf(action.kind);
    std::optional<AnnouncementPlan> plan = store.plan(AnnouncementRule{true, action.greetingID, announced});
    if (!plan)
        return greetingMissingText();
    cancel(noAnswerTimer_);
    editCall([&](Call& c) {
        c.activeAnnouncement = announced;
        c.announcementReason = QStringLiteral("Aktionstaste ") + quoted(label);
        c.announcementStatus = CallTexts::announcementRunning(label);
    });
    // A ring-through greeting keeps the computer ringing while the caller listens.
    if (announced != AnnouncementAction::ringThrough)
        audio_->stopRinging();
    env_.notifier->removeIncoming();
    sip().answerWithAnnouncement(std::move(*plan));
    return std::nullopt;
}

std::optional<QString> PhoneController::quickActionInCall(const QuickAction& action, const QString& label,
                                                          const QString& target, PhoneStore& store)
{
    if (activeAnnouncement() || transferring())
        return std::nullopt;
    const bool held = isHeld() || holdPending();
    switch (action.kind) {
    case QuickActionKind::reject:
        editCall([&](Call& c) { c.quickActionNote = QStringLiteral("Aufgelegt (") + quoted(label) + QStringLiteral(")"); });
        hangUp();
        return std::nullopt;
    case QuickActionKind::forward: {
        if (mode_ != CallMode::sip)
            return QStringLiteral("Vermitteln geht nur bei echten Anrufen über die FRITZ!Box.");
        if (held)
            return QStringLiteral("Bitte zuerst „Fortsetzen“, dann vermitteln.");
        editCall([&](Call& c) {
            c.transferring = true;
            c.announcementStatus = QStringLiteral("Wird an ") + target + QStringLiteral(" vermittelt …");
            c.quickActionNote = QStringLiteral("Vermittelt an ") + target + QStringLiteral(" (") + quoted(label) + QStringLiteral(")");
        });
        sip().transferCall(CallNumber::dialString(target).toStdString());
        watchTransfer();
        return std::nullopt;
    }
    case QuickActionKind::record:
    case QuickActionKind::hangUp:
    case QuickActionKind::ringThrough:
        break;
    }
    if (mode_ != CallMode::sip)
        return onlyRealCallsAnnouncementText();
    if (held)
        return QStringLiteral("Bitte zuerst „Fortsetzen“, dann die Ansage abspielen.");
    const AnnouncementAction announced = *announcementActionOf(action.kind);
    std::optional<AnnouncementPlan> plan = store.plan(AnnouncementRule{true, action.greetingID, announced});
    if (!plan)
        return greetingMissingText();
    // Only a ring-through greeting returns to the conversation.
    plan->resumeAfter = announced == AnnouncementAction::ringThrough;
    const QString prefix = QStringLiteral("Aktionstaste „") + label;
    QString note;
    switch (announced) {
    case AnnouncementAction::record:
        note = prefix + QStringLiteral("“ – Ansage, dann Anrufbeantworter");
        break;
    case AnnouncementAction::hangUp:
        note = prefix + QStringLiteral("“ – Ansage, dann aufgelegt");
        break;
    case AnnouncementAction::ringThrough:
        note = prefix + QStringLiteral("“ – Ansage im Gespräch");
        break;
    }
    editCall([&](Call& c) {
        c.activeAnnouncement = announced;
        c.announcementStatus = CallTexts::announcementRunning(label);
        c.quickActionNote = note;
    });
    sip().playAnnouncementInCall(std::move(*plan));
    return std::nullopt;
}

std::optional<QString> PhoneController::quickActionOnWaiting(const QuickAction& action, const QString& label,
                                                             const QString& target, PhoneStore& store)
{
    if (mode_ != CallMode::sip)
        return QStringLiteral("Nur bei echten Anrufen über die FRITZ!Box.");
    // The note goes with the waiting call into its own history row.
    const auto noteOnWaiting = [this](const QString& text) {
        Call waiting = *waitingCaller();
        waiting.quickActionNote = text;
        call_->applyWaiting(waiting);
    };
    switch (action.kind) {
    case QuickActionKind::reject:
        stopWaitingTone();
        env_.notifier->removeIncoming();
        noteOnWaiting(QStringLiteral("Angeklopft – abgelehnt (") + quoted(label) + QStringLiteral(")"));
        sip().rejectWaiting(std::nullopt);
        return std::nullopt;
    case QuickActionKind::forward:
        stopWaitingTone();
        env_.notifier->removeIncoming();
        noteOnWaiting(QStringLiteral("Angeklopft – weitergeleitet an ") + target + QStringLiteral(" (") + quoted(label)
                      + QStringLiteral(")"));
        sip().forwardWaiting(CallNumber::dialString(target).toStdString());
        return std::nullopt;
    case QuickActionKind::record:
    case QuickActionKind::hangUp:
    case QuickActionKind::ringThrough:
        break;
    }
    const AnnouncementAction announced = withoutRingThrough(*announcementActionOf(action.kind));
    std::optional<AnnouncementPlan> plan = store.plan(AnnouncementRule{true, action.greetingID, announced});
    if (!plan)
        return QStringLiteral("Die Ansage konnte nicht geladen werden.");
    stopWaitingTone();
    env_.notifier->removeIncoming();
    sip().rejectWaiting(std::move(*plan));
    return std::nullopt;
}

void PhoneController::watchTransfer()
{
    cancel(transferWatchTimer_);
    transferWatchTimer_ = after(transferWatch, [this] {
        transferWatchTimer_.reset();
        if (!transferring())
            return;
        editCall([](Call& c) {
            c.transferring = false;
            c.announcementStatus.reset();
            c.quickActionNote.reset();
        });
        if (!current().isIdle())
            setLastError(transferNoOutcomeText());
    });
}

} // namespace rz
