// The export of the history page: the file's bytes, the filters and search it follows, the
// router's calls as rows, and writes that fail without leaving anything behind.
#include "HistoryFixture.h"
#include "support/TempDir.h"
#include "support/qt/EnforcedFilePermissions.h"
#include "support/qt/FilesAndOutput.h"
#include "ui/main/BoxHistoryRows.h"
#include "ui/main/ExportFileChooser.h"
#include "ui/main/HistoryExport.h"
#include "ui/main/HistoryRows.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace rz::test {
namespace history_export_test {

// Answers the save dialog with a path, or cancels; remembers what it was offered.
class ScriptedChooser : public ExportFileChooser {
public:
    // Empty until a test sets it, and empty means the user cancelled, so a test that forgets to
    // set a path exports nothing.
    std::optional<QString> answer;
    QString offeredName;
    int asked = 0;

    // The second argument is ignored; only the suggested name is kept for the tests to compare.
    std::optional<QString> chooseSaveLocation(const QString& suggestedName, const QString&) override
    {
        ++asked;
        offeredName = suggestedName;
        return answer;
    }
};

// The chooser belongs to the HistoryExport class, not to one exporter, so TearDown has to take it
// out again or a later test would be answered by this one's script. The store lives in the base
// fixture and so outlives the exporter that points to it.
class HistoryExportTest : public HistoryTest {
protected:
    void SetUp() override
    {
        HistoryExport::setChooser(chooser);
        exporter.setStore(&store());
    }
    void TearDown() override { HistoryExport::setChooser(nullptr); }

    QString folder() const { return QString::fromStdString(files.path().string()); }

    // The lines of an exported file after its byte-order mark, without their CR LF.
    QStringList exportedLines(const QString& name)
    {
        // The dialog's answer is set first because run() asks for the path while it runs. The
        // caller has to set filter, search and row models before that.
        chooser->answer = QDir(folder()).filePath(name);
        EXPECT_TRUE(exporter.run());
        // The export may add a suffix to the chosen path, so the file is looked up under the path
        // it was really written to.
        const QByteArray bytes = readFile(withSuffix(*chooser->answer));
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        // Skips the three bytes of the mark, then splits. A file with just a header, "H" CR LF,
        // splits into "H" and "", and only "H" is left once the empty end is taken off.
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        EXPECT_EQ(lines.takeLast(), "");  // the last line ends with CR LF too
        return lines;
    }

    static QString withSuffix(const QString& path) { return HistoryExport::withCsvSuffix(path); }

