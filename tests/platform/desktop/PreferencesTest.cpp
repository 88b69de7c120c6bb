// The typed JSON preference file: types survive, wrong types read as absent, writes are
// whole and atomic, a burst of changes is one write that is never lost, and a damaged file
// is never silently replaced.
#include "platform/desktop/Preferences.h"
#include "support/qt/EnforcedFilePermissions.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/XdgSandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rz {
namespace preferences_test {

using test::readFile;
using test::writeFile;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Drives Preferences against real files in a sandboxed config folder and compares three places a
// change can be: in memory, in the JSON file and in the journal beside it. Most tests follow one
// path: a setter changes the value in memory, flush() or the destructor brings it to the file, and
// a second object or a raw read checks what arrived. Tests of damaged or leftover files write them
// before construction, since that is when old content is taken in. Each test declares its sandbox
// first, so that it outlives the Preferences objects and their last write.
TEST(Preferences, EachDomainIsOneFileUnderTheConfigFolder)
{
    test::XdgSandbox xdg;
    EXPECT_EQ(Preferences::domainPath(Preferences::standardDomain()),
              xdg.configHome() + QStringLiteral("/ReziziRiza/de.local.ReziziRiza.json"));
    EXPECT_EQ(Preferences::domainPath(Preferences::showcaseDomain()),
              xdg.configHome() + QStringLiteral("/ReziziRiza/de.local.ReziziRiza.vorfuehrung.json"));
}

TEST(Preferences, ValuesKeepTheirTypeAndAnotherTypeReadsAsAbsent)
{
    test::XdgSandbox xdg;
    // Asked for only once the sandbox stands, because the path lies under the config folder in
    // force at that moment.
    QString path = Preferences::domainPath(Preferences::standardDomain());
    {
        // This scope ends without a flush(), so the destructor must have put the values into the
        // file before the second object opens it.
        Preferences prefs(path);
        EXPECT_FALSE(QFileInfo::exists(path));  // reading creates nothing
        prefs.setBool(QStringLiteral("flag"), false);
        // The quarter is exact in binary, so the comparison below can demand equality, and the
        // fraction is what makes the value unreadable as an integer.
        prefs.setDouble(QStringLiteral("seen"), 1700000000.25);
        prefs.setInteger(QStringLiteral("port"), 5060);
        prefs.setString(QStringLiteral("mail"), QStringLiteral("a@example.org"));
        prefs.setObject(QStringLiteral("rule"), QJsonObject{{"enabled", true}});
        // JSON has no form for NaN. The key must stay out of the file altogether, which contains()
        // checks below.
        prefs.setDouble(QStringLiteral("broken"), std::numeric_limits<double>::quiet_NaN());  // not storable
    }
    Preferences prefs(path);
    // The getter returns an optional, and an empty one does not equal false, so this tells a
    // stored false from a missing key.
    EXPECT_EQ(prefs.boolValue(QStringLiteral("flag")), false);
    EXPECT_EQ(prefs.doubleValue(QStringLiteral("seen")), 1700000000.25);
    EXPECT_EQ(prefs.integerValue(QStringLiteral("port")), 5060);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("mail")), QStringLiteral("a@example.org"));
    EXPECT_EQ(prefs.objectValue(QStringLiteral("rule")), (QJsonObject{{"enabled", true}}));
    EXPECT_FALSE(prefs.contains(QStringLiteral("broken")));

    EXPECT_FALSE(prefs.boolValue(QStringLiteral("mail")).has_value());
    EXPECT_FALSE(prefs.stringValue(QStringLiteral("flag")).has_value());
    // A number with a fraction reads as absent rather than being cut down to 1700000000.
    EXPECT_FALSE(prefs.integerValue(QStringLiteral("seen")).has_value());
    EXPECT_FALSE(prefs.objectValue(QStringLiteral("mail")).has_value());
    EXPECT_FALSE(prefs.doubleValue(QStringLiteral("missing")).has_value());

    prefs.remove(QStringLiteral("flag"));
    prefs.flush();
    // The temporary object reads the file while prefs is still alive, so the removal has to be on
    // disk by the end of flush().
    EXPECT_FALSE(Preferences(path).contains(QStringLiteral("flag")));
}

