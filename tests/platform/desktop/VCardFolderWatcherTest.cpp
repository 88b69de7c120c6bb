// The watcher of the system contacts' folder against real files and real renames.
#include "platform/desktop/AtomicFile.h"
#include "platform/desktop/VCardFolderWatcher.h"
#include "support/TempDir.h"
#include "support/qt/ProcessEventsUntil.h"

#include <QFile>

#include <gtest/gtest.h>

namespace rz {
namespace v_card_folder_watcher_test {

using namespace std::chrono_literals;

QByteArray card(int edit)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Ohnesorg;Ida;;;\r\nFN:Ida Ohnesorg\r\nNOTE:Fassung " + QByteArray::number(edit)
        + "\r\nEND:VCARD\r\n";
}

// Atomic saves (ours and other programs') put a new file in the card's place by renaming;
// the card is watched again afterwards, so an edit in place that follows is seen too. Many
// rounds in a row, since the watch used to be lost now and then.
TEST(VCardFolderWatcher, SeesEditsInPlaceOfACardReplacedByRenaming)
{
    test::TempDir folder("rz-vcards");
    QString path = QString::fromStdString((folder / "ida.vcf").string());
    ASSERT_FALSE(AtomicFile::write(path, card(0)));
    VCardFolderWatcher watcher;
    int reports = 0;
    QObject::connect(&watcher, &VCardFolderWatcher::changed, [&] { ++reports; });
    watcher.watch(QString::fromStdString(folder.path().string()));

    for (int round = 1; round <= 10; ++round) {
        int before = reports;
        ASSERT_FALSE(AtomicFile::write(path, card(2 * round)));
        ASSERT_TRUE(test::processEventsUntil([&] { return reports > before; }, 5s)) << "rename " << round << " went unseen";
        before = reports;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(card(2 * round + 1));
        file.close();
        ASSERT_TRUE(test::processEventsUntil([&] { return reports > before; }, 2s)) << "edit " << round << " went unseen";
    }
}

// An edit in place, too.
TEST(VCardFolderWatcher, SeesACardRewrittenInPlace)
{
    test::TempDir folder("rz-vcards");
    QString path = QString::fromStdString((folder / "ida.vcf").string());
    ASSERT_FALSE(AtomicFile::write(path, card(0)));
    VCardFolderWatcher watcher;
    int reports = 0;
    QObject::connect(&watcher, &VCardFolderWatcher::changed, [&] { ++reports; });
    watcher.watch(QString::fromStdString(folder.path().string()));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(card(1));
    file.close();
    EXPECT_TRUE(test::processEventsUntil([&] { return reports == 1; }, 5s));
}

} // namespace v_card_folder_watcher_test
} // namespace rz