    // Shared, so the test can still change the answer and read the offered name after handing the
    // chooser over.
    std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();
    HistoryExport exporter;
    TempDir files{"rz-history-export"};
};

TEST_F(HistoryExportTest, TheFileIsTheMarkTheHeaderAndOneLinePerRowAsShown)
{
    // Fixes today's date, which the suggested file name has to carry.
    clock = berlinTime(2025, 3, 3, 12, 0);
    addContact(QStringLiteral("Ida"), QStringLiteral("Berg"), QStringLiteral("030 7654321"));
    // The call writes its number with +49 and the contact with 030; both are the same number, so
    // the row gets the contact's name. 75 seconds become 1:15.
    CallRecord known = call(QStringLiteral("+49 30 7654321"), CallDirection::incoming, berlinTime(2025, 3, 3, 9, 5), 75);
    // Must not appear in the file, since the contact found now goes before the name stored with
    // the call.
    known.contactName = QStringLiteral("Alter Name");
    // The semicolon and the quotes force a quoted field with the quotes doubled. CR and LF each
    // turn into a blank, hence the two blanks before "bis".
    known.memo = QStringLiteral("Angebot; \"dringend\"\r\nbis Freitag");
    CallRecord formula = missedCall(QStringLiteral("0171 555"), berlinTime(2025, 3, 2, 23, 59));
    // A spreadsheet would run a cell that begins with an equals sign as a formula; the export puts
    // an apostrophe in front so it stays text.
    formula.contactName = QStringLiteral("=HYPERLINK(\"http://x\")");
    formula.note = QStringLiteral("Nachricht hinterlassen");
    formula.callbackNeeded = true;
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as 1:02:05.
    CallRecord done = call(QStringLiteral("+1 555 0100"), CallDirection::outgoing, berlinTime(2025, 1, 2, 14, 0), 3725);
    done.contactName = QStringLiteral("Name \"mit\" Zeilen\numbruch");
    done.callbackNeeded = true;
    // Needed and done gives "erledigt"; the record above, needed but not done, gives "offen".
    done.callbackDone = true;
    // One o'clock in Berlin on this day is second 0 of the Unix epoch, which must still be written
    // as a real date and not as a missing one.
    CallRecord empty = call(QString(), CallDirection::incoming, berlinTime(1970, 1, 1, 1, 0));
    empty.memo = QString(10 * 1024, u'x');
    store().setCalls({known, formula, done, empty});

    HistoryRows rows(store(), calendar());
    exporter.setOwnRows(&rows);
    // Chosen without a suffix; the file is expected as Anrufe.csv.
    chooser->answer = QDir(folder()).filePath(QStringLiteral("Anrufe"));
    ASSERT_TRUE(exporter.run());
    EXPECT_EQ(chooser->offeredName, "Anrufliste 2025-03-03.csv");
    // Compared as bytes, so the mark, the line ends and the UTF-8 text are all checked. The last
    // row's text stops where the note column begins; the long memo and the final empty column are
    // added after it.
    const QByteArray expected = QByteArrayLiteral("\xEF\xBB\xBF")
        + QStringLiteral("Datum;Uhrzeit;Richtung;Name;Nummer;Dauer;Hinweis;Notiz;Rückruf\r\n"
                         "03.03.2025;09:05;Eingehend;Ida Berg;+49 30 7654321;1:15;;\"Angebot; \"\"dringend\"\"  bis Freitag\";\r\n"
                         "02.03.2025;23:59;Verpasst;\"'=HYPERLINK(\"\"http://x\"\")\";0171 555;;Nachricht hinterlassen;;offen\r\n"
                         "02.01.2025;14:00;Ausgehend;\"Name \"\"mit\"\" Zeilen umbruch\";+1 555 0100;1:02:05;;;erledigt\r\n"
                         "01.01.1970;01:00;Eingehend;;;;;")
              .toUtf8()
        + QByteArray(10 * 1024, 'x') + ";\r\n";
    EXPECT_EQ(readFile(QDir(folder()).filePath(QStringLiteral("Anrufe.csv"))), expected);
}

TEST_F(HistoryExportTest, EachFilterWithASearchExportsWhatThePageShows)
{
    clock = berlinTime(2025, 3, 3, 12, 0);
    CallRecord a = missedCall(QStringLiteral("030 1"), clock - 60);
    a.callbackNeeded = true;
    a.memo = QStringLiteral("Meier fragt");
    // The same number as the record before in another spelling. The missed filter lists both, the
    // callbacks filter only the newer one.
    CallRecord b = missedCall(QStringLiteral("+49 30 1"), clock - 120);
    b.callbackNeeded = true;
    CallRecord c = call(QStringLiteral("040 2"), CallDirection::incoming, clock - 180, 95);
    c.contactName = QStringLiteral("Meier");
    CallRecord d = missedCall(QStringLiteral("089 3"), clock - 240);
    store().setCalls({a, b, c, d});
    BoxCall rejected;
    rejected.id = QStringLiteral("7");
    rejected.direction = CallDirection::missed;
    rejected.rejected = true;
    rejected.number = QStringLiteral("0171 9");
    rejected.name = QStringLiteral("Meier GmbH");
    rejected.device = QStringLiteral("Küche");
    rejected.date = clock - 300;
    // A copy, so it keeps the date 11:55 of the rejected call; name and device are cleared to get
    // empty columns.
    BoxCall plain = rejected;
    plain.id = QStringLiteral("8");
    plain.rejected = false;
    plain.direction = CallDirection::outgoing;
    plain.name.clear();
    plain.device.clear();
    plain.number = QStringLiteral("+49 30 555");
    FritzBoxSyncTestPeer::setCalls(router(), {rejected, plain});

    HistoryRows rows(store(), calendar());
    BoxHistoryRows routerRows(store(), router(), calendar());
    exporter.setOwnRows(&rows);
    exporter.setRouterRows(&routerRows);
    struct Case {
        const char* filter;
        const char* search;
        QStringList lines;  // after the header
    };
    // "meier" finds the first call by its memo and the third by its name, in any case. "089" under
    // callbacks matches a missed call that needs no callback, so only the header is left.
    const Case cases[] = {
        {"all", "meier", {"03.03.2025;11:59;Verpasst;;030 1;;;Meier fragt;offen", "03.03.2025;11:57;Eingehend;Meier;040 2;1:35;;;"}},
        {"missed", "", {"03.03.2025;11:59;Verpasst;;030 1;;;Meier fragt;offen", "03.03.2025;11:58;Verpasst;;+49 30 1;;;;offen",
                        "03.03.2025;11:56;Verpasst;;089 3;;;;"}},
        {"callbacks", "", {"03.03.2025;11:59;Verpasst;;030 1;;;Meier fragt;offen"}},
        {"callbacks", "089", {}},
        {"box", "meier", {"03.03.2025;11:55;Verpasst;Meier GmbH;0171 9;;Abgewiesen, an Küche;;"}},
        {"box", "", {"03.03.2025;11:55;Verpasst;Meier GmbH;0171 9;;Abgewiesen, an Küche;;",
                     "03.03.2025;11:55;Ausgehend;;+49 30 555;;;;"}},
    };
    int file = 0;
    for (const Case& c : cases) {
        // The filter goes to the rows and to the exporter: the rows use it to choose their calls,
        // the exporter to choose between the own list and the router's. The router's rows take
        // only the search.
        rows.setFilter(QString::fromUtf8(c.filter));
        rows.setSearch(QString::fromUtf8(c.search));
        routerRows.setSearch(QString::fromUtf8(c.search));
        exporter.setFilter(QString::fromUtf8(c.filter));
        // A new name for each case, so no earlier file can be read back by mistake. The upper-case
        // suffix must be kept as it is.
        QStringList lines = exportedLines(QStringLiteral("export-%1.CSV").arg(++file));
        // takeFirst() needs a line to take, so an empty file stops the test here.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeFirst(), "Datum;Uhrzeit;Richtung;Name;Nummer;Dauer;Hinweis;Notiz;Rückruf");
        EXPECT_EQ(lines, c.lines) << c.filter << " / " << c.search;
    }
    EXPECT_FALSE(exporter.hasError());
}

TEST_F(HistoryExportTest, ACancelledDialogWritesNothingAndSaysNothing)
{
    store().setCalls({call(QStringLiteral("030 1"), CallDirection::incoming, clock)});
    HistoryRows rows(store(), calendar());
    exporter.setOwnRows(&rows);
    chooser->answer.reset();
    // Cancelling counts as success: run() returns true and sets no error.
    EXPECT_TRUE(exporter.run());
    EXPECT_EQ(chooser->asked, 1);
    // Hidden entries are listed too, so a leftover temporary file would show up.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(exporter.hasError());
}

TEST_F(HistoryExportTest, AFailedWriteNamesFileAndReasonAndLeavesNothingBehind)
{
    store().setCalls({call(QStringLiteral("030 1"), CallDirection::incoming, clock)});
    HistoryRows rows(store(), calendar());
    exporter.setOwnRows(&rows);
    const QString locked = QDir(folder()).filePath(QStringLiteral("gesperrt"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString existing = QDir(locked).filePath(QStringLiteral("alt.csv"));
    writeFile(existing, "vorher");
    {
        EnforcedFilePermissions enforced;
        // Without the folder's write permission no entry in it can be created or replaced, so the
        // export fails for the new name and for the existing file alike.
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        for (const char* name : {"neu.csv", "alt.csv"}) {
            chooser->answer = QDir(locked).filePath(QString::fromUtf8(name));
            EXPECT_FALSE(exporter.run()) << name;
            EXPECT_EQ(exporter.error(), QStringLiteral("„%1“ konnte nicht gespeichert werden: Keine Berechtigung.")
                                            .arg(QString::fromUtf8(name)));
            exporter.dismissError();
        }
        // Given back so that the folder's contents can be changed and removed again.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"alt.csv"});
    EXPECT_EQ(readFile(existing), "vorher");

    // A file the user made read-only stays as it is.
    {
        EnforcedFilePermissions enforced;
        // The folder is writable again, so replacing the file by a rename would work; the refusal
        // has to come from the file's own permission, and it has its own reason text.
        ASSERT_TRUE(QFile::setPermissions(existing, QFile::ReadOwner));
        chooser->answer = existing;
        EXPECT_FALSE(exporter.run());
        EXPECT_EQ(exporter.error(), "„alt.csv“ konnte nicht gespeichert werden: Schreibgeschützt.");
        QFile::setPermissions(existing, QFile::ReadOwner | QFile::WriteOwner);
    }
    EXPECT_EQ(readFile(existing), "vorher");

    // A folder in the file's place, and a folder that is not there.
    chooser->answer = QDir(folder()).filePath(QStringLiteral("ordner.csv"));
    // Creates a folder under the very path that the dialog returns.
    ASSERT_TRUE(QDir().mkpath(*chooser->answer));
    EXPECT_FALSE(exporter.run());
    EXPECT_EQ(exporter.error(), "„ordner.csv“ konnte nicht gespeichert werden: Dort liegt ein Ordner.");
    chooser->answer = QDir(folder()).filePath(QStringLiteral("fehlt/datei.csv"));
    // The error before was not dismissed; the new failure has to replace its text.
    EXPECT_FALSE(exporter.run());
    EXPECT_EQ(exporter.error(), "„datei.csv“ konnte nicht gespeichert werden: Der Ordner existiert nicht.");
}

TEST(HistoryExportTexts, ReasonsAndNames)
{
    EXPECT_EQ(HistoryExport::reason(EACCES), "Keine Berechtigung");
    EXPECT_EQ(HistoryExport::reason(ENOSPC), "Kein Speicherplatz mehr");
    EXPECT_EQ(HistoryExport::reason(EDQUOT), "Kein Speicherplatz mehr");
    EXPECT_EQ(HistoryExport::reason(EROFS), "Schreibgeschützt");
    // An error number without a text of its own gives an empty reason.
    EXPECT_EQ(HistoryExport::reason(EIO), "");
    EXPECT_EQ(HistoryExport::suggestedName(QDate(2025, 3, 3)), "Anrufliste 2025-03-03.csv");
    // Only the end of the path counts, in any case: another suffix is kept and extended, and
    // ".csv" inside a folder's name does not help.
    const std::pair<const char*, const char*> paths[] = {
        {"/tmp/a", "/tmp/a.csv"}, {"/tmp/a.csv", "/tmp/a.csv"}, {"/tmp/a.CSV", "/tmp/a.CSV"},
        {"/tmp/a.txt", "/tmp/a.txt.csv"}, {"/tmp/.csv.d/x", "/tmp/.csv.d/x.csv"},
    };
    for (const auto& [path, expected] : paths)
        EXPECT_EQ(HistoryExport::withCsvSuffix(QString::fromUtf8(path)), QString::fromUtf8(expected)) << path;
}

} // namespace history_export_test
} // namespace rz::test