TEST(Preferences, ADamagedFileIsCopiedAsideBeforeItIsReplaced)
{
    test::XdgSandbox xdg;
    QString path = Preferences::domainPath(Preferences::standardDomain());
    // The text breaks off inside the word true. It is no JSON as a whole, so the key is not
    // rescued either and keys() comes back empty.
    writeFile(path, "{\"showDockBadge\": tru");
    // Capturing starts before construction because the constructor itself makes the copy and
    // prints the message.
    CaptureStdout();
    // The fixed clock gives the copy its suffix, which makes the file name predictable.
    Preferences prefs(path, [] { return qint64(1700000000); });
    QString printed = QString::fromStdString(GetCapturedStdout());
    EXPECT_TRUE(printed.contains(QStringLiteral("Sicherung angelegt: ") + path + QStringLiteral(".sicherung-1700000000")));
    EXPECT_TRUE(prefs.keys().isEmpty());
    prefs.setBool(QStringLiteral("showDockBadge"), true);
    prefs.flush();
    // Checked after the flush: the copy must still hold the damaged bytes although the file itself
    // has been replaced.
    EXPECT_EQ(readFile(path + QStringLiteral(".sicherung-1700000000")), "{\"showDockBadge\": tru");
    EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object().value("showDockBadge"), true);
}

// What a process killed before its writer ran leaves: the file of an earlier write and the
// changes since in the journal, the last one cut short when the kill came during its write.
TEST(Preferences, TheJournalOfAKilledProcessIsReplayedUpToItsLastWholeLineAndThenEmptied)
{
    test::XdgSandbox xdg;
    QString path = Preferences::domainPath(Preferences::standardDomain());
    writeFile(path, R"({"a":1,"gone":true})");
    // Replayed line by line over the file: a goes from 1 to 900001, the line without "v" removes
    // gone, and b is added. The last line has no line end and is dropped, so a stays 900001.
    writeFile(path + QStringLiteral(".journal"), "{\"k\":\"a\",\"v\":900001}\n{\"k\":\"gone\"}\n{\"k\":\"b\",\"v\":\"x\"}\n{\"k\":\"a\",\"v");
    {
        Preferences prefs(path);
        EXPECT_EQ(prefs.integerValue(QStringLiteral("a")), 900001);
        EXPECT_FALSE(prefs.contains(QStringLiteral("gone")));
        EXPECT_EQ(prefs.stringValue(QStringLiteral("b")), QStringLiteral("x"));
        // A cut last line is the normal trace of a kill and is not reported, unlike a broken line
        // in the middle, which the next test covers.
        EXPECT_FALSE(prefs.damagedNotice().has_value());
        // No setter has run yet, but the replayed changes count as unwritten, so this flush writes
        // the file and empties the journal.
        prefs.flush();
        EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object(), (QJsonObject{{"a", 900001}, {"b", "x"}}));
        EXPECT_EQ(readFile(path + QStringLiteral(".journal")), "");
        // Every change from now on is in the journal before the call returns.
        prefs.setInteger(QStringLiteral("a"), 2);
        // Read without a flush in between: the line has to be there as soon as the setter returns.
        EXPECT_EQ(readFile(path + QStringLiteral(".journal")), "{\"k\":\"a\",\"v\":2}\n");
    }
    // The destructor has written a = 2 to the file and emptied the journal, so the value read next
    // can only come from the file.
    EXPECT_EQ(readFile(path + QStringLiteral(".journal")), "");
    EXPECT_EQ(Preferences(path).integerValue(QStringLiteral("a")), 2);
}

TEST(Preferences, ADamagedJournalIsSetAsideAndTheStartGoesOn)
{
    test::XdgSandbox xdg;
    QString path = Preferences::domainPath(Preferences::standardDomain());
    QString journal = path + QStringLiteral(".journal");
    // The middle line is complete but no change. Replay stops there: a becomes 2, and the 3 after
    // the damage is not applied.
    const QByteArray damaged = "{\"k\":\"a\",\"v\":2}\nnot a change\n{\"k\":\"a\",\"v\":3}\n";
    writeFile(journal, damaged);
    Preferences prefs(path);
    // The changes before the damage count; the rest is in the copy.
    EXPECT_EQ(prefs.integerValue(QStringLiteral("a")), 2);
    ASSERT_TRUE(prefs.damagedNotice().has_value());
    EXPECT_TRUE(prefs.damagedNotice()->contains(QStringLiteral("de.local.ReziziRiza.json.journal"))) << prefs.damagedNotice()->toStdString();
    // This object runs on the real clock, so the copy's suffix is unknown and the name is matched
    // by pattern.
    QStringList copies = QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.journal.sicherung-*")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readFile(QFileInfo(path).absolutePath() + u'/' + copies.first()), damaged);
    prefs.setInteger(QStringLiteral("c"), 4);
    prefs.flush();
    EXPECT_EQ(readFile(journal), "");
    // A further start finds an empty journal and no damage, so the notice does not come back while
    // both values do.
    Preferences again(path);
    EXPECT_EQ(again.integerValue(QStringLiteral("a")), 2);
    EXPECT_EQ(again.integerValue(QStringLiteral("c")), 4);
    EXPECT_FALSE(again.damagedNotice().has_value());
}

