// The messages page's one list over both sections: rows in order with their section, the
// router's rows only while shown, every change of either list passed on at its place in the
// whole list (never as a reset, which would throw away the rows in sight), and roles by name.
#include "ui/messages/MessageRows.h"

#include "support/qt/QStringPrinting.h"

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QUrl>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace rz {
namespace message_rows_test {

// Drives one MessageRows from two small QStandardItemModels and writes each insert, removal, data
// change and reset it signals into a list of strings. The tests change a source list, then compare
// both the rows now visible and the signals sent, so a right result reached through wrong signals
// fails too. Router rows start hidden: tests that need them call setShowBox(true) first, and clear
// the reports if that step must not count.
constexpr int idRole = Qt::UserRole + 10;
constexpr int transcriptRole = Qt::UserRole + 11;
constexpr int loadingRole = Qt::UserRole + 12;

// A voice list (id, transcript) and a router list (loading before id, so the role numbers of
// the two lists differ) under one MessageRows, with what it reported.
struct Lists {
    // Both source lists are filled and handed over before the signals are connected, so reports
    // starts empty and holds only what a test causes.
    Lists()
    {
        voice.setItemRoleNames({{idRole, "id"}, {transcriptRole, "transcript"}});
        // The id sits at UserRole + 110 here but at UserRole + 10 in the voice list. A merged list
        // that passed one role number on to both sources would find no id in one of them.
        box.setItemRoleNames({{loadingRole, "loading"}, {idRole + 100, "id"}});
        for (const char* id : {"v1", "v2"})
            voice.appendRow(voiceRow(id));
        for (const char* id : {"b1", "b2"})
            box.appendRow(boxRow(id));
        rows.setVoiceMessages(&voice);
        rows.setBoxMessages(&box);
        QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            reports.append(QStringLiteral("insert %1-%2").arg(first).arg(last));
        });
        QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
            reports.append(QStringLiteral("remove %1-%2").arg(first).arg(last));
        });
        // An empty role list means, by Qt's convention, that everything may have changed, and is
        // written as "all". Otherwise only the first role is written, under its name in the merged
        // list, so further roles in the same signal do not show up in the report.
        QObject::connect(&rows, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                             reports.append(QStringLiteral("change %1-%2 %3")
                                                .arg(topLeft.row())
                                                .arg(bottomRight.row())
                                                .arg(QString::fromUtf8(roles.isEmpty() ? QByteArray("all")
                                                                                       : rows.roleNames().value(roles.first()))));
                         });
        QObject::connect(&rows, &QAbstractItemModel::modelReset, [this] { reports.append(QStringLiteral("reset")); });
    }

    // The item is made with plain new and belongs to the model it is then appended to or inserted
    // in. The transcript is derived from the id, so "v1" carries "Text v1".
    static QStandardItem* voiceRow(const QString& id)
    {
        auto* item = new QStandardItem;
        item->setData(id, idRole);
        item->setData(QStringLiteral("Text ") + id, transcriptRole);
        return item;
    }
    // Uses the router list's own id role and sets no transcript, which lets a test check what the
    // merged list answers for a role this source lacks.
    static QStandardItem* boxRow(const QString& id)
    {
        auto* item = new QStandardItem;
        item->setData(id, idRole + 100);
        item->setData(false, loadingRole);
        return item;
    }

    // "section:id" of every row.
    QStringList shown() const
    {
        QStringList list;
        // Reads through the merged list's own row count and roles, so a wrong count shows up as
        // missing or surplus entries.
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QModelIndex index = rows.index(row);
            list.append(index.data(MessageRows::sectionRole).toString() + u':' + index.data(MessageRows::idRole).toString());
        }
        return list;
    }

    // The sources are declared before rows and are therefore destroyed after it: MessageRows does
    // not outlive the models it points to.
    QStandardItemModel voice;
    QStandardItemModel box;
    MessageRows rows;
    // Checks the model's contract (row counts, indexes, matching begin and end of changes) along
    // with every test. Fatal ends the program at a violation instead of logging it. It must stay
    // below rows, whose address it takes.
    QAbstractItemModelTester tester{&rows, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QStringList reports;
};

TEST(MessageRows, TheRouterRowsFollowTheVoiceRowsOnlyWhileTheirSectionIsShown)
{
    Lists lists;
    EXPECT_EQ(lists.shown(), (QStringList{"voice:v1", "voice:v2"}));
    // The router model already holds two rows here; the count covers only what the merged list
    // shows.
    EXPECT_EQ(lists.rows.boxCount(), 0);

    lists.rows.setShowBox(true);
    EXPECT_EQ(lists.shown(), (QStringList{"voice:v1", "voice:v2", "box:b1", "box:b2"}));
    EXPECT_EQ(lists.rows.voiceCount(), 2);
    EXPECT_EQ(lists.rows.boxCount(), 2);

    // Hidden, the router list still changes; shown again, it has its current rows.
    lists.rows.setShowBox(false);
    // Changes b1, b2 into b2, b3 while the section is hidden. No signal may come from this, since
    // those rows have no place in the merged list at that moment.
    lists.box.removeRow(0);
    lists.box.appendRow(Lists::boxRow(QStringLiteral("b3")));
    EXPECT_EQ(lists.rows.rowCount(), 2);
    lists.rows.setShowBox(true);
    EXPECT_EQ(lists.shown(), (QStringList{"voice:v1", "voice:v2", "box:b2", "box:b3"}));
    // Two voice rows take places 0 and 1, so the router section comes and goes as 2-3. The exact
    // comparison also proves that the two hidden changes were silent.
    EXPECT_EQ(lists.reports, (QStringList{"insert 2-3", "remove 2-3", "insert 2-3"}));
}

