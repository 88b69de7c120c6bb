// What meets an incoming call and what the quick-action buttons do, in virtual time on a real
// store: the block list before the time rules, vacation and business hours, the immediate
// and the no-answer announcement, and the buttons beside a ringing, a running and a waiting
// call with their notes and refusals.

#include "ControllerFixture.h"

#include "media/sound/TelephoneAudio.h"


namespace rz {
namespace phone_controller_rules_test {

using namespace std::chrono_literals;
using test::ControllerFixture;
using Kind = FakeCallNotifier::Kind;
using Shown = FakeCallNotifier::Shown;

// The number ring() uses by default. It comes without a display name, so where no contact matches,
// the notification shows the number as the name as well.
const QString caller = QStringLiteral("0301112222");

// Runs every test on a started controller with a store attached. The set... helpers read the
// current settings from the store, change what the test needs and write them back, so rules set
// earlier in a test stay in force until they are replaced. ring() and end() then play the client's
// part by sending the events a real call would cause.
class ControllerRules : public ControllerFixture {
protected:
    void SetUp() override
    {
        start();
        attachStore();
    }

    // A greeting of a short tone in the store.
    Greeting greeting(const QString& name = QStringLiteral("Ansage"))
    {
        // The greeting's name is also the file name, so two greetings in one test need different
        // names or the second overwrites the first one's audio.
        const auto file = temporary.path() / (name.toStdString() + ".wav");
        TelephoneAudio::writeWAV(TelephoneAudio::tone(500, 0.4, 0.3), file);
        return store->addGreeting(QString::fromStdString(file.string()), name, Greeting::Source::imported, std::nullopt, false);
    }
    // A greeting in the list whose audio file is gone.
    Greeting missingGreeting()
    {
        // Put straight into the list instead of going through addGreeting(), so no audio is
        // written for it. A rule can refer to its id and find the entry, and the failure comes
        // only when the file is to be loaded.
        Greeting lost;
        lost.name = QStringLiteral("Verloren");
        lost.fileName = QStringLiteral("verloren.caf");
        QList<Greeting> greetings = store->greetings();
        greetings.append(lost);
        store->setGreetings(greetings);
        return lost;
    }

    void ring(const QString& number = caller) { send(SIPEvent::incomingCall(number.toStdString(), std::nullopt)); }
    // The call ends from the client's side. Tests use phone().hangUp() where the user ends it,
    // because the two take different ways into the controller.
    void end() { send(SIPEvent::callEnded(std::nullopt)); }

