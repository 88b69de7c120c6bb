// The SIP client's events as sequences, on a real store in a temporary folder with the
// recording notifier: the history row each call leaves (its note, duration, callback flag
// and name), the notifications, the waiting and held parties, and the state a call leaves
// behind.

#include "ControllerFixture.h"

#include "media/sound/TelephoneAudio.h"

namespace rz {
namespace phone_controller_events_test {

using namespace std::chrono_literals;
using test::ControllerFixture;
using Kind = FakeCallNotifier::Kind;
using Shown = FakeCallNotifier::Shown;

// Anna is the one contact SetUp() stores, so her calls show the contact's name. Bernd is in no
// contact list unless a test adds him, which makes his calls show the signalled name or the bare
// number.
const QString anna = QStringLiteral("0301112222");
const QString bernd = QStringLiteral("0401234567");

// A test sends events through ring() and send(), reads the outcome from the controller, the store
// and the notifier, and changes fields that no event sets with editCall(). Virtual time moves in
// advance() alone as far as the tests are concerned, so durations can be compared to the second.
class ControllerEvents : public ControllerFixture {
public:
    void SetUp() override
    {
        start();
        attachStore();
        Contact contact;
        contact.firstName = QStringLiteral("Anna");
        contact.lastName = QStringLiteral("Berg");
        contact.phone = anna;
        store->setContacts({contact});
    }

    // Made anew for each use, so it belongs to the controller phone() returns at that moment.
    PhoneControllerTestPeer peer() { return PhoneControllerTestPeer(phone()); }

    // The notifications other than the incoming-call one.
    QList<Shown> posted() const
    {
        // Each ring shows an incoming-call notification. Leaving those out lets a test compare the
        // whole list with what the end of a call or a message has added.
        QList<Shown> result;
        for (const Shown& shown : notifier->shown()) {
            if (shown.kind != Kind::incoming)
                result.append(shown);
        }
        return result;
    }

    // Everything of the current call is back to the start.
    void expectClean()
    {
        const PhoneController& c = phone();
        EXPECT_EQ(c.state(), PhoneCallState::idle());
        EXPECT_EQ(c.currentNumber(), QString());
        EXPECT_EQ(c.currentName(), std::nullopt);
        EXPECT_EQ(c.startedAt(), std::nullopt);
        EXPECT_EQ(c.currentMemo(), QString());
        EXPECT_EQ(c.dtmfTyped(), QString());
        // One condition for all the flags: a failure says that one of them stayed set, not which.
        EXPECT_FALSE(c.currentCallbackNeeded() || c.currentIsVIP() || c.isHDCall() || c.remoteRinging() || c.isMuted()
                     || c.isHeld() || c.holdPending() || c.remoteHeld() || c.transferring());
        EXPECT_EQ(c.activeAnnouncement(), std::nullopt);
        EXPECT_EQ(c.announcementStatus(), std::nullopt);
        EXPECT_EQ(c.announcementReason(), std::nullopt);
        EXPECT_FALSE(phone().current().voicemailRecorded);
        EXPECT_FALSE(ringing());
        EXPECT_FALSE(notifier->incoming()) << "the incoming-call notification stayed";
    }