TEST(Preferences, AFileThatCannotBeCopiedAsideIsNotOverwritten)
{
    test::XdgSandbox xdg;
    QString path = Preferences::domainPath(Preferences::standardDomain());
    // Valid JSON, but an array instead of an object, which counts as damaged too.
    writeFile(path, "[1, 2]");
    // A folder already has the name the copy would get at time 5, so making the copy fails.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".sicherung-5")));
    qint64 now = 5;
    CaptureStdout();
    // The clock reads now by reference; setting it to 6 below leads the next attempt to a free
    // name.
    Preferences prefs(path, [&] { return now; });
    prefs.setBool(QStringLiteral("a"), true);
    prefs.flush();
    QString printed = QString::fromStdString(GetCapturedStdout());
    EXPECT_TRUE(printed.contains(QStringLiteral("Speichern fehlgeschlagen (de.local.ReziziRiza.json): ")));
    EXPECT_EQ(readFile(path), "[1, 2]");
    EXPECT_EQ(prefs.boolValue(QStringLiteral("a")), true);  // kept in memory

    now = 6;
    // The next flush tries the copy again as .sicherung-6. It succeeds, so the file may be
    // replaced, and a, left over from the failed write, is written together with b.
    prefs.setBool(QStringLiteral("b"), true);
    prefs.flush();
    EXPECT_EQ(readFile(path + QStringLiteral(".sicherung-6")), "[1, 2]");
    QJsonObject written = QJsonDocument::fromJson(readFile(path)).object();
    EXPECT_EQ(written.value("a"), true);
    EXPECT_EQ(written.value("b"), true);
}

TEST(Preferences, AFolderThatCannotBeWrittenKeepsTheValuesInMemory)
{
    test::XdgSandbox xdg;
    QString path = Preferences::domainPath(Preferences::standardDomain());
    QString folder = QFileInfo(path).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    // Mode 0500 still lets the folder be read and entered, but no file can be created in it.
    ASSERT_EQ(::chmod(folder.toLocal8Bit().constData(), 0500), 0);
    Preferences prefs(path);
    {
        test::EnforcedFilePermissions enforced;
        CaptureStdout();
        prefs.setString(QStringLiteral("forwardEmail"), QStringLiteral("x@example.org"));
        prefs.flush();
        EXPECT_TRUE(QString::fromStdString(GetCapturedStdout())
                        .startsWith(QStringLiteral("Speichern fehlgeschlagen (de.local.ReziziRiza.json): ")));
    }
    ::chmod(folder.toLocal8Bit().constData(), 0700);
    EXPECT_EQ(prefs.stringValue(QStringLiteral("forwardEmail")), QStringLiteral("x@example.org"));
    EXPECT_FALSE(QFileInfo::exists(path));
    // The next change writes them all.
    prefs.setBool(QStringLiteral("showDockBadge"), true);
    prefs.flush();
    // Only showDockBadge was set since the failure, so finding the address here shows that the
    // failed change stayed pending.
    EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object().value("forwardEmail"), QStringLiteral("x@example.org"));
}

// Each finished file put in place as the preference file (a temporary one renamed onto it,
// or linked in under its name), seen by inotify.
class Replacements {
public:
    // Must be built before the writes it is to count. The folder is created first because inotify
    // can only watch what exists.
    explicit Replacements(const QString& path) : name_(QFileInfo(path).fileName().toLocal8Bit())
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Non-blocking, so that read() fails on an empty queue and ends the loop in count(). A
        // blocking descriptor would hang there when nothing was written.
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Watches the folder, not the file: a rename puts a new inode under the name, and a watch
        // on the old file would not follow it. IN_MOVED_TO reports the rename, IN_CREATE the
        // linking.
        inotify_add_watch(fd_, QFileInfo(path).absolutePath().toLocal8Bit().constData(), IN_MOVED_TO | IN_CREATE);
    }
    ~Replacements() { ::close(fd_); }

    // Drains the events queued since the last call and adds them to a running total. A second call
    // with nothing new therefore returns the same number, not 0.
    int count()
    {
        // The bytes are read through inotify_event pointers, hence the alignment. One event takes
        // at most 16 + 255 + 1 = 272 bytes, so many fit into one read.
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return count_;
            for (char* at = buffer; at < buffer + got;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                // Temporary files and the journal raise events in this folder too; only the
                // preference file's own name counts. An event without a name has len 0.
                if (event->len > 0 && name_ == event->name)
                    ++count_;
                // Events vary in length, and len already includes the padding after the name, so
                // this lands exactly on the next one.
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

private:
    QByteArray name_;
    int fd_ = -1;
    int count_ = 0;
};

TEST(Preferences, ABurstOfChangesIsOneWriteAndNothingOfItIsLost)
{
    test::XdgSandbox xdg;
    QString path = Preferences::domainPath(Preferences::standardDomain());
    Replacements replacements(path);
    // A delay no test waits for: only flush() and the destructor write here.
    Preferences prefs(path, {}, std::chrono::hours(1));
    for (int i = 0; i < 200; ++i)
        prefs.setString(QStringLiteral("user"), QStringLiteral("buero%1").arg(i));
    prefs.setBool(QStringLiteral("flag"), true);
    prefs.remove(QStringLiteral("flag"));
    // 202 changes were made by now and none has reached the file.
    EXPECT_EQ(replacements.count(), 0);
    prefs.flush();
    EXPECT_EQ(replacements.count(), 1);
    // Only the last of the 200 strings remains, and flag, set and then removed, leaves no trace.
    EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object(), (QJsonObject{{"user", "buero199"}}));
    prefs.flush();
    EXPECT_EQ(replacements.count(), 1) << "nothing new, nothing written";

    // With the usual delay the file follows by itself.
    {
        Preferences usual(Preferences::domainPath(Preferences::showcaseDomain()));
        usual.setInteger(QStringLiteral("port"), 5060);
        // Asks the file, not the object, which would answer 5060 from memory at once.
        EXPECT_TRUE(test::processEventsUntil([&] {
            return QJsonDocument::fromJson(readFile(usual.filePath())).object().value("port") == 5060;
        }, std::chrono::seconds(5)));
    }
}