    // Closes every day rather than one, so the outcome does not depend on the weekday or hour the
    // virtual clock happens to show.
    void setClosedAllWeek(AnnouncementRule closedRule)
    {
        BusinessHours hours = store->businessHours();
        hours.enabled = true;
        for (DaySchedule& day : hours.days)
            day.open = false;
        hours.closedRule = closedRule;
        store->setBusinessHours(hours);
    }
    // Without dates the vacation holds from the moment it is enabled, whatever day the virtual
    // calendar shows. The rule is stored as given, even when its own switch is off.
    void setVacation(AnnouncementRule rule)
    {
        VacationSettings vacation = store->vacation();
        vacation.enabled = true;
        vacation.useDates = false;
        vacation.rule = rule;
        store->setVacation(vacation);
    }
    // The seconds are stored unchanged, even below the minimum the controller waits. A test can
    // therefore store 3 and expect the announcement at 5.
    void setNoAnswer(const Greeting& g, int seconds, AnnouncementAction action = AnnouncementAction::record)
    {
        AnnouncementSettings settings = store->announcementSettings();
        settings.noAnswer = AnnouncementRule{true, g.id, action};
        settings.noAnswerSeconds = seconds;
        store->setAnnouncementSettings(settings);
    }
    // Replaces the whole contact list, so the VIP is the only contact afterwards.
    void makeVIP(const QString& number)
    {
        Contact contact;
        contact.firstName = QStringLiteral("Vera");
        contact.phone = number;
        contact.vip = true;
        store->setContacts({contact});
    }
    // The newest call is at the front of the list. The placeholder text keeps "no row was written"
    // apart from "the row has no note", which is nullopt; otherwise a lost row could pass for an
    // empty note.
    std::optional<QString> lastNote() const
    {
        return store->calls().isEmpty() ? std::optional<QString>(QStringLiteral("(keine Zeile)")) : store->calls().front().note;
    }
};

TEST_F(ControllerRules, ABlockedCallerIsHandledOnlyAsBlocked)
{
    // The closed hours get a playable greeting on purpose: they would answer this call if the
    // block list were not asked first.
    const Greeting closed = greeting(QStringLiteral("Geschlossen"));
    setClosedAllWeek(AnnouncementRule{true, closed.id, AnnouncementAction::record});
    store->addBlocked(caller, QStringLiteral("Werbung"));

    // Turned away without a sound: no ringing, no notification, the blocked note.
    ring();
    // The filter still has its default action here, which refuses the call at once. The row is
    // therefore already written without any end event from the client.
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_FALSE(ringing());
    EXPECT_TRUE(notifier->shown().isEmpty());
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Gesperrt – am Computer nicht geklingelt")));
    // A blocked call must not turn up as one the user should call back.
    EXPECT_EQ(store->calls().front().callbackNeeded, std::nullopt);

    // Answered by silence and ended: the call stays with the client until it ends.
    CallFilterSettings filter = store->callFilter();
    // This local copy is changed and stored again for each round below, so settings from an
    // earlier round carry over unless they are overwritten.
    filter.action = BlockAction::hangUp;
    store->setCallFilter(filter);
    ring();
    EXPECT_EQ(phone().activeAnnouncement(), std::optional(AnnouncementAction::hangUp));
    EXPECT_EQ(phone().announcementStatus(), std::optional(QStringLiteral("Gesperrte Nummer – wird beendet")));
    // A reason is set by the time rules only. Its absence shows that the closed hours did not take
    // part although they apply at this moment.
    EXPECT_EQ(phone().announcementReason(), std::nullopt) << "the closed hours spoke";
    EXPECT_FALSE(ringing());
    end();
    // Written when the call ends, unlike the silent refusal above, whose row exists as soon as the
    // call came in.
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Gesperrt – abgewiesen")));

    // An announcement whose greeting cannot be played turns the caller away instead.
    filter.action = BlockAction::announcement;
    filter.greetingID = closed.id;
    store->setCallFilter(filter);
    ring();
    EXPECT_EQ(phone().announcementStatus(), std::optional(QStringLiteral("Gesperrte Nummer – Ansage läuft")));
    end();
    // The entry exists but its audio does not, so the controller falls back to the silent refusal.
    // The call is gone at once and carries the same note as in the first round.
    filter.greetingID = missingGreeting().id;
    store->setCallFilter(filter);
    ring();
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Gesperrt – am Computer nicht geklingelt")));

    // Anonymous callers count as blocked while the filter says so; outside SIP mode every
    // blocked caller is simply refused.
    filter.blockAnonymous = true;
    // Set back to hanging up, because the filter still holds the unplayable greeting and would
    // otherwise only repeat the round before.
    filter.action = BlockAction::hangUp;
    store->setCallFilter(filter);
    ring(QStringLiteral("Anonymous"));
    EXPECT_EQ(phone().activeAnnouncement(), std::optional(AnnouncementAction::hangUp));
    end();
    // The filter still says to answer and hang up, but without a SIP client nothing can answer, so
    // the call is over immediately.
    phone().setMode(CallMode::demo);
    ring();
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
}

// The client takes every second caller during a call as waiting; a blocked one must not knock
// there either: no knocking tone, no notification, no place in the call window, his row the
// blocked one, and the client's later report of his end is no missed call.
TEST_F(ControllerRules, ABlockedCallerDoesNotKnockDuringACall)
{
    const QString blocked = QStringLiteral("0307772");
    const QString other = QStringLiteral("0401234567");
    store->addBlocked(blocked, QStringLiteral("Werbung"));
    ring();
    phone().answer();
    // Taken after the first call has rung and been answered. Its own notification is included, and
    // the comparisons below see only what a second caller adds.
    const qsizetype shownBefore = notifier->shown().size();
    // Sends one knock and checks that the user notices nothing while the list gets its row. The
    // label tells the rounds apart in a failure, since they all report the same lines.
    const auto turnedAway = [&](const QString& number, const char* what) {
        send(SIPEvent::callWaiting(number.toStdString(), std::nullopt));
        EXPECT_FALSE(phone().waitingCaller()) << what;
        EXPECT_FALSE(PhoneControllerTestPeer(phone()).waitingToneRuns()) << what;
        EXPECT_FALSE(notifier->incoming()) << what;
        EXPECT_EQ(notifier->shown().size(), shownBefore) << what;
        EXPECT_EQ(store->calls().front().number, number) << what;
        EXPECT_EQ(store->calls().front().callbackNeeded, std::nullopt) << what;
    };

    turnedAway(blocked, "refused silently");
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Gesperrt – am Computer nicht geklingelt")));
    send(SIPEvent::waitingEnded(blocked.toStdString(), std::nullopt, false));
    // One row, the blocked caller's: the running call gets its row only when it ends, and the late
    // report must not add a second row for a caller already listed.
    EXPECT_EQ(store->calls().size(), 1);

    // Answered by the block list's silence beside the call: its end is no busy call either.
    CallFilterSettings filter = store->callFilter();
    filter.action = BlockAction::hangUp;
    store->setCallFilter(filter);
    turnedAway(blocked, "answered and ended");
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Gesperrt – abgewiesen")));
    // An answered caller is reported twice, as a knock that ended and as a busy call. Neither may
    // add a row, so the count is 2, one for each blocked knock so far.
    send(SIPEvent::waitingEnded(blocked.toStdString(), std::nullopt, true));
    send(SIPEvent::busyCallHandled(blocked.toStdString(), std::nullopt));
    EXPECT_EQ(store->calls().size(), 2);

    // Anonymous callers while they are blocked, with call waiting off as well.
    filter.blockAnonymous = true;
    filter.action = BlockAction::silentReject;
    store->setCallFilter(filter);
    // The switch must not bypass the block list: a knock that still arrives while call waiting is
    // off is treated like the ones before.
    phone().setCallWaitingEnabled(false);
    turnedAway(QStringLiteral("anonymous"), "anonymous");
    send(SIPEvent::waitingEnded("anonymous", std::nullopt, false));
    EXPECT_EQ(store->calls().size(), 3);
    EXPECT_EQ(notifier->shown().size(), shownBefore);

    // Anyone else still knocks, and the call goes on.
    phone().setCallWaitingEnabled(true);
    // The counterpart that gives the checks above their meaning: the same event from an unlisted
    // number does start the tone and fill the waiting place.
    send(SIPEvent::callWaiting(other.toStdString(), std::nullopt));
    ASSERT_TRUE(phone().waitingCaller());
    EXPECT_EQ(phone().waitingCaller()->number, other);
    EXPECT_TRUE(PhoneControllerTestPeer(phone()).waitingToneRuns());
    EXPECT_EQ(phone().state(), PhoneCallState::connected(caller));
}

// With call waiting off the client answers a second caller with the busy announcement without
// asking; when that caller is blocked, what he left there is dropped and nobody is told.
TEST_F(ControllerRules, ABlockedCallerWhoReachedTheBusyAnnouncementIsNoMissedCallAndLeavesNoMessage)
{
    const QString blocked = QStringLiteral("0307772");
    const QString other = QStringLiteral("0401234567");
    store->addBlocked(blocked, QStringLiteral("Werbung"));
    phone().setCallWaitingEnabled(false);
    ring();
    phone().answer();
    const qsizetype shownBefore = notifier->shown().size();
    // The recording is reported before the handled call, so the controller must recognise the
    // blocked caller at the first event, when no row exists yet. Moving the clock by the quiet
    // time lets a delayed notice appear before the notifications are counted.
    const auto reachBusyAnnouncement = [&](const QString& number) {
        send(SIPEvent::voicemailRecorded(number.toStdString(), std::nullopt, TelephoneAudio::tone(440, 1, 0.3), true));
        send(SIPEvent::busyCallHandled(number.toStdString(), std::nullopt));
        advance(MissedCallNotices::quiet);
    };

    reachBusyAnnouncement(blocked);
    EXPECT_TRUE(store->voiceMessages().isEmpty());
    ASSERT_EQ(store->calls().size(), 1);
    EXPECT_EQ(store->calls().front().number, blocked);
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Gesperrt – abgewiesen")));
    EXPECT_EQ(store->calls().front().callbackNeeded, std::nullopt);
    EXPECT_EQ(notifier->shown().size(), shownBefore);

    // Anyone else keeps his message, his missed row and the notices.
    reachBusyAnnouncement(other);
    // Exactly one message and it is the other caller's, which also shows that the blocked caller's
    // recording did not surface later.
    ASSERT_EQ(store->voiceMessages().size(), 1);
    EXPECT_EQ(store->voiceMessages().front().number, other);
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Während eines Gesprächs – Ansage abgespielt")));
    EXPECT_GT(notifier->shown().size(), shownBefore);
    EXPECT_EQ(phone().state(), PhoneCallState::connected(caller)) << "the current call went on";
}

TEST_F(ControllerRules, VacationAndClosedHoursAnswerWithTheirReasonsAndAVIPRingsThrough)
{
    const Greeting away = greeting(QStringLiteral("Urlaub"));
    // The rule's own switch is off while the vacation is on. The vacation alone decides, so the
    // greeting must play all the same.
    setVacation(AnnouncementRule{false, away.id, AnnouncementAction::hangUp});
    ring();
    EXPECT_EQ(phone().activeAnnouncement(), std::optional(AnnouncementAction::hangUp)) << "the rule is forced on";
    EXPECT_EQ(phone().announcementReason(), std::optional(QStringLiteral("Urlaub")));
    EXPECT_EQ(phone().announcementStatus(), std::optional(QStringLiteral("Urlaub – Ansage läuft …")));
    EXPECT_FALSE(ringing());
    // Name and number are equal because neither the event nor a contact supplies a name. The
    // notification still comes, since the user may take the call over during the announcement.
    EXPECT_EQ(notifier->incoming(), (Shown{Kind::incoming, caller, caller,
                                           QStringLiteral("Ansage läuft (Nur Ansage) – „Annehmen“ übernimmt das Gespräch")}));
    end();
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Urlaub – Ansage abgespielt")));

    // A VIP rings normally, and the no-answer rule still applies to the call.
    const Greeting machine = greeting(QStringLiteral("AB"));
    // Three seconds are raised to the minimum of five, which is why the clock moves by 5 s below.
    setNoAnswer(machine, 3);
    makeVIP(caller);
    ring();
    EXPECT_TRUE(ringing());
    // The vacation is still switched on at this point; only the contact's VIP mark keeps it from
    // answering.
    EXPECT_EQ(phone().activeAnnouncement(), std::nullopt);
    advance(5s);
    EXPECT_EQ(phone().activeAnnouncement(), std::optional(AnnouncementAction::record));
    EXPECT_FALSE(ringing());
    end();

    // Closed hours speak when the vacation has nothing to play.
    store->setContacts({});
    setVacation(AnnouncementRule{true, missingGreeting().id, AnnouncementAction::hangUp});
    const Greeting closed = greeting(QStringLiteral("Geschlossen"));
    // The vacation stays on with its unplayable greeting, so this call passes from the first rule
    // to the next instead of ringing. The VIP entry had to go first, or the caller would ring
    // through both.
    setClosedAllWeek(AnnouncementRule{true, closed.id, AnnouncementAction::hangUp});
    ring();
    EXPECT_EQ(phone().announcementReason(), std::optional(QStringLiteral("Außerhalb der Geschäftszeiten")));
    end();
}

TEST_F(ControllerRules, RingingThroughBecomesRecordingWhereTheCallerCannotReachTheUser)
{
    const Greeting g = greeting();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        AnnouncementAction expected;
        bool rings;
    };
    // The same action is stored in each case and only the rule that carries it differs. Vacation
    // and the immediate rule keep the computer ringing, while closed hours turn the action into a
    // recording.
    const Case cases[] = {
        {"vacation keeps ringing through", [&] { setVacation({true, g.id, AnnouncementAction::ringThrough}); },
         AnnouncementAction::ringThrough, true},
        {"closed hours record", [&] { setClosedAllWeek({true, g.id, AnnouncementAction::ringThrough}); }, AnnouncementAction::record,
         false},
        {"the immediate rule rings through",
         [&] {
             AnnouncementSettings settings = store->announcementSettings();
             settings.immediate = {true, g.id, AnnouncementAction::ringThrough};
             store->setAnnouncementSettings(settings);
         },
         AnnouncementAction::ringThrough, true},
    };
    // All three sources of rules are reset before each case. Otherwise the vacation of the first
    // case would still answer in the second, and the closed hours would never be asked.
    for (const Case& c : cases) {
        store->setVacation(VacationSettings::makeDefault(calendarNow()));
        store->setBusinessHours(BusinessHours());
        store->setAnnouncementSettings(AnnouncementSettings());
        c.arrange();
        ring();
        EXPECT_EQ(phone().activeAnnouncement(), std::optional(c.expected)) << c.name;
        EXPECT_EQ(ringing(), c.rings) << c.name;
        if (c.rings) {
            ASSERT_TRUE(notifier->incoming()) << c.name;
            // The text in brackets names the action actually in force, so it would differ if the
            // action had been turned into a recording.
            EXPECT_EQ(notifier->incoming()->body, QStringLiteral("Ansage läuft (Durchstellen) – „Annehmen“ übernimmt das Gespräch"))
                << c.name;
        }
        end();
    }

