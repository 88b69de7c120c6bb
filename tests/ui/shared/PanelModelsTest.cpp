// The panels' models: the SIP log keeps its rows while messages come and go, the diagnostics
// model shows lines only with data, and the meter follows its source.
#include "ui/shared/CallDiagnosticsModel.h"
#include "ui/shared/MicMeterModel.h"
#include "ui/shared/SIPLogModel.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include "support/qt/QStringPrinting.h"

#include <gtest/gtest.h>

namespace rz {
namespace panel_models_test {

// Puts n into the ID, the time and the summary, so a test can tell from any of them which message
// a row shows; entry(5) is "ID-5", "REGISTER 5", one second newer than entry(4).
SIPLogEntry entry(int n, bool outgoing = true)
{
    return {"ID-" + std::to_string(n), std::chrono::system_clock::time_point(std::chrono::seconds(1700000000 + n)), outgoing,
            "REGISTER " + std::to_string(n), "REGISTER sip:fritz.box SIP/2.0\n"};
}

// Both ends are included and the oldest entry comes first: log(2, 5) holds 2, 3, 4 and 5. A first
// above last gives an empty log.
std::vector<SIPLogEntry> log(int first, int last)
{
    std::vector<SIPLogEntry> entries;
    for (int n = first; n <= last; ++n)
        entries.push_back(entry(n));
    return entries;
}

QString idAt(const SIPLogModel& model, int row)
{
    return model.data(model.index(row), SIPLogModel::IdRole).toString();
}

TEST(SIPLogModel, ListsNewestFirstAndSlidesWithTheClientsWindow)
{
    // Declared before the model because the source's lambdas hold client and cleared by reference;
    // assigning client later changes what the next refresh() reads.
    std::vector<SIPLogEntry> client = log(1, 3);
    bool cleared = false;
    SIPLogModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setSource({[&] { return client; }, [&] { cleared = true; client.clear(); }, [] { return QStringLiteral("Text"); }});
    // setSource() already fills the rows; no refresh() was needed.
    ASSERT_EQ(model.count(), 3);
    EXPECT_EQ(idAt(model, 0), "ID-3");
    EXPECT_EQ(idAt(model, 2), "ID-1");

    // Two new messages, the oldest one dropped: rows are inserted and removed, never reset.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The spies start after the first fill, so they count only what refresh() does. rowsInserted
    // carries parent, first and last row, hence the indexes 1 and 2 below.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // From 1..3 to 2..5: messages 5 and 4 enter as rows 0 and 1, ID-1 leaves at the end, and 3 + 2
    // - 1 makes 4 rows.
    client = log(2, 5);
    model.refresh();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(model.count(), 4);
    EXPECT_EQ(idAt(model, 0), "ID-5");
    EXPECT_EQ(idAt(model, 3), "ID-2");
    EXPECT_EQ(model.data(model.index(0), SIPLogModel::SummaryRole).toString(), "REGISTER 5");

    model.refresh();  // nothing new: nothing changes
    // The spies add up over the whole test, so 1 still means the insertion from the earlier
    // refresh.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(resets.count(), 0);

    // "Leeren" empties the client's log and the list at once.
    model.clear();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(model.count(), 0);
    // The new log shares no ID with the rows shown before clear().
    client = log(6, 6);
    model.refresh();
    EXPECT_EQ(idAt(model, 0), "ID-6");
}

TEST(SIPLogModel, CopyPutsTheControllersTextOnTheClipboard)
{
    SIPLogModel model;
    model.setSource({[] { return log(1, 2); }, [] {}, [] { return QStringLiteral("der ganze Text"); }});
    // A known text beforehand, so the check can't pass on something left in the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));
    model.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "der ganze Text");
    // An empty text is copied too: it replaces what the clipboard held.
    model.setSource({[] { return std::vector<SIPLogEntry>{}; }, [] {}, [] { return QString(); }});
    model.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

TEST(CallDiagnosticsModel, ShowsLinesAndTheLastEightMessagesOnlyWithData)
{
    CallDiagnosticsModel model;
    CallDiagnosticsModel::Snapshot snapshot;
    // Messages alone are not data: without diagnostics the model shows neither rows nor log lines.
    snapshot.log = log(1, 20);
    model.show(snapshot);
    EXPECT_FALSE(model.hasData());
    EXPECT_TRUE(model.rows().isEmpty());
    EXPECT_TRUE(model.logLines().isEmpty());

    snapshot.diagnostics = CallDiagnostics{};
    snapshot.call = {RegistrationStatus::registered(), PhoneCallState::connected("1")};
    model.show(snapshot);
    EXPECT_TRUE(model.hasData());
    EXPECT_EQ(model.rows().first().toMap().value("label").toString(), "Anmeldung");
    // Of 20 messages the last eight remain, 13 to 20, here with the oldest first, unlike in
    // SIPLogModel.
    ASSERT_EQ(model.logLines().size(), 8);
    EXPECT_EQ(model.logLines().first().toMap().value("summary").toString(), "REGISTER 13");
    EXPECT_EQ(model.logLines().last().toMap().value("summary").toString(), "REGISTER 20");

    snapshot.log = log(1, 3);
    model.show(snapshot);
    EXPECT_EQ(model.logLines().size(), 3);
}

TEST(MicMeterModel, FollowsItsSourceAndAnnouncesOnlyChanges)
{
    // Read by reference at each tick; empty means there are no statistics, and going from empty to
    // empty announces nothing.
    std::optional<AudioIO::Stats> stats;
    MicMeterModel model;
    model.setSource([&] { return stats; });
    QSignalSpy ticked(&model, &MicMeterModel::ticked);
    model.tick();
    EXPECT_EQ(ticked.count(), 0);
    EXPECT_EQ(model.levelLine(), "Anzeige während eines Gesprächs oder beim Mikrofontest");
    stats = AudioIO::Stats{};
    // One decibel below zero is near the top of the scale, so the tint is red and the bar almost
    // full.
    stats->peakDB = -1;
    model.tick();
    EXPECT_EQ(ticked.count(), 1);
    EXPECT_TRUE(model.hasStatistics());
    EXPECT_EQ(model.tint(), "red");
    EXPECT_GT(model.bar(), 0.95);
}

} // namespace panel_models_test
} // namespace rz