    // Takes the way a real call takes, through the client's event, so the look-up of the contact
    // and the ringing are part of it.
    void ring(const QString& number, std::optional<std::string> name = std::nullopt)
    {
        send(SIPEvent::incomingCall(number.toStdString(), name));
    }
};

// The cases share one controller and one store. Each runs a call to its end, and the loop then
// compares the single row it left and the missed-call notification, if there should be one.
TEST_F(ControllerEvents, EachEndOfACallLeavesItsNoteCallbackFlagAndNotification)
{
    struct Case {
        const char* name;
        std::function<void(ControllerEvents&)> run;
        CallDirection direction;
        std::optional<QString> note;
        // Three values, of which the cases use two: true asks for a callback, and no value at all
        // is what a row has when none is wanted. An expected false would be something else than an
        // empty one.
        std::optional<bool> callback;
        std::optional<QString> missedBody; // the missed-call notification's body, if one comes
    };
    // Builds the run for a call that ends while an announcement is set. Action and reason are
    // captured by value because the returned function is called long after this one has returned.
    auto announced = [](AnnouncementAction action, std::optional<QString> reason = std::nullopt) {
        return [action, reason](ControllerEvents& t) {
            t.ring(anna);
            // The field is set directly, without playing a greeting: the note depends on the
            // action the call carries at its end.
            editCall(t.phone(), [&](Call& c) { c.activeAnnouncement = action; });
            editCall(t.phone(), [&](Call& c) { c.announcementReason = reason; });
            t.send(SIPEvent::callEnded(std::nullopt));
        };
    };
    const std::vector<Case> cases{
        {"missed, nothing else",
         [](ControllerEvents& t) {
             t.ring(anna);
             t.send(SIPEvent::callEnded(std::nullopt));
         },
         CallDirection::missed, std::nullopt, true, QStringLiteral("Anna Berg")},
        {"blocked, never rang",
         [](ControllerEvents& t) {
             t.ring(anna);
             editCall(t.phone(), [](Call& c) { c.blocked = true; });
             // Marked for a callback on purpose: the row of a blocked caller must come out without
             // the flag even then.
             t.phone().setCurrentCallbackNeeded(true);
             t.send(SIPEvent::callEnded(std::nullopt));
         },
         CallDirection::missed, QStringLiteral("Gesperrt – am Computer nicht geklingelt"), std::nullopt, std::nullopt},
        {"blocked, sent away by an announcement",
         [](ControllerEvents& t) {
             t.ring(anna);
             editCall(t.phone(), [](Call& c) { c.blocked = true; });
             // The same blocked caller, but with an announcement set, changes the note from not
             // having rung to having been sent away.
             editCall(t.phone(), [&](Call& c) { c.activeAnnouncement = AnnouncementAction::hangUp; });
             t.send(SIPEvent::callEnded(std::nullopt));
         },
         CallDirection::missed, QStringLiteral("Gesperrt – abgewiesen"), std::nullopt, std::nullopt},
        {"a message was left",
         [](ControllerEvents& t) {
             // With transcription off no transcript has to be awaited, and the case is about the
             // call's row and not about the message's text.
             t.store->setTranscribeMessages(false);
             t.ring(anna);
             editCall(t.phone(), [&](Call& c) { c.activeAnnouncement = AnnouncementAction::record; });
             // The recorded message takes the place of the missed-call notification, and the note
             // says that a message was left in place of one about the greeting. The callback is
             // still wanted.
             t.send(SIPEvent::voicemailRecorded(anna.toStdString(), std::nullopt, TelephoneAudio::tone(440, 3, 0.3), false));
             t.send(SIPEvent::callEnded(std::nullopt));
         },
         CallDirection::missed, QStringLiteral("Nachricht hinterlassen"), true, std::nullopt},
        {"greeting only", announced(AnnouncementAction::hangUp), CallDirection::missed, QStringLiteral("Ansage abgespielt"), true,
         QStringLiteral("Anna Berg · Ansage abgespielt")},
        {"greeting, then rung through", announced(AnnouncementAction::ringThrough), CallDirection::missed,
         QStringLiteral("Ansage abgespielt"), true, QStringLiteral("Anna Berg · Ansage abgespielt")},
        {"greeting heard, no message", announced(AnnouncementAction::record), CallDirection::missed,
         QStringLiteral("Ansage gehört, keine Nachricht"), true, QStringLiteral("Anna Berg · Ansage gehört, keine Nachricht")},
        {"with its reason", announced(AnnouncementAction::hangUp, QStringLiteral("Urlaub")), CallDirection::missed,
         QStringLiteral("Urlaub – Ansage abgespielt"), true, QStringLiteral("Anna Berg · Urlaub – Ansage abgespielt")},
        {"a reason without a note is dropped",
         [](ControllerEvents& t) {
             t.ring(anna);
             editCall(t.phone(), [&](Call& c) { c.announcementReason = QStringLiteral("Urlaub"); });
             // Answering turns the call into an incoming one that took place. Such a row gets no
             // note from an announcement, so the reason has nothing to stand in front of and goes
             // as well.
             t.phone().answer();
             editCall(t.phone(), [&](Call& c) { c.activeAnnouncement = AnnouncementAction::record; });
             t.advance(2s);
             t.send(SIPEvent::callEnded(std::nullopt));
         },
         CallDirection::incoming, std::nullopt, std::nullopt, std::nullopt},
        {"a quick action's note, and no notification",
         [](ControllerEvents& t) {
             t.ring(anna);
             // The note of a quick action is used as it is. Whoever refused the call in this way
             // knows about it, hence no notification, while the callback stays open.
             editCall(t.phone(), [](Call& c) { c.quickActionNote = QStringLiteral("Abgelehnt („Später“)"); });
             t.phone().reject();
         },
         CallDirection::missed, QStringLiteral("Abgelehnt („Später“)"), true, std::nullopt},
        {"an anonymous caller is not called back",
         [](ControllerEvents& t) {
             // Without a number to call, the automatic callback is not set; the notification comes
             // all the same.
             t.ring(QStringLiteral("anonymous"));
             t.send(SIPEvent::callEnded(std::nullopt));
         },
         CallDirection::missed, std::nullopt, std::nullopt, QStringLiteral("anonymous")},
        {"without automatic callbacks",
         [](ControllerEvents& t) {
             t.store->setAutoCallbackForMissed(false);
             // No contact fits, so the notification shows the signalled name with the number in
             // brackets. A contact would be shown by name alone, as in Anna's cases.
             t.ring(bernd, "Bernd vom Signal");
             t.send(SIPEvent::callEnded(std::nullopt));
         },
         CallDirection::missed, std::nullopt, std::nullopt, QStringLiteral("Bernd vom Signal (0401234567)")},
        {"answered and marked for a callback",
         [](ControllerEvents& t) {
             t.ring(bernd);
             t.phone().answer();
             // The automatic callback is for missed calls; here the flag was set by hand during
             // the call and has to reach the row.
             t.phone().setCurrentCallbackNeeded(true);
             t.advance(3s);
             t.send(SIPEvent::callEnded(std::nullopt));
         },
         CallDirection::incoming, std::nullopt, true, std::nullopt},
        {"busy outgoing call",
         [](ControllerEvents& t) {
             t.peer().beginOutgoing(bernd);
             // The reason given with the end goes to the error text and not into the note of the
             // row.
             t.send(SIPEvent::callEnded("Besetzt."));
             EXPECT_EQ(t.phone().lastError(), std::optional<QString>(QStringLiteral("Besetzt.")));
         },
         CallDirection::outgoing, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back what a case may have changed: the rows, and the two settings that some of them
        // switch off.
        store->setCalls({});
        store->setAutoCallbackForMissed(true);
        store->setTranscribeMessages(true);
        // The notifier keeps its list over all the cases, so each looks only at what was added
        // after this count.
        const qsizetype shownBefore = posted().size();
        c.run(*this);
        // Missed calls are gathered first and told when no further one has come for this time;
        // looking earlier would find nothing.
        advance(MissedCallNotices::quiet);
        ASSERT_EQ(store->calls().size(), 1);
        const CallRecord& row = store->calls().front();
        EXPECT_EQ(row.direction, c.direction);
        EXPECT_EQ(row.note, c.note);
        EXPECT_EQ(row.callbackNeeded, c.callback);
        EXPECT_EQ(row.callbackDone, std::nullopt);
        const QList<Shown> shown = posted().mid(shownBefore);
        QList<Shown> missed;
        for (const Shown& s : shown) {
            if (s.kind == Kind::missed)
                missed.append(s);
        }
        if (c.missedBody) {
            ASSERT_EQ(missed.size(), 1);
            // The notification's number must be the row's, and its title and body are compared
            // whole.
            EXPECT_EQ(missed.front(), (Shown{Kind::missed, QStringLiteral("Verpasster Anruf"), row.number, *c.missedBody}));
        } else {
            // front() is evaluated only when the check fails, and then the list has an entry.
            EXPECT_TRUE(missed.isEmpty()) << missed.front().title.toStdString();
        }
        expectClean();
    }
}

// A burst of callers who hang up before the controller gets to them (their events wait on
// the main queue together, as when the main thread is busy): each leaves its missed row, none
// is shown (no call window, no ringing, no raised window, no incoming-call notification), and
// the desktop is told once, after the burst, with the count. A caller who stays is shown on
// the controller's next turn, and his window goes with his call.
TEST_F(ControllerEvents, ABurstOfCallersGoneBeforeTheyWereShownCostsNoWindowAndGivesOneNotificationWithTheCount)
{
    QList<bool> shown;
    // Keeps each change of the window's visibility in order, so a window that opened and closed
    // again within the burst would show as two entries.
    QObject::connect(phone().call(), &CurrentCall::shownChanged, [&] { shown.append(phone().call()->shown()); });
    // Asking for the client is what fills handoff and handler here, and both are needed for
    // queueing events by hand.
    if (!handoff)
        phone().sip();
    constexpr int callers = 40;
    const qsizetype before = notifier->shown().size();
    for (int i = 0; i < callers; ++i) {
        const std::string number = "03055500" + std::to_string(10 + i);
        // Queued without letting the controller run, unlike send(). The end of each call thus
        // already waits behind its beginning when the controller gets its turn.
        handoff([h = handler, number] { h(SIPEvent::incomingCall(number, "Werbung")); });
        handoff([h = handler] { h(SIPEvent::callEnded(std::nullopt)); });
    }
    // Now the 80 queued events are worked off together.
    settle();
    EXPECT_EQ(store->calls().size(), callers);
    EXPECT_TRUE(shown.isEmpty()) << "a call window for a caller already gone";
    EXPECT_TRUE(clips->clips().empty()) << "rang for a caller already gone";
    EXPECT_EQ(windows->raised, 0);
    // The count shows one removal for each caller, although no incoming-call notification had been
    // shown for them.
    EXPECT_EQ(notifier->removeIncomingCalls(), callers);
    EXPECT_EQ(notifier->shown().size(), before) << "no notification before the burst is over";

    advance(MissedCallNotices::quiet);
    // The numbers run from 0305550010 to 0305550049. The three newest are named and 40 minus 3
    // leaves 37; the number stays empty because the calls came from different callers.
    EXPECT_EQ(notifier->shown().mid(before), (QList<Shown>{{Kind::missed, QStringLiteral("40 verpasste Anrufe"), QString(),
                                                           QStringLiteral("Werbung (0305550049), Werbung (0305550048), "
                                                                          "Werbung (0305550047) und 37 weitere Anrufer")}}));
    // Waits out the longer limit as well: the burst was told at the quiet time and must not be
    // told a second time.
    advance(MissedCallNotices::longest);
    EXPECT_EQ(notifier->shown().size(), before + 1);

    ring(anna);
    // One caller who stays opens the window once; the entry is the first in the list, since the
    // burst left it empty.
    EXPECT_EQ(shown, QList<bool>{true});
    EXPECT_TRUE(ringing());
    EXPECT_EQ(windows->raised, 1);
    EXPECT_TRUE(notifier->incoming());
    send(SIPEvent::callEnded(std::nullopt));
    EXPECT_EQ(shown, (QList<bool>{true, false})) << "the window ends with its call";
    advance(MissedCallNotices::quiet);
    EXPECT_EQ(posted().last(), (Shown{Kind::missed, QStringLiteral("Verpasster Anruf"), anna, QStringLiteral("Anna Berg")}));
}

// What one notification says for the missed calls gathered: one as it was given; several
// with their count, the number only when all came from it, and up to three callers, newest
// first, each once.
TEST(MissedCallNotices, SeveralMissedCallsAreOneNoticeWithTheCount)
{
    using Notice = MissedCallNotices::Notice;
    // The four texts are title, number, the caller as named in a summary, and the body used when
    // the notice stands alone. Here the last two differ, so the cases show which of them was
    // taken.
    const Notice annaMissed{QStringLiteral("Verpasster Anruf"), anna, QStringLiteral("Anna Berg"), QStringLiteral("Anna Berg · Ansage abgespielt")};
    // A different title from the others: together with further calls it gives way to the common
    // title with the count.
    const Notice berndKnocked{QStringLiteral("Verpasster Anruf (angeklopft)"), bernd, QStringLiteral("0401234567"),
                              QStringLiteral("0401234567")};
    const Notice carla{QStringLiteral("Verpasster Anruf"), QStringLiteral("0405551"), QStringLiteral("Carla (0405551)"),
                       QStringLiteral("Carla (0405551)")};
    const Notice dora{QStringLiteral("Verpasster Anruf"), QStringLiteral("0307771"), QStringLiteral("Dora"), QStringLiteral("Dora")};
    struct Case {
        const char* name;
        std::vector<Notice> gathered;
        Notice told;
    };
    // The gathered notices are listed oldest first. In the last case that makes Anna, Carla and
    // Bernd the three newest callers; Anna's earlier call adds to the five calls but not to the
    // names, and Dora is the one further caller.
    const std::vector<Case> cases{
        {"one, as it was given", {annaMissed}, annaMissed},
        {"two callers", {annaMissed, berndKnocked},
         {QStringLiteral("2 verpasste Anrufe"), QString(), QStringLiteral("0401234567, Anna Berg"), QStringLiteral("0401234567, Anna Berg")}},
        {"one caller three times, who can be called back", {annaMissed, annaMissed, annaMissed},
         {QStringLiteral("3 verpasste Anrufe"), anna, QStringLiteral("Anna Berg"), QStringLiteral("Anna Berg")}},
        {"more callers than named", {dora, annaMissed, berndKnocked, carla, annaMissed},
         {QStringLiteral("5 verpasste Anrufe"), QString(), QStringLiteral("Anna Berg, Carla (0405551), 0401234567"),
          QStringLiteral("Anna Berg, Carla (0405551), 0401234567 und ein weiterer Anrufer")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A function of the gathered list alone, so it is tested without a controller, a clock or
        // a notifier.
        EXPECT_EQ(MissedCallNotices::summary(c.gathered), c.told);
    }
}

TEST_F(ControllerEvents, ARowIsWrittenWhenTheCallEndsWithItsConnectedSecondsAndTheContactsName)
{
    ring(anna, "Wer auch immer");
    // The contact's name wins over the signalled one, for the display as well as for the row.
    EXPECT_EQ(phone().currentName(), std::optional<QString>(QStringLiteral("Anna Berg")));
    advance(7s); // ringing counts for nothing
    phone().answer();
    // Blanks and the line break around the text are cut off when the row is written, not in the
    // middle of typing.
    phone().setCurrentMemo(QStringLiteral("  Rückruf wegen Termin \n"));
    advance(125s);
    send(SIPEvent::callEnded(std::nullopt));

    ASSERT_EQ(store->calls().size(), 1);
    const CallRecord& row = store->calls().front();
    EXPECT_EQ(row.number, anna);
    EXPECT_EQ(row.contactName, std::optional<QString>(QStringLiteral("Anna Berg")));
    EXPECT_EQ(row.direction, CallDirection::incoming);
    // 125 s from answering to the end; with the 7 s of ringing it would have been 132.
    EXPECT_DOUBLE_EQ(row.duration, 125);
    EXPECT_EQ(row.startedAt, calendarNow()) << "a row's time is when it was written";
    EXPECT_EQ(row.memo, std::optional<QString>(QStringLiteral("Rückruf wegen Termin")));
    expectClean();

    // The signalled name of an unknown caller is shown, never kept.
    ring(bernd, "Bernd vom Signal");
    EXPECT_EQ(phone().currentName(), std::optional<QString>(QStringLiteral("Bernd vom Signal")));
    send(SIPEvent::callEnded(std::nullopt));
    // The newest row comes first. Its contact name stays empty although the display showed the
    // signalled one, so a name sent by a caller cannot pass for a contact later.
    EXPECT_EQ(store->calls().front().contactName, std::nullopt);
}

// The history emptied while calls run (the troubleshooting page, the history's own button):
// each running call still writes its whole row when it ends, the held one included.
TEST_F(ControllerEvents, EmptyingTheHistoryDuringACallLosesNoRowOfIt)
{
    CallRecord earlier;
    earlier.number = bernd;
    earlier.direction = CallDirection::missed;
    // Ten minutes before now, so that clearing the history has an older row to remove.
    earlier.startedAt = calendarNow() - 600.0;
    store->setCalls({earlier});
    ring(bernd);
    phone().answer();
    phone().setCurrentMemo(QStringLiteral("erstes Gespräch"));
    send(SIPEvent::callWaiting(anna.toStdString(), std::nullopt));
    // Accepts Anna: Bernd moves to the held place with his memo and his start, and Anna becomes
    // the current call.
    send(SIPEvent::callsSwapped(true));
    advance(20s);
    // Neither running call has a row yet, because rows are written at the end. Clearing therefore
    // takes the old one alone, and nothing about the two calls may depend on it.
    store->history()->clear();
    EXPECT_TRUE(store->calls().isEmpty());

    // Ends Anna's call, after which Bernd's is the current one again; the next end is his.
    send(SIPEvent::callEnded(std::nullopt));
    advance(10s);
    send(SIPEvent::callEnded(std::nullopt));
    ASSERT_EQ(store->calls().size(), 2);
    EXPECT_EQ(store->calls().at(0).number, bernd);
    EXPECT_EQ(store->calls().at(0).memo, std::optional<QString>(QStringLiteral("erstes Gespräch")));
    // Counted from his answering through the held time: 20 s while Anna was talking and 10 s
    // afterwards.
    EXPECT_DOUBLE_EQ(store->calls().at(0).duration, 30);
    EXPECT_EQ(store->calls().at(1).number, anna);
    EXPECT_DOUBLE_EQ(store->calls().at(1).duration, 20);
    expectClean();
}

// The number is looked up once per ring; what the contacts say later reaches the calls (their
// caller information and photo) without another ring, while the name stays as it rang.
TEST_F(ControllerEvents, TheCallsKeepTheirContactAndFollowItsChanges)
{
    ring(anna);
    ASSERT_TRUE(phone().current().contact);
    EXPECT_EQ(phone().current().contact->phone, anna);
    phone().answer();
    send(SIPEvent::callWaiting(bernd.toStdString(), "Bernd vom Signal"));
    ASSERT_TRUE(phone().waitingCaller());
    // Compared again below: this caller has no contact until the list changes.
    EXPECT_EQ(phone().waitingCaller()->contact, std::nullopt);

    Contact edited = store->contacts().front();
    edited.notes = QStringLiteral("Bestellt dienstags.");
    Contact added;
    added.firstName = QStringLiteral("Bernd");
    added.phone = bernd;
    // Replaces the whole list with an edited Anna and a new Bernd, so one running call gets a
    // changed contact and the other its first one.
    store->setContacts({edited, added});
    EXPECT_EQ(phone().current().contact, std::optional(edited));
    EXPECT_EQ(phone().waitingCaller()->contact, std::optional(added));
    // The contact is attached, but the name shown since the ring must not change under the user's
    // eyes.
    EXPECT_EQ(phone().waitingCaller()->name, std::optional<QString>(QStringLiteral("Bernd vom Signal")));

    // Taken whole through the held place.
    send(SIPEvent::callsSwapped(true));
    // The swap has to carry the updated contacts along; a fresh look-up is not needed for either
    // call.
    EXPECT_EQ(phone().current().contact, std::optional(added));
    EXPECT_EQ(phone().heldCall()->contact, std::optional(edited));
}

TEST_F(ControllerEvents, AConnectedCallCompletesTheOpenCallbacksOfItsNumber)
{
    ring(anna);
    send(SIPEvent::callEnded(std::nullopt));
    ASSERT_TRUE(store->calls().front().needsCallback());
    // The same number as Anna's 0301112222 in its international form. A plain comparison of the
    // two texts would leave the callback open.
    ring(QStringLiteral("+49 30 1112222"));
    phone().answer();
    advance(10s);
    send(SIPEvent::callEnded(std::nullopt));
    // The missed call is the older row and so stands at the end of the list.
    EXPECT_FALSE(store->calls().back().needsCallback()) << "the callback stayed open";
}

TEST_F(ControllerEvents, ACallWithoutANumberLeavesNothingButIsCleanedUp)
{
    ring(QString());
    // The call does ring, with an empty number; the end of it is what treats the empty number
    // specially.
    EXPECT_EQ(phone().state(), PhoneCallState::ringing(QString()));
    send(SIPEvent::callEnded(std::nullopt));
    EXPECT_TRUE(store->calls().isEmpty());
    EXPECT_TRUE(posted().isEmpty());
    expectClean();
}

TEST_F(ControllerEvents, WithoutAStoreACallEndsCleanWithItsNotification)
{
    // Takes the store away from the controller alone. The fixture still holds it, so the checks
    // below can show that nothing was written to it.
    phone().setStore(nullptr);
    ring(anna, "Anna vom Signal");
    editCall(phone(), [&](Call& c) { c.activeAnnouncement = AnnouncementAction::record; });
    // There is no place to keep the message, but the call must still note that one was recorded.
    send(SIPEvent::voicemailRecorded(anna.toStdString(), std::nullopt, TelephoneAudio::tone(440, 1, 0.3), false));
    send(SIPEvent::callEnded(std::nullopt));
    EXPECT_TRUE(store->calls().isEmpty());
    EXPECT_TRUE(store->voiceMessages().isEmpty());
    EXPECT_TRUE(posted().isEmpty()) << "a message was left, so no missed call is announced";
    expectClean();

    // A second call, answered this time, goes through the end of a conversation without a store.
    ring(anna);
    phone().answer();
    advance(5s);
    send(SIPEvent::callEnded(std::nullopt));
    expectClean();
}

TEST_F(ControllerEvents, ASecondIncomingCallDuringOneChangesNothing)
{
    ring(anna);
    // A second caller during a call is announced by callWaiting. A bare incomingCall in that state
    // must not replace the one that rings, neither its state nor its number.
    ring(bernd);
    EXPECT_EQ(phone().state(), PhoneCallState::ringing(anna));
    EXPECT_EQ(phone().currentNumber(), anna);
}

TEST_F(ControllerEvents, AKnockingCallerWhoGivesUpLeavesAMissedRowAndNotification)
{
    ring(anna);
    phone().answer();
    send(SIPEvent::callWaiting(bernd.toStdString(), "Bernd vom Signal"));
    ASSERT_TRUE(phone().waitingCaller());
    EXPECT_EQ(phone().waitingCaller()->name, std::optional<QString>(QStringLiteral("Bernd vom Signal")));
    // The notification for a waiting caller has its own title and says what accepting would do to
    // the running call.
    EXPECT_EQ(notifier->incoming(), (Shown{Kind::incoming, QStringLiteral("Anklopfen: Bernd vom Signal (0401234567)"), bernd,
                                           QStringLiteral("„Annehmen“ hält dein aktuelles Gespräch")}));
    EXPECT_TRUE(peer().waitingToneRuns());
    const auto knocks = [&] { return clips->clips().size(); };
    // Taken after the first knock, so the check after 3 s counts just the repetition.
    const std::size_t before = knocks();
    advance(3s);
    EXPECT_EQ(knocks(), before + 1) << "the knocking tone repeats every 3 s";

    // The flag at the end is false because no busy announcement took the caller over, and so this
    // event has to write the row itself.
    send(SIPEvent::waitingEnded(bernd.toStdString(), "Bernd vom Signal", false));
    EXPECT_FALSE(phone().waitingCaller());
    EXPECT_FALSE(peer().waitingToneRuns());
    EXPECT_FALSE(notifier->incoming());
    // A tone still running would have knocked three more times in these 10 s. They also give the
    // missed-call notification time to come out, as it is checked below without a further wait.
    advance(10s);
    EXPECT_EQ(knocks(), before + 1);
    ASSERT_EQ(store->calls().size(), 1);
    EXPECT_EQ(store->calls().front().note, std::optional<QString>(QStringLiteral("Angeklopft – nicht angenommen")));
    EXPECT_EQ(store->calls().front().direction, CallDirection::missed);
    EXPECT_EQ(store->calls().front().callbackNeeded, std::optional<bool>(true));
    EXPECT_EQ(posted(), (QList<Shown>{{Kind::missed, QStringLiteral("Verpasster Anruf (angeklopft)"), bernd,
                                        QStringLiteral("Bernd vom Signal (0401234567)")}}));
    EXPECT_EQ(phone().state(), PhoneCallState::connected(anna)) << "the current call went on";
}

TEST_F(ControllerEvents, AKnockingCallerSentAwayByAQuickActionOrTheBusyAnnouncement)
{
    ring(anna);
    phone().answer();
    send(SIPEvent::callWaiting(bernd.toStdString(), std::nullopt));
    // Changes a copy of the waiting call and hands it back as a whole, which stands in for the
    // quick action that would leave this note.
    Call knocking = *phone().waitingCaller();
    knocking.quickActionNote = QStringLiteral("Angeklopft – abgelehnt („Später“)");
    phone().call()->applyWaiting(knocking);
    send(SIPEvent::waitingEnded(bernd.toStdString(), std::nullopt, false));
    ASSERT_EQ(store->calls().size(), 1);
    // The action's note takes the place of the usual one for a caller who was not accepted.
    EXPECT_EQ(store->calls().front().note, std::optional<QString>(QStringLiteral("Angeklopft – abgelehnt („Später“)")));
    EXPECT_TRUE(posted().isEmpty());

    // The busy announcement: its own event writes the row.
    send(SIPEvent::callWaiting("anonymous", std::nullopt));
    // With true the caller goes on to the busy announcement. The waiting place is cleared without
    // a row, or the call would be entered twice once busyCallHandled arrives.
    send(SIPEvent::waitingEnded("anonymous", std::nullopt, true));
    EXPECT_EQ(store->calls().size(), 1);
    send(SIPEvent::busyCallHandled("anonymous", std::nullopt));
    ASSERT_EQ(store->calls().size(), 2);
    const CallRecord& row = store->calls().front();
    EXPECT_EQ(row.note, std::optional<QString>(QStringLiteral("Während eines Gesprächs – Ansage abgespielt")));
    EXPECT_EQ(row.direction, CallDirection::missed);
    EXPECT_EQ(row.duration, 0);
    EXPECT_EQ(row.callbackNeeded, std::nullopt) << "an anonymous caller cannot be called back";
    advance(MissedCallNotices::quiet);
    // After the quiet time this is the only entry, which shows too that the caller sent away by
    // the quick action was not announced.
    EXPECT_EQ(posted(), (QList<Shown>{{Kind::missed, QStringLiteral("Anruf während deines Gesprächs"), QStringLiteral("anonymous"),
                                        QStringLiteral("anonymous hat die Besetzt-Ansage gehört.")}}));
}

TEST_F(ControllerEvents, AnAcceptedWaitingCallHoldsTheFirstWhichBecomesCurrentWhenTheSecondEnds)
{
    ring(bernd);
    phone().answer();
    // Kept for later: the call must come back from the held place with this start and not with a
    // new one.
    const TimePoint firstStart = calendarNow();
    phone().setCurrentMemo(QStringLiteral("erstes Gespräch"));
    advance(60s);
    send(SIPEvent::callWaiting(anna.toStdString(), std::nullopt));
    // With somebody waiting, this event means that the waiting call was accepted; without one it
    // swaps with the held call.
    send(SIPEvent::callsSwapped(true));
    EXPECT_FALSE(phone().waitingCaller());
    ASSERT_TRUE(phone().heldCall());
    EXPECT_EQ(phone().heldCall()->number, bernd);
    EXPECT_EQ(phone().heldCall()->memo, QStringLiteral("erstes Gespräch"));
    EXPECT_EQ(phone().state(), PhoneCallState::connected(anna));
    EXPECT_EQ(phone().currentName(), std::optional<QString>(QStringLiteral("Anna Berg")));
    // The second call starts counting when it is accepted, with an empty memo of its own.
    EXPECT_EQ(phone().startedAt(), std::optional<TimePoint>(calendarNow()));
    EXPECT_EQ(phone().currentMemo(), QString());

    advance(30s);
    send(SIPEvent::callEnded(std::nullopt));
    ASSERT_EQ(store->calls().size(), 1);
    EXPECT_EQ(store->calls().front().number, anna);
    EXPECT_EQ(store->calls().front().direction, CallDirection::incoming);
    EXPECT_DOUBLE_EQ(store->calls().front().duration, 30);

    // The held call is current again with its own start and memo.
    EXPECT_EQ(phone().state(), PhoneCallState::connected(bernd));
    EXPECT_FALSE(phone().heldCall());
    EXPECT_EQ(phone().startedAt(), std::optional<TimePoint>(firstStart));
    EXPECT_EQ(phone().currentMemo(), QStringLiteral("erstes Gespräch"));
    // Marks the time between the end of the second call and the client's report that the held
    // party is connected again. heldResumed clears it and leaves the state alone.
    EXPECT_TRUE(phone().current().resumedFromHold);
    send(SIPEvent::heldResumed());
    EXPECT_FALSE(phone().current().resumedFromHold);
    EXPECT_EQ(phone().state(), PhoneCallState::connected(bernd));

    advance(10s);
    send(SIPEvent::callEnded(std::nullopt));
    // 60 s before the second call, 30 s on hold during it and 10 s after it: the held time belongs
    // to the call's duration.
    EXPECT_DOUBLE_EQ(store->calls().front().duration, 100);
    EXPECT_EQ(store->calls().front().memo, std::optional<QString>(QStringLiteral("erstes Gespräch")));
}

// Every field of a call set away from the empty call. The structured binding names each
// field: a field added to Call stops this from compiling until it is set here as well, and
// the test below then shows that the end of a call clears it with no code of its own.
Call everyFieldSet(PhoneCallState state, TimePoint start)
{
    Call call;
    // The names are bound by reference and in the order of declaration, so assigning to them fills
    // the call itself. A new member of Call needs its name at the same position here.
    auto& [callState, number, contact, name, nameFromCaller, isVIP, direction, startedAt, memo, callbackNeeded, dtmfTyped,
           isMuted, remoteRinging, isHeld, holdPending, remoteHeld, localHoldActive, isHD, transferring, activeAnnouncement,
           announcementStatus, announcementReason, voicemailRecorded, blocked, quickActionNote, resumedFromHold] = call;
    // Has to come before the next line, which moves the state away.
    number = state.number();
    callState = std::move(state);
    contact = Contact();
    contact->firstName = QStringLiteral("Anna");
    name = QStringLiteral("Anna Berg");
    nameFromCaller = true;
    isVIP = true;
    direction = CallDirection::incoming;
    startedAt = start;
    memo = QStringLiteral("Angebot");
    callbackNeeded = true;
    dtmfTyped = QStringLiteral("12#");
    isMuted = remoteRinging = isHeld = holdPending = remoteHeld = localHoldActive = isHD = transferring = true;
    activeAnnouncement = AnnouncementAction::ringThrough;
    announcementStatus = QStringLiteral("Ansage läuft …");
    announcementReason = QStringLiteral("Urlaub");
    voicemailRecorded = blocked = resumedFromHold = true;
    quickActionNote = QStringLiteral("Aktionstaste „Chef“ – Ansage im Gespräch");
    return call;
}

// The kind of state decides which way an end takes, so ringing, connected and calling are each
// covered. The row is not looked at here; what matters is that no field survives into the next
// call.
TEST_F(ControllerEvents, EveryEndOfACallLeavesExactlyTheEmptyCall)
{
    struct Case {
        const char* name;
        PhoneCallState::Kind kind;
        std::function<void(ControllerEvents&)> end;
    };
    const Case cases[] = {
        {"the caller gives up", PhoneCallState::Kind::ringing, [](ControllerEvents& t) { t.send(SIPEvent::callEnded(std::nullopt)); }},
        {"refused", PhoneCallState::Kind::ringing, [](ControllerEvents& t) { t.phone().reject(); }},
        {"the far end hangs up", PhoneCallState::Kind::connected,
         [](ControllerEvents& t) { t.send(SIPEvent::callEnded(std::nullopt)); }},
        {"hung up here", PhoneCallState::Kind::connected, [](ControllerEvents& t) { t.phone().hangUp(); }},
        {"not reached", PhoneCallState::Kind::calling,
         [](ControllerEvents& t) { t.send(SIPEvent::callEnded("Besetzt.")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the controller into the wanted kind of state first. The call applied afterwards
        // keeps that state, so that the end finds a call it can really end.
        PhoneControllerTestPeer(phone()).putCall(c.kind, anna, std::nullopt, CallDirection::incoming);
        const PhoneCallState state = phone().state();
        phone().call()->apply(everyFieldSet(state, calendarNow()));
        // Guards the test itself: if filling the call had no effect, the comparison at the end
        // would hold without any clearing.
        ASSERT_NE(phone().current(), Call());
        c.end(*this);
        // Compares the whole call with a fresh one in place of single fields, so nothing has to be
        // listed here.
        EXPECT_EQ(phone().current(), Call());
    }
}

TEST_F(ControllerEvents, AQuickActionsNoteGoesWithItsCallThroughTheHeldPlace)
{
    // A ring-through greeting played into the call with Anna leaves its note on her row, also
    // when another call was taken in between.
    const QString note = QStringLiteral("Aktionstaste „Chef“ – Ansage im Gespräch");
    ring(anna);
    phone().answer();
    editCall(phone(), [&](Call& c) { c.quickActionNote = note; });
    send(SIPEvent::callWaiting(bernd.toStdString(), std::nullopt));
    send(SIPEvent::callsSwapped(true));
    // Ends the call with Bernd, the current one after the swap. Anna's comes back from the held
    // place and must bring her note along.
    send(SIPEvent::callEnded(std::nullopt));
    ASSERT_EQ(store->calls().size(), 1);
    EXPECT_EQ(store->calls().front().number, bernd);
    EXPECT_EQ(store->calls().front().note, std::nullopt) << "the note went to the other call";

    send(SIPEvent::heldResumed());
    send(SIPEvent::callEnded(std::nullopt));
    ASSERT_EQ(store->calls().size(), 2);
    EXPECT_EQ(store->calls().front().number, anna);
    // Anna's call was answered, and yet its row has a note: one left by a quick action is kept for
    // conversations too, unlike the notes drawn from an announcement.
    EXPECT_EQ(store->calls().front().note, std::optional(note));

    // So too when the held party hangs up.
    ring(anna);
    phone().answer();
    editCall(phone(), [&](Call& c) { c.quickActionNote = note; });
    send(SIPEvent::callWaiting(bernd.toStdString(), std::nullopt));
    send(SIPEvent::callsSwapped(true));
    // The held party's row is written from the held place, without the call ever becoming current
    // again.
    send(SIPEvent::heldEnded());
    EXPECT_EQ(store->calls().front().number, anna);
    EXPECT_EQ(store->calls().front().note, std::optional(note));
}

TEST_F(ControllerEvents, SwapsGoBetweenTheCurrentAndTheHeldCall)
{
    // Accepting without a waiting caller swaps with the held call; with neither nothing moves.
    ring(anna);
    phone().answer();
    // True means accepted, but nobody is waiting and nobody is held, so the current call has to
    // stay as it is.
    send(SIPEvent::callsSwapped(true));
    EXPECT_EQ(phone().state(), PhoneCallState::connected(anna));
    EXPECT_FALSE(phone().heldCall());

    send(SIPEvent::callWaiting(bernd.toStdString(), std::nullopt));
    send(SIPEvent::callsSwapped(true));
    ASSERT_EQ(phone().state(), PhoneCallState::connected(bernd));
    // False asks for a plain swap between the current and the held call.
    send(SIPEvent::callsSwapped(false));
    EXPECT_EQ(phone().state(), PhoneCallState::connected(anna));
    EXPECT_EQ(phone().heldCall()->number, bernd);
    // True again, this time with no waiting caller but with a held call: the effect is the same
    // swap as with false.
    send(SIPEvent::callsSwapped(true));
    EXPECT_EQ(phone().state(), PhoneCallState::connected(bernd));
    EXPECT_EQ(phone().heldCall()->number, anna);
}

TEST_F(ControllerEvents, AHeldPartyThatHangsUpLeavesItsOwnRow)
{
    ring(anna);
    phone().answer();
    phone().setCurrentMemo(QStringLiteral(" Angebot "));
    // Set while Anna's call is current; the flag has to travel to the held place and from there
    // into her row.
    phone().setCurrentCallbackNeeded(true);
    advance(20s);
    send(SIPEvent::callWaiting(bernd.toStdString(), std::nullopt));
    send(SIPEvent::callsSwapped(true));
    advance(5s);
    send(SIPEvent::heldEnded());
    EXPECT_FALSE(phone().heldCall());
    ASSERT_EQ(store->calls().size(), 1);
    const CallRecord& row = store->calls().front();
    EXPECT_EQ(row.number, anna);
    EXPECT_EQ(row.direction, CallDirection::incoming);
    // 20 s of talking and 5 s on hold.
    EXPECT_DOUBLE_EQ(row.duration, 25);
    EXPECT_EQ(row.note, std::nullopt);
    EXPECT_EQ(row.memo, std::optional<QString>(QStringLiteral("Angebot")));
    EXPECT_EQ(row.callbackNeeded, std::optional<bool>(true));
    // The end of the held call must not touch the conversation that is going on.
    EXPECT_EQ(phone().state(), PhoneCallState::connected(bernd));

    // With nobody held, nothing happens.
    send(SIPEvent::heldEnded());
    EXPECT_EQ(store->calls().size(), 1);
}

TEST_F(ControllerEvents, ARecordedMessageIsStoredTranscribedAndNotifiedOnce)
{
    ring(anna);
    editCall(phone(), [&](Call& c) { c.activeAnnouncement = AnnouncementAction::record; });
    // The last argument tells whether the message was left while another call was going on. False
    // ties it to the current call, which remembers the recording for its note.
    send(SIPEvent::voicemailRecorded(anna.toStdString(), std::nullopt, TelephoneAudio::tone(440, 2, 0.3), false));
    ASSERT_EQ(store->voiceMessages().size(), 1);
    EXPECT_TRUE(phone().current().voicemailRecorded);
    EXPECT_EQ(store->voiceMessages().front().transcribing, std::optional<bool>(true));
    ASSERT_EQ(speech.requestCount(), 1u);
    // The notification is to quote the message, so it has to wait for the transcript.
    EXPECT_TRUE(posted().isEmpty()) << "notified before the transcript";

    // Longer than the 180 characters a notification quotes, so the text is cut there and gets
    // dots, while the stored transcript keeps all 200.
    const QString words = QString(200, u'x');
    // The number is the position of the request among those made so far.
    speech.answer(0, {words.toStdString(), true, false});
    settle();
    EXPECT_EQ(store->voiceMessages().front().transcript, std::optional<QString>(words));
    // Finished may be stored as false or as no value; both pass.
    EXPECT_NE(store->voiceMessages().front().transcribing, std::optional<bool>(true));
    EXPECT_EQ(posted(), (QList<Shown>{{Kind::message, QStringLiteral("Neue Nachricht"), anna,
                                        QStringLiteral("Anna Berg: „") + QString(180, u'x') + QStringLiteral(" …“")}}));

    // Without transcription the notification comes at once, with the length.
    store->setTranscribeMessages(false);
    // An empty number and no name make the caller unknown, and the 3 s recorded appear as 0:03.
    send(SIPEvent::voicemailRecorded("", std::nullopt, TelephoneAudio::tone(440, 3, 0.3), true));
    EXPECT_EQ(posted().back(), (Shown{Kind::message, QStringLiteral("Neue Nachricht"), QString(), QStringLiteral("Unbekannt · 0:03")}));
    // Still the one request from before: with the setting off the recording is not sent to speech
    // recognition.
    EXPECT_EQ(speech.requestCount(), 1u);

    // A message left while busy is not the current call's.
    send(SIPEvent::callEnded(std::nullopt));
    // The note comes from the first message, which did belong to this call.
    EXPECT_EQ(store->calls().front().note, std::optional<QString>(QStringLiteral("Nachricht hinterlassen")));
}

TEST_F(ControllerEvents, AMessageWithoutTextIsNotifiedWithItsLength)
{
    ring(bernd, "Bernd");
    send(SIPEvent::voicemailRecorded(bernd.toStdString(), "Bernd", TelephoneAudio::tone(440, 4, 0.3), false));
    // The recognition finishes without a text. There is nothing to quote then, and the length is
    // shown as if no transcription had been wanted.
    speech.answer(0, {std::nullopt, true, false});
    settle();
    EXPECT_EQ(posted(), (QList<Shown>{{Kind::message, QStringLiteral("Neue Nachricht"), bernd, QStringLiteral("Bernd · 0:04")}}));

    // Switches off the telling, not the work: the second message is still transcribed and stored,
    // and the number of notifications stays at one.
    phone().setNotificationsEnabled(false);
    send(SIPEvent::voicemailRecorded(bernd.toStdString(), "Bernd", TelephoneAudio::tone(440, 4, 0.3), false));
    // Position 1, since this is the second message sent to recognition.
    speech.answer(1, {"Hallo", true, false});
    settle();
    EXPECT_EQ(posted().size(), 1);
    EXPECT_EQ(store->voiceMessages().front().transcript, std::optional<QString>(QStringLiteral("Hallo")));
}

// Walks one call from idle through ringing and connected. The order matters: the same event is
// sent in different states to show where it counts and where it is dropped.
TEST_F(ControllerEvents, SmallEventsChangeOnlyWhatTheyApplyTo)
{
    // Idle: hold, notices and HD do nothing; a message is always shown.
    send(SIPEvent::holdChanged(true, true));
    send(SIPEvent::audioNotice("Ton über Kopfhörer"));
    send(SIPEvent::codecInfo(true));
    send(SIPEvent::holdFailed("Halten ist nur während eines laufenden Gesprächs möglich."));
    // The events just sent belong to a running call. Applied while idle, they would show up on the
    // next one.
    EXPECT_FALSE(phone().isHeld() || phone().remoteHeld() || phone().isHDCall());
    EXPECT_EQ(phone().audioNotice(), std::nullopt);
    EXPECT_EQ(phone().lastError(), std::nullopt);
    send(SIPEvent::message("Die Nummer ist ungültig."));
    EXPECT_EQ(phone().lastError(), std::optional<QString>(QStringLiteral("Die Nummer ist ungültig.")));

    ring(anna);
    // While the phone rings the phase is shown although no announcement is set on the call; once
    // connected, one has to be set.
    send(SIPEvent::announcementPhase("Ansage läuft …"));
    EXPECT_EQ(phone().announcementStatus(), std::optional<QString>(QStringLiteral("Ansage läuft …")));
    phone().answer();
    send(SIPEvent::announcementPhase("Aufnahme läuft …"));
    // The text from the ringing is gone as well, so answering has cleared it.
    EXPECT_EQ(phone().announcementStatus(), std::nullopt) << "a phase without an announcement is dropped";
    editCall(phone(), [&](Call& c) { c.activeAnnouncement = AnnouncementAction::ringThrough; });
    send(SIPEvent::announcementPhase("Ansage läuft …"));
    EXPECT_EQ(phone().announcementStatus(), std::optional<QString>(QStringLiteral("Ansage läuft …")));
    // Takes back the announcement and its text together; the call itself goes on.
    send(SIPEvent::inCallAnnouncementEnded());
    EXPECT_EQ(phone().activeAnnouncement(), std::nullopt);
    EXPECT_EQ(phone().announcementStatus(), std::nullopt);

    send(SIPEvent::codecInfo(true));
    EXPECT_TRUE(phone().isHDCall());
    // The first flag is the hold on this side, the second that of the far end. They are kept
    // apart.
    send(SIPEvent::holdChanged(true, false));
    EXPECT_TRUE(phone().isHeld());
    EXPECT_FALSE(phone().remoteHeld());
    send(SIPEvent::audioNotice("Ton über Kopfhörer"));
    EXPECT_EQ(phone().audioNotice(), std::optional<QString>(QStringLiteral("Ton über Kopfhörer")));
    // The first notice would go at 4 s. The second arrives at 2 s and starts a wait of its own up
    // to 6 s, so it must still be there at 5 s and be gone at 6 s.
    advance(2s);
    send(SIPEvent::audioNotice("Mikrofon gewechselt"));
    advance(3s);
    EXPECT_EQ(phone().audioNotice(), std::optional<QString>(QStringLiteral("Mikrofon gewechselt"))) << "a newer notice gets its own 4 s";
    advance(1s);
    EXPECT_EQ(phone().audioNotice(), std::nullopt);

    send(SIPEvent::transferFailed("Vermitteln fehlgeschlagen."));
    EXPECT_EQ(phone().lastError(), std::optional<QString>(QStringLiteral("Vermitteln fehlgeschlagen.")));
    send(SIPEvent::remoteRinging());
    EXPECT_TRUE(phone().remoteRinging());
    // callConnected is only for an outgoing call being set up.
    const auto started = phone().startedAt();
    send(SIPEvent::callConnected());
    EXPECT_EQ(phone().startedAt(), started);
}

TEST_F(ControllerEvents, AnOutgoingCallConnectsOnItsEvent)
{
    // Puts the controller into the state of dialling without going through the dialling itself.
    peer().beginOutgoing(bernd);
    send(SIPEvent::remoteRinging());
    EXPECT_TRUE(phone().remoteRinging());
    // The ringing at the far end lasts 4 s and must not count: the start is set when the call
    // connects, and the row shows 9 s and not 13.
    advance(4s);
    send(SIPEvent::callConnected());
    EXPECT_EQ(phone().state(), PhoneCallState::connected(bernd));
    EXPECT_EQ(phone().startedAt(), std::optional<TimePoint>(calendarNow()));
    advance(9s);
    send(SIPEvent::callEnded(std::nullopt));
    EXPECT_EQ(store->calls().front().direction, CallDirection::outgoing);
    EXPECT_DOUBLE_EQ(store->calls().front().duration, 9);
    // An outgoing call that ended normally is in the history and gives no notification.
    EXPECT_TRUE(posted().isEmpty());
}

} // namespace phone_controller_events_test
} // namespace rz
