// The caller's information and the quick-action panel's model on a real store.
#include "calls/CurrentCall.h"
#include "ui/call/CallerInfo.h"
#include "ui/call/CallerInfoModel.h"
#include "ui/call/QuickActionPanelModel.h"
#include "store/RecordBuilders.h"
#include "store/StoreFixture.h"
#include "store/files/JsonFields.h"
#include "support/qt/QStringPrinting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace rz::test {
namespace caller_info_test {

// Checks what is shown about a caller and how the quick-action panel numbers and folds its
// buttons, each test on a store of its own. The first two tests fill the store with calls and
// contacts and read a CallerInfo computed once. The next two keep a CallerInfoModel attached to a
// store and a CurrentCall, change one of these and expect the model to follow. The last one drives
// QuickActionPanelModel and reads the folded state back from the store and the written
// preferences. Call times count back from the fixture's clock, so a test that compares times sets
// the clock before it builds its rows.
class CallerInfoTest : public StoreTest {
protected:
    void SetUp() override { store = makeStore(); }

    CallRecord row(const QString& number, CallDirection direction, int minutesAgo, const QString& memo = {},
                   std::optional<bool> callback = std::nullopt, std::optional<bool> done = std::nullopt)
    {
        // The clock counts in seconds, so minutes are multiplied by 60: with the clock at 15:00,
        // minutesAgo 10 gives 14:50.
        CallRecord r = call(number, direction, clock - 60.0 * minutesAgo);
        if (!memo.isEmpty())
            r.memo = memo;
        // Both stay optional, so a row can leave the callback unset, which is not the same as
        // setting it to false.
        r.callbackNeeded = callback;
        r.callbackDone = done;
        return r;
    }

    // As the call window has it: the contact the call found for the number.
    CallerInfo infoOf(const QString& number) const { return CallerInfo::of(*store, store->contact(number), number); }