    // The no-answer rule records too.
    store->setAnnouncementSettings(AnnouncementSettings());
    // The last case left the immediate rule on, which would answer at once and keep the no-answer
    // timer from mattering.
    store->setVacation(VacationSettings::makeDefault(calendarNow()));
    store->setBusinessHours(BusinessHours());
    setNoAnswer(g, 20, AnnouncementAction::ringThrough);
    ring();
    // Twenty seconds is above the minimum, so the stored value counts as it is. By then the
    // computer has already rung for the whole time, and ringing through becomes a recording.
    advance(20s);
    EXPECT_EQ(phone().activeAnnouncement(), std::optional(AnnouncementAction::record));
    EXPECT_EQ(phone().announcementStatus(), std::optional(QStringLiteral("Ansage läuft …")));
}

TEST_F(ControllerRules, TheNoAnswerRuleWaitsAtLeastFiveSecondsAndOnlyForTheSameRingingCall)
{
    const Greeting g = greeting();
    // Stored as 3 s but raised to 5 s: 4900 ms still ring, and the next 100 ms complete the 5000
    // ms.
    setNoAnswer(g, 3);
    ring();
    advance(4900ms);
    EXPECT_EQ(phone().activeAnnouncement(), std::nullopt);
    EXPECT_TRUE(ringing());
    advance(100ms);
    EXPECT_EQ(phone().activeAnnouncement(), std::optional(AnnouncementAction::record));
    end();

    // Answering at second 4 of 5 cancels it.
    ring();
    advance(4s);
    phone().answer();
    // Passes the 5 s mark by far, so a timer that survived the answer would have fired into the
    // running call.
    advance(10s);
    EXPECT_EQ(phone().activeAnnouncement(), std::nullopt);
    EXPECT_EQ(phone().state(), PhoneCallState::connected(caller));
    phone().hangUp();

    // A rule switched off while the call rang does nothing; outside SIP mode none is armed.
    ring();
    // The call is already ringing under the old rule. The controller has to look at the settings
    // again when the time is up, not act on what it saw when the call came in.
    store->setAnnouncementSettings(AnnouncementSettings());
    advance(6s);
    EXPECT_EQ(phone().activeAnnouncement(), std::nullopt);
    EXPECT_TRUE(ringing());
    end();
    setNoAnswer(g, 5);
    phone().setMode(CallMode::demo);
    ring();
    advance(10s);
    EXPECT_EQ(phone().activeAnnouncement(), std::nullopt);
}

TEST_F(ControllerRules, WithoutAStoreTheComputerOnlyRingsAndButtonsAreRefused)
{
    // SetUp() has already attached a store, so it is dropped and the controller started anew
    // without one.
    store.reset();
    start();
    ring();
    EXPECT_TRUE(ringing());
    QuickAction action;
    // The button gets a name so that the refusal is about the store and not about an incomplete
    // button.
    action.alias = QStringLiteral("AB");
    EXPECT_EQ(phone().runQuickAction(action), std::optional(QStringLiteral("ReziziRiza ist noch nicht bereit.")));
}

// Buttons are built here and handed straight to runQuickAction(), without being stored. A returned
// text is the refusal shown to the user, while nullopt means there was no complaint. Since nullopt
// also comes back when the button did nothing, the tests check the state or the call's note as
// well.
class ControllerQuickActions : public ControllerRules {
protected:
    // The greeting matters to the actions that play one (record, ringThrough and hangUp), the
    // number only to forward. What is left out stays empty, which suits reject.
    QuickAction button(QuickActionKind kind, const QString& alias, std::optional<QUuid> greetingID = std::nullopt,
                       const QString& forward = QString())
    {
        QuickAction action;
        action.alias = alias;
        action.kind = kind;
        action.greetingID = greetingID;
        action.forwardNumber = forward;
        return action;
    }
    void connect() // an answered incoming call
    {
        ring();
        phone().answer();
    }
};

TEST_F(ControllerQuickActions, OnARingingCall)
{
    const Greeting g = greeting();
    // Nothing applies while idle; what a button lacks is said first.
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::reject, QStringLiteral("Nein"))), std::nullopt);
    ring();
    // A name of blanks counts as no name. The call is ringing here, so the refusal is not just the
    // idle case again.
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::reject, QStringLiteral("  "))),
              std::optional(QStringLiteral("Bitte einen Namen für den Knopf eingeben.")));
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::forward, QStringLiteral("Weiter"), std::nullopt, QStringLiteral("abc"))),
              std::optional(QStringLiteral("Die Nummer darf nur Ziffern, Leerzeichen und + * # - / ( ) . enthalten.")));
    // Letters are never dropped silently: a number that would dial only some of what was typed.
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::forward, QStringLiteral("Weiter"), std::nullopt, QStringLiteral("0800 FLOWERS"))),
              std::optional(QStringLiteral("Die Nummer darf nur Ziffern, Leerzeichen und + * # - / ( ) . enthalten.")));
    EXPECT_TRUE(ringing()) << "a refused forward ended the call";

    // The surrounding blanks are trimmed before the name goes into the note, so " Chef " appears
    // as "Chef".
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::reject, QStringLiteral(" Chef "))), std::nullopt);
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Abgelehnt („Chef“)")));
    // A call the user refuses by button is still listed as missed, because it was never answered.
    EXPECT_EQ(store->calls().front().direction, CallDirection::missed);

    ring();
    // Separators are dropped and dialling signs kept: "030 12#34" is forwarded to 03012#34.
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::forward, QStringLiteral("Weiter"), std::nullopt, QStringLiteral("030 12#34"))),
              std::nullopt);
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_FALSE(ringing());
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Weitergeleitet an 03012#34 („Weiter“)")));
    // The last notification is still the one from the ringing, so ending the call by forwarding
    // added none after it.
    EXPECT_EQ(notifier->shown().back().kind, Kind::incoming) << "a forwarded call was notified as missed";

    // A greeting answers; ring-through keeps the computer ringing.
    ring();
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::ringThrough, QStringLiteral("Moment"), g.id)), std::nullopt);
    EXPECT_EQ(phone().activeAnnouncement(), std::optional(AnnouncementAction::ringThrough));
    EXPECT_EQ(phone().announcementReason(), std::optional(QStringLiteral("Aktionstaste „Moment“")));
    EXPECT_EQ(phone().announcementStatus(), std::optional(QStringLiteral("Moment – Ansage läuft …")));
    EXPECT_TRUE(ringing());
    // A second press during the announcement does nothing.
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::reject, QStringLiteral("Nein"))), std::nullopt);
    EXPECT_EQ(phone().state().kind(), PhoneCallState::Kind::ringing);
    end();

    ring();
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::record, QStringLiteral("AB"), g.id)), std::nullopt);
    EXPECT_FALSE(ringing());
    end();
    // The call ended without a recording being reported, so the note says that the caller heard
    // the greeting but left nothing.
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Aktionstaste „AB“ – Ansage gehört, keine Nachricht")));

    ring();
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::hangUp, QStringLiteral("Tschüss"), missingGreeting().id)),
              std::optional(QStringLiteral("Die Ansage konnte nicht geladen werden (die Datei der Ansage fehlt).")));
    // The greeting is loaded before the call is touched. When that fails, the call keeps ringing
    // and the user can still answer or press another button.
    EXPECT_TRUE(ringing());
    end();

    phone().setMode(CallMode::demo);
    phone().simulateIncomingCall();
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::hangUp, QStringLiteral("Tschüss"), g.id)),
              std::optional(QStringLiteral("Ansagen gehen nur bei echten Anrufen über die FRITZ!Box.")));
    // The refused announcement left the simulated call ringing, so this button still finds it.
    // Forwarding is not possible here, so the call is declined and the note says why.
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::forward, QStringLiteral("Weiter"), std::nullopt, QStringLiteral("0301"))),
              std::nullopt);
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Abgelehnt („Weiter“, Weiterleiten nur über die FRITZ!Box)")));
}

