// The rows of the ringtone, contacts and troubleshooting pages that follow from rules: the
// tones in their order, where the contacts' access shows, the count text, and the data
// folder made before it is shown.
#include "sounds/Ringtone.h"
#include "support/TempDir.h"
#include "ui/settings/ContactsRows.h"
#include "ui/settings/RingtoneChoices.h"
#include "ui/settings/SettingsDesktop.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace rz {
namespace {

TEST(RingtoneChoices, EveryToneInItsOrderWithTitleAndDescription)
{
    const QVariantList rows = RingtoneChoices::rows();
    // A wrong count ends the test here, because the loop below pairs row i with Ringtone(i) and
    // needs both to exist.
    ASSERT_EQ(rows.size(), 22);
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantMap row = rows.at(i).toMap();
        // The row number is also the tone's numeric value, so the enumerators must run from 0 to
        // 21 without gaps and in display order.
        EXPECT_EQ(row.value("tone").toInt(), i);
        EXPECT_EQ(row.value("title").toString(), title(Ringtone(i)));
        EXPECT_FALSE(row.value("subtitle").toString().isEmpty()) << i;
    }
}

TEST(ContactsRows, TheAccessShowsOnceAndTheSyncMessageOnlyWhileSaving)
{
    // Of the four combinations only saving without using puts the access into the save section.
    // With both on, the save section leaves it out.
    const struct {
        bool use, save;
        bool accessInSave;
    } access[] = {
        {false, false, false},
        {false, true, true},
        {true, true, false},
        {true, false, false},
    };
    for (const auto& c : access)
        EXPECT_EQ(ContactsRows::accessInSaveSection(c.use, c.save), c.accessInSave) << c.use << c.save;

    EXPECT_TRUE(ContactsRows::syncMessageShown(true, QStringLiteral("„Anna“ angelegt.")));
    EXPECT_FALSE(ContactsRows::syncMessageShown(false, QStringLiteral("„Anna“ angelegt.")));
    EXPECT_FALSE(ContactsRows::syncMessageShown(true, QString()));

    // While loading, the count is ignored: 12 still gives the loading text. Afterwards the bare
    // number appears, 0 included, and 10000 gets no grouping mark.
    EXPECT_EQ(ContactsRows::foundNumbers(true, 12), QStringLiteral("wird geladen …"));
    EXPECT_EQ(ContactsRows::foundNumbers(false, 0), QStringLiteral("0"));
    EXPECT_EQ(ContactsRows::foundNumbers(false, 10000), QStringLiteral("10000"));
}

// Receives what the desktop would be asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Qt finds this method by its name at run time, so it has to stay a slot with this name and a
    // single QUrl parameter.
    void open(const QUrl& url) { urls.append(url); }
};

TEST(SettingsDesktop, TheDataFolderIsMadeFirstThenOpenedAsAFileUrl)
{
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    test::TempDir root("rz-datafolder");
    // Neither "neu" nor the folder inside it is created here, so showFolder has to make both
    // levels. The semicolon, blanks and tilde must reach the handler as plain parts of the name.
    const QString folder = QString::fromStdString((root.path() / "neu" / "ReziziRiza; rm -rf ~").string());

    EXPECT_TRUE(SettingsDesktop::showFolder(folder));
    EXPECT_TRUE(QDir(folder).exists());
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.constFirst(), QUrl::fromLocalFile(folder));

    EXPECT_TRUE(SettingsDesktop::showFolder(folder)) << "an existing folder is shown all the same";
    // An empty path returns false and opens nothing, so the list stays at the two URLs from the
    // calls before.
    EXPECT_FALSE(SettingsDesktop::showFolder(QString()));
    EXPECT_EQ(opened.urls.size(), 2);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

} // namespace
} // namespace rz

#include "SettingsRowsTest.moc"