    // The models take this as a raw pointer. They are locals of the test bodies and so are gone
    // before the fixture releases the store.
    std::unique_ptr<PhoneStore> store;
};

// Four of the five rows are the same number in three spellings, so they must be matched across
// spaces and the +49 prefix. The oldest of the four falls to the limit of three, and the 089 row,
// though newest of all, belongs to someone else.
TEST_F(CallerInfoTest, ListsTheThreeNewestCallsWithDirectionTimeCallbackAndMemo)
{
    clock = at(2026, 12, 16, 15, 0);
    store->setCalls({
        row("030 1234567", CallDirection::missed, 10, {}, true),
        row("0301234567", CallDirection::outgoing, 60, "Angebot geschickt"),
        row("+49 30 1234567", CallDirection::incoming, 120, {}, true, true),
        row("030 1234567", CallDirection::incoming, 180, "zu alt"),
        row("089 555", CallDirection::incoming, 5),
    });
    const CallerInfo info = infoOf(QStringLiteral("030 1234567"));
    // Stops the test here on a wrong count, since the lines below index up to 2.
    ASSERT_EQ(info.calls.size(), 3);
    EXPECT_EQ(info.calls[0].text, "16.12.26, 14:50 · Verpasst");
    EXPECT_EQ(info.calls[0].symbol, "phone.down.fill");
    EXPECT_TRUE(info.calls[0].missed);
    EXPECT_TRUE(info.calls[0].callbackOpen);
    EXPECT_EQ(info.calls[0].memo, "");
    EXPECT_EQ(info.calls[1].text, "16.12.26, 14:00 · Ausgehend");
    EXPECT_EQ(info.calls[1].symbol, "phone.arrow.up.right");
    EXPECT_EQ(info.calls[1].memo, "Angebot geschickt");
    EXPECT_FALSE(info.calls[1].callbackOpen);
    // A callback made is no longer open.
    EXPECT_EQ(info.calls[2].text, "16.12.26, 13:00 · Eingehend");
    EXPECT_FALSE(info.calls[2].callbackOpen);
    EXPECT_FALSE(info.calls[2].missed);
}

TEST_F(CallerInfoTest, ShowsNothingWithoutCallsOrNotes)
{
    store->setCalls({row("12", CallDirection::incoming, 5), row("12", CallDirection::missed, 6)});
    Contact blank = person("Erika", "Muster", "030 7654321");
    // Notes of nothing but whitespace count as no notes, so this contact, who has no calls either,
    // must give an empty result.
    blank.notes = QStringLiteral(" \n\t \n");
    Contact noted = person("Otto", "Normal", "040 111222");
    noted.notes = QStringLiteral("\n  Kommt dienstags vorbei.  \n");
    store->setContacts({blank, noted});

    // Fewer than three digits match nothing, even where such calls exist.
    EXPECT_TRUE(infoOf(QStringLiteral("12")).empty());
    EXPECT_TRUE(infoOf(QStringLiteral("030 7654321")).empty());
    EXPECT_TRUE(infoOf(QStringLiteral("Unbekannt")).empty());
    const CallerInfo info = infoOf(QStringLiteral("040 111222"));
    EXPECT_EQ(info.notes, "Kommt dienstags vorbei.");
    EXPECT_TRUE(info.calls.isEmpty());
}

TEST_F(CallerInfoTest, TheModelFollowsTheHistory)
{
    // The callback does nothing: the test applies each state of the call itself.
    CurrentCall call([](const Call&) {});
    CallerInfoModel model(store.get(), &call);
    QSignalSpy changed(&model, &CallerInfoModel::changed);
    call.apply(Call::begun(PhoneCallState::ringing(QStringLiteral("030 1234567")), CallDirection::incoming, std::nullopt, false));
    EXPECT_TRUE(model.empty());
    store->setCalls({row("030 1234567", CallDirection::incoming, 3, {}, true)});
    ASSERT_EQ(model.calls().size(), 1);
    EXPECT_TRUE(model.calls().first().toMap().value("callbackOpen").toBool());
    // The callback made elsewhere: the mark goes.
    store->history()->setCallbackDone(JsonFields::uuidText(store->calls().first().id), true);
    EXPECT_FALSE(model.calls().first().toMap().value("callbackOpen").toBool());
    // A lower bound, because the spy also listens while the call is applied. The new history and
    // the cleared mark are the two changes that must be announced.
    EXPECT_GE(changed.size(), 2);
}

// The notes are those of the contact the call carries: the model looks up no number itself,
// and shows a contact the controller found anew (edited during the call) at once.
TEST_F(CallerInfoTest, TheModelShowsTheContactTheCallFound)
{
    Contact found = person("Otto", "Normal", "040 111222");
    found.notes = QStringLiteral("Kommt dienstags vorbei.");
    CurrentCall call([](const Call&) {});
    call.apply(Call::withParty(PhoneCallState::ringing(QStringLiteral("040 111222")), CallDirection::incoming, found, std::nullopt));
    CallerInfoModel model(store.get(), &call);
    EXPECT_EQ(model.notes(), "Kommt dienstags vorbei.") << "the contact is in no store: it came with the call";

    // Attached after the first apply, so the count starts at zero for the mute below, which
    // changes nothing the model shows.
    QSignalSpy changed(&model, &CallerInfoModel::changed);
    Call muted = call.value();
    muted.isMuted = true;
    call.apply(muted);
    EXPECT_TRUE(changed.isEmpty());
    Call edited = call.value();
    // The contact may be dereferenced because the call was created with one and muting kept it.
    // The model sees the edit only once the copy is applied.
    edited.contact->notes = QStringLiteral("Ruft lieber abends an.");
    call.apply(edited);
    EXPECT_EQ(model.notes(), "Ruft lieber abends an.");
    call.apply(Call());
    EXPECT_TRUE(model.empty());
}

// Buttons are numbered through the open sections: Mailbox is 1 and the two nameless ones are 2 and
// 3. Folding the first section takes Mailbox out of the count, so the nameless ones move up to 1
// and 2.
TEST_F(CallerInfoTest, FoldingASectionStoresTheSettingAndPassesTheNumbersOn)
{
    QuickActionSettings settings;
    settings.enabled = true;
    QuickActionSection first;
    first.name = QStringLiteral("Kunden");
    QuickAction a;
    a.alias = QStringLiteral("Mailbox");
    first.actions = {a};
    QuickActionSection second;
    second.name = QString();
    QuickAction b;
    b.alias = QString();
    QuickAction c;
    c.alias = QStringLiteral("   ");
    second.actions = {b, c};
    settings.sections = {first, second};
    store->setQuickActions(settings);

    QuickActionPanelModel model(nullptr, store.get());
    QVariantList sections = model.sections();
    ASSERT_EQ(sections.size(), 2);
    const QVariantMap kunden = sections[0].toMap();
    EXPECT_EQ(kunden.value("count").toInt(), 1);
    EXPECT_EQ(kunden.value("tooltip").toString(), "Abschnitt einklappen");
    EXPECT_EQ(kunden.value("actions").toList()[0].toMap().value("shortcut").toString(), "Strg+1");
    const QVariantMap unnamed = sections[1].toMap();
    EXPECT_EQ(unnamed.value("name").toString(), "Abschnitt");
    const QVariantList buttons = unnamed.value("actions").toList();
    // An empty alias reads "Ohne Namen"; blanks stay as typed; both lack a name and a greeting.
    EXPECT_EQ(buttons[0].toMap().value("alias").toString(), "Ohne Namen");
    EXPECT_EQ(buttons[1].toMap().value("alias").toString(), "   ");
    for (const QVariant& button : buttons) {
        EXPECT_FALSE(button.toMap().value("enabled").toBool());
        EXPECT_EQ(button.toMap().value("tooltip"), button.toMap().value("missing"));
        // Needed beside the comparison above, which would also hold if both entries were absent
        // from the map.
        EXPECT_FALSE(button.toMap().value("missing").toString().isEmpty());
    }
    EXPECT_EQ(buttons[0].toMap().value("number").toInt(), 2);

    model.toggle(kunden.value("id").toString());
    EXPECT_TRUE(store->quickActions().sections[0].collapsed);
    // Written to the preference "quickActions" at once.
    EXPECT_TRUE(reloadedPreferences().value("quickActions").toObject().value("sections").toArray()[0].toObject()
                    .value("collapsed").toBool());
    // The list fetched earlier is a snapshot and still shows the section open, so it is fetched
    // again after the toggle.
    sections = model.sections();
    EXPECT_EQ(sections[0].toMap().value("tooltip").toString(), "Abschnitt aufklappen");
    EXPECT_EQ(sections[1].toMap().value("actions").toList()[0].toMap().value("number").toInt(), 1);
    // Number 1 now belongs to a button without a name: its shortcut presses nothing (the
    // shortcut of a complete button is shown in the Quick Test).
    EXPECT_EQ(model.actionFor(1), "");
    // With the first section folded only two buttons carry numbers, so 3 belongs to none.
    EXPECT_EQ(model.actionFor(3), "");
    // An id that matches no section must leave the folded one as it is.
    model.toggle(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    EXPECT_TRUE(store->quickActions().sections[0].collapsed);
    // A fresh model takes the folded state from the store: one section folded and one open add up
    // to 380.
    EXPECT_EQ(QuickActionPanelModel(nullptr, store.get()).idealWidth(), 24 + 138 + 218);
}

} // namespace caller_info_test
} // namespace rz::test
