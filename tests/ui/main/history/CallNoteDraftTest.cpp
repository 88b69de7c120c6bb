// The call note editor's saving, on a real store: what opens, what is written, and what a
// switched-off callback does to the other rows of the number; and the seen marker.
#include "HistoryFixture.h"
#include "store/files/JsonFields.h"
#include "ui/main/ApplicationActivity.h"
#include "ui/main/CallNoteDraft.h"
#include "ui/main/HistorySeenMarker.h"

namespace rz::test {
namespace call_note_draft_test {

struct NoteCase {
    const char* what;
    std::optional<QString> memo;
    std::optional<bool> needed;
    std::optional<bool> done;
    // What the editor opens with.
    QString openMemo;
    bool openCallback;
    // What the user leaves in it.
    QString typed;
    bool callback;
    // The edited row afterwards, and whether the other open row of the number is still open.
    std::optional<QString> savedMemo;
    std::optional<bool> savedNeeded;
    std::optional<bool> savedDone;
    bool otherStillOpen;
};

TEST_F(HistoryTest, TheNoteEditorSavesMemoAndCallbackAsTheStoreKeepsThem)
{
    const NoteCase cases[] = {
        {"no note, no callback", std::nullopt, std::nullopt, std::nullopt, "", false, "", false, std::nullopt,
         std::nullopt, std::nullopt, true},
        {"only blanks and line breaks", QStringLiteral("alt"), std::nullopt, std::nullopt, "alt", false, " \n\t\r\n ",
         false, std::nullopt, std::nullopt, std::nullopt, true},
        {"a note kept as typed inside", std::nullopt, std::nullopt, std::nullopt, "", false, "  Zeile 1\nZeile 2 ",
         false, QStringLiteral("Zeile 1\nZeile 2"), std::nullopt, std::nullopt, true},
        {"open callback switched off", QStringLiteral("rufen"), true, std::nullopt, "rufen", true, "rufen", false,
         QStringLiteral("rufen"), std::nullopt, std::nullopt, false},
        {"open callback kept", std::nullopt, true, std::nullopt, "", true, "", true, std::nullopt, true, std::nullopt,
         true},
        {"done callback opens off and reopens", std::nullopt, true, true, "", false, "", true, std::nullopt, true,
         std::nullopt, true},
        // The row keeps its done mark; without the wish it no longer counts.
        {"done callback left off", std::nullopt, true, true, "", false, "", false, std::nullopt, std::nullopt, true,
         true},
        {"a callback asked for anew", std::nullopt, std::nullopt, std::nullopt, "", false, "x", true,
         QStringLiteral("x"), true, std::nullopt, true},
    };
    for (const NoteCase& c : cases) {
        CallRecord row = missedCall(QStringLiteral("030 1234567"), clock);
        row.memo = c.memo;
        row.callbackNeeded = c.needed;
        row.callbackDone = c.done;
        CallRecord other = missedCall(QStringLiteral("+49 30 1234567"), clock - 3600);
        other.callbackNeeded = true;
        store().setCalls({row, other});

        CallNoteDraft draft;
        draft.setStore(&store());
        ASSERT_TRUE(draft.start(JsonFields::uuidText(row.id))) << c.what;
        EXPECT_EQ(draft.memo(), c.openMemo) << c.what;
        EXPECT_EQ(draft.callback(), c.openCallback) << c.what;
        draft.setMemo(c.typed);
        draft.setCallback(c.callback);
        draft.save();
        const CallRecord& saved = store().calls().at(0);
        EXPECT_EQ(saved.memo, c.savedMemo) << c.what;
        EXPECT_EQ(saved.callbackNeeded, c.savedNeeded) << c.what;
        EXPECT_EQ(saved.callbackDone, c.savedDone) << c.what;
        EXPECT_EQ(store().calls().at(1).needsCallback(), c.otherStillOpen) << c.what;
    }
}

TEST_F(HistoryTest, TheNoteEditorNamesTheCallerAndIgnoresRowsThatAreGone)
{
    clock = berlinTime(2025, 3, 5, 12, 0);
    addContact(QStringLiteral("Ida"), QStringLiteral("Berg"), QStringLiteral("030 111"));
    CallRecord known = call(QStringLiteral("030 111"), CallDirection::incoming, berlinTime(2025, 3, 5, 9, 7));
    CallRecord stored = call(QStringLiteral("040 2"), CallDirection::incoming, berlinTime(2025, 3, 5, 9, 7));
    stored.contactName = QString();
    store().setCalls({known, stored});
    CallNoteDraft draft;
    draft.setStore(&store());
    ASSERT_TRUE(draft.start(JsonFields::uuidText(known.id)));
    EXPECT_TRUE(draft.subtitle().startsWith(QStringLiteral("Ida Berg · "))) << draft.subtitle().toStdString();
    EXPECT_TRUE(draft.subtitle().endsWith(QStringLiteral("09:07"))) << draft.subtitle().toStdString();
    ASSERT_TRUE(draft.start(JsonFields::uuidText(stored.id)));
    EXPECT_TRUE(draft.subtitle().startsWith(QStringLiteral("040 2 · ")));

    // Deleted while the editor was open: saving changes nothing.
    store().history()->deleteCall(JsonFields::uuidText(stored.id));
    const QList<CallRecord> before = store().calls();
    draft.setMemo(QStringLiteral("zu spät"));
    draft.save();
    EXPECT_EQ(store().calls(), before);
    EXPECT_FALSE(draft.start(QStringLiteral("kein-id")));
}

// The history emptied while the editor is open on a row that wanted a callback: the row is
// gone, and saving the switched-off callback leaves the number's newer row open.
TEST_F(HistoryTest, TheNoteEditorOfARowEmptiedAwayWritesNothing)
{
    CallRecord row = missedCall(QStringLiteral("030 1234567"), clock - 60);
    row.callbackNeeded = true;
    store().setCalls({row});
    CallNoteDraft draft;
    draft.setStore(&store());
    ASSERT_TRUE(draft.start(JsonFields::uuidText(row.id)));
    int gone = 0;
    QObject::connect(&draft, &CallNoteDraft::rowGoneChanged, [&] { ++gone; });
    draft.setCallback(false);

    store().history()->clear();
    EXPECT_TRUE(draft.rowGone());
    EXPECT_EQ(gone, 1);
    CallRecord newer = missedCall(QStringLiteral("+49 30 1234567"), clock);
    newer.callbackNeeded = true;
    store().insertCall(newer);
    draft.save();
    ASSERT_EQ(store().calls().size(), 1);
    EXPECT_TRUE(store().calls().at(0).needsCallback());

    ASSERT_TRUE(draft.start(JsonFields::uuidText(newer.id)));
    EXPECT_FALSE(draft.rowGone()) << "another row opened afresh";
}

TEST_F(HistoryTest, TheSeenMarkerFollowsShowingAndOnlyAnActiveProgram)
{
    clock = berlinTime(2025, 3, 5, 12, 0);
    store().setHistorySeenAt(clock - 3600);
    store().setCalls({missedCall(QStringLiteral("030 1"), clock - 60)});
    ASSERT_EQ(store().unseenMissedCount(), 1);
    HistorySeenMarker marker;
    marker.setStore(&store());
    ApplicationActivity::instance()->setOverride(true);

    marker.setShown(true);
    EXPECT_EQ(store().historySeenAt(), clock);
    EXPECT_EQ(store().unseenMissedCount(), 0);

    // A call missed while the page shows and the program is active is seen at once.
    clock = clock + 10;
    store().insertCall(missedCall(QStringLiteral("030 2"), clock));
    EXPECT_EQ(store().historySeenAt(), clock);
    EXPECT_EQ(store().unseenMissedCount(), 0);

    // In the background it stays unseen, also while the page shows.
    ApplicationActivity::instance()->setOverride(false);
    clock = clock + 10;
    store().insertCall(missedCall(QStringLiteral("030 3"), clock));
    EXPECT_EQ(store().unseenMissedCount(), 1);

    // Hidden, nothing is marked; shown again, everything is.
    ApplicationActivity::instance()->setOverride(true);
    marker.setShown(false);
    clock = clock + 10;
    store().insertCall(missedCall(QStringLiteral("030 4"), clock));
    EXPECT_EQ(store().unseenMissedCount(), 2);
    marker.setShown(true);
    EXPECT_EQ(store().unseenMissedCount(), 0);
    ApplicationActivity::instance()->setOverride(std::nullopt);
}

} // namespace call_note_draft_test
} // namespace rz::test