TEST(MessageRows, ChangesOfEitherListArePassedOnAtTheirPlaceInTheWholeList)
{
    struct Case {
        const char* name;
        std::function<void(Lists&)> change;
        QStringList shown;
        QStringList reports;
    };
    // Router places are shifted by the number of voice rows: inserting at router row 1 is reported
    // as 2 + 1 = 3, removing router row 0 as 2. A role without a name in the source must cause no
    // report. clear() resets the source model itself, and this is the one case expected to arrive
    // as a reset.
    const Case cases[] = {
        {"a voice message first", [](Lists& l) { l.voice.insertRow(0, Lists::voiceRow(QStringLiteral("v0"))); },
         {"voice:v0", "voice:v1", "voice:v2", "box:b1", "box:b2"}, {"insert 0-0"}},
        {"a voice message gone", [](Lists& l) { l.voice.removeRow(1); }, {"voice:v1", "box:b1", "box:b2"}, {"remove 1-1"}},
        {"every voice message gone", [](Lists& l) { l.voice.removeRows(0, 2); }, {"box:b1", "box:b2"}, {"remove 0-1"}},
        {"a router message between", [](Lists& l) { l.box.insertRow(1, Lists::boxRow(QStringLiteral("b9"))); },
         {"voice:v1", "voice:v2", "box:b1", "box:b9", "box:b2"}, {"insert 3-3"}},
        {"a router message gone", [](Lists& l) { l.box.removeRow(0); }, {"voice:v1", "voice:v2", "box:b2"}, {"remove 2-2"}},
        {"a download starts", [](Lists& l) { l.box.item(1)->setData(true, loadingRole); },
         {"voice:v1", "voice:v2", "box:b1", "box:b2"}, {"change 3-3 loading"}},
        {"a transcript arrives", [](Lists& l) { l.voice.item(0)->setData(QStringLiteral("Neu"), transcriptRole); },
         {"voice:v1", "voice:v2", "box:b1", "box:b2"}, {"change 0-0 transcript"}},
        {"a role no row reads", [](Lists& l) { l.voice.item(0)->setData(7, Qt::UserRole + 50); },
         {"voice:v1", "voice:v2", "box:b1", "box:b2"}, {}},
        {"the router list anew", [](Lists& l) { l.box.clear(); },
         {"voice:v1", "voice:v2"}, {"reset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the places expected in one case do not depend on the changes
        // of another.
        Lists lists;
        lists.rows.setShowBox(true);
        // Showing the section has itself reported "insert 2-3", which is dropped here.
        lists.reports.clear();
        c.change(lists);
        EXPECT_EQ(lists.shown(), c.shown);
        EXPECT_EQ(lists.reports, c.reports);
    }
}

TEST(MessageRows, RolesComeByNameAndOnesAListLacksReadEmpty)
{
    Lists lists;
    lists.rows.setShowBox(true);
    const QModelIndex voice = lists.rows.index(0);
    // Row 2 is the first router row, after v1 and v2.
    const QModelIndex box = lists.rows.index(2);
    EXPECT_EQ(voice.data(MessageRows::transcriptRole).toString(), QStringLiteral("Text v1"));
    EXPECT_EQ(voice.data(MessageRows::loadingRole), QVariant(false));
    EXPECT_EQ(box.data(MessageRows::idRole).toString(), QStringLiteral("b1"));
    // Compared as QVariant and not through toString(), which would also turn an invalid value into
    // an empty string. The missing role must give an empty value of its own type: a string here, a
    // URL or false for the others.
    EXPECT_EQ(box.data(MessageRows::transcriptRole), QVariant(QString()));
    EXPECT_EQ(box.data(MessageRows::fileUrlRole), QVariant(QUrl()));
    // The index taken above is used again after this, since a data change moves no rows.
    lists.box.item(0)->setData(true, loadingRole);
    EXPECT_EQ(box.data(MessageRows::loadingRole), QVariant(true));
}

TEST(MessageRows, AListThatGoesAwayLeavesTheOther)
{
    auto box = std::make_unique<QStandardItemModel>();
    box->setItemRoleNames({{idRole, "id"}});
    box->appendRow(new QStandardItem(QStringLiteral("b")));
    Lists lists;
    // Replaces the list set by the constructor, so the merged list has two voice rows and this
    // single router row.
    lists.rows.setBoxMessages(box.get());
    lists.rows.setShowBox(true);
    ASSERT_EQ(lists.rows.rowCount(), 3);
    // The model is deleted while still set. MessageRows has to notice this by itself, drop the row
    // and forget the pointer, which would otherwise lead to freed memory.
    box.reset();
    EXPECT_EQ(lists.shown(), (QStringList{"voice:v1", "voice:v2"}));
    EXPECT_EQ(lists.rows.boxMessages(), nullptr);
}

} // namespace message_rows_test
} // namespace rz
