// Reading desktop entry files and turning their Exec line into a command for a link.
#include "platform/desktop/DesktopEntry.h"

#include "QtPrinters.h"
#include "support/TempDir.h"
#include "support/qt/FilesAndOutput.h"

#include <gtest/gtest.h>

namespace rz {
namespace desktop_entry_test {

// Writes small entry files into a temporary folder, reads them with DesktopEntry::read and checks
// what commandFor and isLaunchable make of them. EntryFile supplies a valid head for the tests
// that vary the Exec line; the last test writes whole files, because there the head itself varies.
// The link contains a space, so a command that split it would show up as an extra argument.
const QString link = QStringLiteral("tel:+49 30 1234");

// A desktop file with these lines after the usual head, in a fresh folder.
class EntryFile {
public:
    explicit EntryFile(const QString& lines)
    {
        // The action group at the end has an Exec line of its own, so a reader that ran on past
        // the main group would come up with /bin/false.
        test::writeFile(path(), "[Desktop Entry]\nType=Application\nName=Telefon\nName[de]=Telefon DE\nIcon=phone\n"
                                    + lines.toUtf8() + "\n[Desktop Action dial]\nExec=/bin/false\n");
    }
    QString path() const { return QString::fromStdString((folder_ / "phone.desktop").string()); }

private:
    test::TempDir folder_{"rz-desktop-entry"};
};

TEST(DesktopEntry, ExecLinesGiveTheProgramAndTheLinkAsOneArgument)
{
    struct Case {
        const char* exec; // as written in the file
        QStringList arguments;
    };
    // Backslashes pass three layers: the C++ literal, the file's string escapes and the Exec
    // quoting. Eight in the source are four in the file, two after the string escapes and one in
    // the argument. In that same row %u is inside quotes and stays as text, so the link comes from
    // %f.
    const Case cases[] = {
        {"/bin/true %u", {link}},
        {"/bin/true %U", {link}},
        {"/bin/true --dial=%u", {"--dial=" + link}},
        {"/bin/true", {link}}, // no field code: the link is added
        {"/bin/true\\s%u", {link}},
        {"\"/bin/true\" \"two words\" %u", {"two words", link}},
        {"/bin/true \"say \\\\\"hi\\\\\" \\\\$HOME \\\\\\\\ %u\" %f", {"say \"hi\" $HOME \\ %u", link}},
        {"/bin/true %i %c %k %% %d %u", {"--icon", "phone", "Telefon DE", "<path>", "%", link}},
        {"/bin/true   --flag\t%u  ", {"--flag", link}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        EntryFile file(QStringLiteral("Exec=") + QString::fromUtf8(c.exec));
        const auto entry = DesktopEntry::read(file.path());
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->isLaunchable());
        // The table leaves out the program, and "<path>" stands for the file's own path, which is
        // known only at run time.
        QStringList expected{"/bin/true"};
        for (const QString& a : c.arguments)
            expected.append(a == "<path>" ? file.path() : a);
        EXPECT_EQ(entry->commandFor(link), expected);
    }
}

TEST(DesktopEntry, ExecLinesThatBreakTheRulesDoNotParse)
{
    // "--all=%U" fails although "--dial=%u" passes above: %U has to be an argument by itself. The
    // last two rows are well formed and fail because the program cannot be found.
    const char* cases[] = {
        "",
        "/bin/true \"open %u",
        "/bin/true 'single' %u",
        "/bin/true a;b %u",
        "/bin/true $(touch /tmp/x) %u",
        "/bin/true `id` %u",
        "/bin/true a|b",
        "/bin/true \"\\\\q\" %u", // only " ` $ \ may be escaped inside quotes
        "/bin/true %x",
        "/bin/true --all=%U",
        "/bin/true %",
        "%u /bin/true", // the link must never be the program
        "/nonexistent/rz-phone %u",
        "rz-no-such-program-on-path %u",
    };
    for (const char* exec : cases) {
        SCOPED_TRACE(exec);
        EntryFile file(QStringLiteral("Exec=") + QString::fromUtf8(exec));
        const auto entry = DesktopEntry::read(file.path());
        // The file still reads; a bad Exec line shows only in the two checks below.
        ASSERT_TRUE(entry);
        EXPECT_FALSE(entry->commandFor(link));
        EXPECT_FALSE(entry->isLaunchable());
    }
}

TEST(DesktopEntry, HiddenEntriesOtherTypesAndMissingTryExecCannotStart)
{
    // The Exec line is one that works above, so another line or the group's name must be what
    // stops the entry.
    const char* cases[] = {
        "[Desktop Entry]\nType=Application\nExec=/bin/true %u\nHidden=true\n",
        "[Desktop Entry]\nType=Application\nExec=/bin/true %u\nTryExec=/nonexistent/rz-phone\n",
        "[Desktop Entry]\nType=Link\nExec=/bin/true %u\n",
        "[Desktop Action dial]\nType=Application\nExec=/bin/true %u\n",
    };
    test::TempDir folder("rz-desktop-entry");
    const QString path = QString::fromStdString((folder / "x.desktop").string());
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        test::writeFile(path, text);
        const auto entry = DesktopEntry::read(path);
        // Either outcome will do: no entry at all, or one that cannot be launched.
        EXPECT_FALSE(entry && entry->isLaunchable());
    }
    EXPECT_FALSE(DesktopEntry::read("/nonexistent/rz.desktop"));
}

} // namespace desktop_entry_test
} // namespace rz