TEST_F(ControllerQuickActions, OnARunningCall)
{
    const Greeting g = greeting();
    connect();
    // On hold both a transfer and an announcement are refused with their own text, and the call
    // stays as it is until the hold is lifted.
    send(SIPEvent::holdChanged(true, false));
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::forward, QStringLiteral("Weiter"), std::nullopt, QStringLiteral("0301"))),
              std::optional(QStringLiteral("Bitte zuerst „Fortsetzen“, dann vermitteln.")));
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::record, QStringLiteral("AB"), g.id)),
              std::optional(QStringLiteral("Bitte zuerst „Fortsetzen“, dann die Ansage abspielen.")));
    send(SIPEvent::holdChanged(false, false));

    // A transfer the client refuses, and one that never hears its outcome, both end.
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::forward, QStringLiteral("Weiter"), std::nullopt, QStringLiteral("0301"))),
              std::nullopt);
    EXPECT_TRUE(phone().transferring());
    EXPECT_EQ(phone().announcementStatus(), std::optional(QStringLiteral("Wird an 0301 vermittelt …")));
    // Returns no complaint although nothing happens. Only the state shows that the button was
    // ignored and did not hang up in the middle of the transfer.
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::reject, QStringLiteral("Nein"))), std::nullopt);
    EXPECT_EQ(phone().state().kind(), PhoneCallState::Kind::connected) << "a button acted during the transfer";
    // The failure ends the transfer, not the call, so the status line must clear and the buttons
    // must work again.
    send(SIPEvent::transferFailed("Die FRITZ!Box hat das Vermitteln abgelehnt (403). Das Gespräch läuft bei dir weiter."));
    EXPECT_FALSE(phone().transferring());
    EXPECT_EQ(phone().announcementStatus(), std::nullopt);
    phone().runQuickAction(button(QuickActionKind::forward, QStringLiteral("Weiter"), std::nullopt, QStringLiteral("0301")));
    // No outcome is ever sent for this second transfer. The controller gives up after 30 s: at 29
    // s it still waits, and one second later it reports the error and keeps the call.
    advance(29s);
    EXPECT_TRUE(phone().transferring());
    advance(1s);
    EXPECT_FALSE(phone().transferring());
    EXPECT_EQ(phone().lastError(),
              std::optional(QStringLiteral("Die FRITZ!Box hat auf das Vermitteln nicht geantwortet. Das Gespräch läuft bei dir weiter.")));

    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::record, QStringLiteral("AB"), g.id)), std::nullopt);
    EXPECT_EQ(phone().activeAnnouncement(), std::optional(AnnouncementAction::record));
    EXPECT_EQ(phone().announcementStatus(), std::optional(QStringLiteral("AB – Ansage läuft …")));
    end();
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Aktionstaste „AB“ – Ansage, dann Anrufbeantworter")));
    // The announcement took over an answered call, so the row stays incoming and does not turn
    // into a missed one.
    EXPECT_EQ(store->calls().front().direction, CallDirection::incoming);

    connect();
    phone().runQuickAction(button(QuickActionKind::ringThrough, QStringLiteral("Info"), g.id));
    // With ringThrough the greeting is only played into the conversation. After its end the user
    // talks on, and the note waits for the row written at hang-up.
    send(SIPEvent::inCallAnnouncementEnded());
    EXPECT_EQ(phone().state().kind(), PhoneCallState::Kind::connected);
    phone().hangUp();
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Aktionstaste „Info“ – Ansage im Gespräch")));

    connect();
    // On a connected call the reject button hangs up, and the note says so instead of calling it
    // declined.
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::reject, QStringLiteral("Chef"))), std::nullopt);
    EXPECT_EQ(phone().state(), PhoneCallState::idle());
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Aufgelegt („Chef“)")));

    phone().setMode(CallMode::demo);
    phone().dial(QStringLiteral("0301"));
    // Gives the simulated call time to be answered, so that the buttons meet a running call and
    // not one still being dialled.
    advance(2s);
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::forward, QStringLiteral("Weiter"), std::nullopt, QStringLiteral("0301"))),
              std::optional(QStringLiteral("Vermitteln geht nur bei echten Anrufen über die FRITZ!Box.")));
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::hangUp, QStringLiteral("AB"), g.id)),
              std::optional(QStringLiteral("Ansagen gehen nur bei echten Anrufen über die FRITZ!Box.")));
}