TEST(Preferences, ValuesChangedRightBeforeTheObjectGoesAreWritten)
{
    test::XdgSandbox xdg;
    QString path = Preferences::domainPath(Preferences::standardDomain());
    for (int round = 0; round < 3; ++round) {
        {
            // With an hour's delay only the destructor can write in time. Each round stores a
            // different number, so a lost write shows as the previous round's value.
            Preferences prefs(path, {}, std::chrono::hours(1));
            prefs.setInteger(QStringLiteral("round"), round);
        }
        EXPECT_EQ(Preferences(path).integerValue(QStringLiteral("round")), round);
    }
    // Changes from several threads, the object gone right after the last.
    {
        // All four threads call setters on this one object without a lock of their own, so the
        // class has to keep them apart.
        Preferences prefs(path);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&prefs, t] {
                for (int i = 0; i < 50; ++i)
                    prefs.setInteger(QStringLiteral("t%1").arg(t), i);
            });
        // Joined before the scope ends, so no thread can touch prefs once its destructor runs.
        for (std::thread& thread : threads)
            thread.join();
    }
    Preferences read(path);
    // Each thread has its own key and counts from 0 to 49, so 49 is the final value whatever order
    // the threads ran in.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(read.integerValue(QStringLiteral("t%1").arg(t)), 49) << t;
}

TEST(Preferences, AReaderAlwaysFindsAWholeOlderOrNewerFile)
{
    test::XdgSandbox xdg;
    QString path = Preferences::domainPath(Preferences::standardDomain());
    // A value large enough that a torn write would show.
    const QString filler(20000, u'x');
    // Without a delay writes follow the changes closely, which gives the reader many replacements
    // to run into.
    Preferences prefs(path, {}, std::chrono::milliseconds(0));
    prefs.setObject(QStringLiteral("pair"), QJsonObject{{"a", 0}, {"b", 0}, {"filler", filler}});
    // The first file must be there before the reader starts, since a missing file would fail to
    // parse and count as torn.
    prefs.flush();
    std::atomic<bool> writing{true};
    // These need no atomics: only the reader touches them while it runs, and the test looks at
    // them after join(). Only writing is shared between running threads.
    int torn = 0, reads = 0;
    double last = 0;
    bool backwards = false;
    std::thread reader([&] {
        while (writing) {
            QJsonParseError error{};
            QJsonObject pair = QJsonDocument::fromJson(readFile(path), &error).object().value("pair").toObject();
            ++reads;
            // Both numbers come from the same i, so a mix of two versions shows as a difference,
            // and a cut file as a parse error or a wrong filler.
            if (error.error != QJsonParseError::NoError || pair.value("a") != pair.value("b") || pair.value("filler") != filler)
                ++torn;
            // The numbers only rise, from 0 to 300, so a smaller one than before means an older
            // file came back.
            backwards |= pair.value("a").toDouble() < last;
            last = pair.value("a").toDouble();
        }
    });
    for (int i = 1; i <= 300; ++i) {
        prefs.setObject(QStringLiteral("pair"), QJsonObject{{"a", i}, {"b", i}, {"filler", filler}});
        if (i % 30 == 0)
            prefs.flush();
    }
    prefs.flush();
    // Cleared after the last flush, and the reader is joined before its counters are read.
    writing = false;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_FALSE(backwards);
    EXPECT_EQ(QJsonDocument::fromJson(readFile(path)).object().value("pair").toObject().value("a"), 300);
}

} // namespace preferences_test
} // namespace rz