TEST_F(ControllerQuickActions, OnAWaitingCallerTheCurrentCallIsLeftAlone)
{
    const Greeting g = greeting();
    const QString second = QStringLiteral("0402223333");
    connect();
    send(SIPEvent::callWaiting(second.toStdString(), std::nullopt));
    ASSERT_TRUE(PhoneControllerTestPeer(phone()).waitingToneRuns());

    // A greeting that cannot be loaded leaves the knocking as it was: the tone goes on and the
    // user can still choose something else.
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::record, QStringLiteral("AB"), missingGreeting().id)),
              std::optional(QStringLiteral("Die Ansage konnte nicht geladen werden.")));
    EXPECT_TRUE(PhoneControllerTestPeer(phone()).waitingToneRuns());

    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::reject, QStringLiteral("Später"))), std::nullopt);
    // The tone stops with the press, before the client has confirmed anything. The row with its
    // note follows when the client reports the end of the knock.
    EXPECT_FALSE(PhoneControllerTestPeer(phone()).waitingToneRuns());
    EXPECT_EQ(phone().state(), PhoneCallState::connected(caller));
    // Counted after the press, so the comparison covers only what the report of the end brings.
    const int shownBefore = int(notifier->shown().size());
    send(SIPEvent::waitingEnded(second.toStdString(), std::nullopt, false));
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Angeklopft – abgelehnt („Später“)")));
    EXPECT_EQ(int(notifier->shown().size()), shownBefore) << "a refused knock was notified as missed";

    // The same number knocks again, so the outcome remembered for the refused knock must not leak
    // into this one: the note has to name the forwarding.
    send(SIPEvent::callWaiting(second.toStdString(), std::nullopt));
    phone().runQuickAction(button(QuickActionKind::forward, QStringLiteral("Zentrale"), std::nullopt, QStringLiteral("0300")));
    send(SIPEvent::waitingEnded(second.toStdString(), std::nullopt, false));
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Angeklopft – weitergeleitet an 0300 („Zentrale“)")));
    EXPECT_EQ(phone().state(), PhoneCallState::connected(caller));

    phone().setMode(CallMode::demo);
    phone().dial(QStringLiteral("0301"));
    advance(2s);
    Call knocking;
    knocking.number = second;
    // Placed on the call directly, because no client delivers a waiting caller in demo mode. The
    // button then finds someone waiting and has to refuse for want of a real call.
    phone().call()->applyWaiting(knocking);
    EXPECT_EQ(phone().runQuickAction(button(QuickActionKind::reject, QStringLiteral("Später"))),
              std::optional(QStringLiteral("Nur bei echten Anrufen über die FRITZ!Box.")));
}

TEST_F(ControllerQuickActions, QMLRunsAButtonByItsId)
{
    QuickActionSettings settings = store->quickActions();
    const QuickAction chef = button(QuickActionKind::reject, QStringLiteral("Chef"));
    // The button must be in the stored settings here, since only its id is passed and the
    // controller looks the action up itself.
    settings.sections.front().actions.append(chef);
    store->setQuickActions(settings);
    ring();
    // An unknown id gives the same result as a button that worked. That the call still rings is
    // what shows nothing was run.
    EXPECT_EQ(phone().runQuickAction(QStringLiteral("{00000000-0000-0000-0000-000000000001}")), QString());
    EXPECT_EQ(phone().state().kind(), PhoneCallState::Kind::ringing);
    EXPECT_EQ(phone().runQuickAction(chef.id.toString()), QString());
    EXPECT_EQ(lastNote(), std::optional(QStringLiteral("Abgelehnt („Chef“)")));
}

} // namespace phone_controller_rules_test
} // namespace rz
