// The mail and file-manager hand-offs: stub xdg-email and xdg-open alone on PATH record their
// arguments, a fake file manager on a private bus records ShowItems; each way makes exactly
// the call it should, and values never leave their argument or field.
#include "platform/desktop/DBusFileReveal.h"
#include "platform/desktop/XdgMailComposer.h"
#include "support/qt/PrivateBus.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/qt/ScopedEnvironment.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace rz {
namespace mail_hand_off_test {

using namespace std::chrono_literals;

// Stub programs in a folder of their own that is all of PATH; each writes its arguments,
// NUL-separated, to "<name>.args" beside it.
class StubPrograms {
public:
    // Only the programs named here can be found through PATH, so a test takes one away by leaving
    // it out.
    explicit StubPrograms(const QStringList& names)
    {
        for (const QString& name : names) {
            QFile script(dir.filePath(name));
            script.open(QIODevice::WriteOnly);
            // The shell receives \0 in the format and printf turns it into a NUL after each
            // argument. "$@" keeps arguments with spaces or line breaks whole, and $0 is the
            // stub's own path, which puts the record beside it.
            script.write("#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$0.args\"\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        environment.set("PATH", QFile::encodeName(dir.path()));
    }

    // The arguments one stub was called with; nothing when it was not called (bounded wait).
    std::optional<QStringList> calls(const QString& name) const
    {
        QString file = dir.filePath(name + QStringLiteral(".args"));
        // The stub is a process of its own and may still be starting when the code under test
        // returns, hence the wait.
        if (!test::processEventsUntil([&] { return QFile::exists(file); }, 3s))
            return std::nullopt;
        QByteArray bytes;
        // The shell creates the file before printf fills it, so existence alone is not enough: the
        // file is read again until it ends with a NUL.
        test::processEventsUntil([&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            bytes = f.readAll();
            return bytes.endsWith('\0');
        }, 3s);
        QStringList arguments;
        for (const QByteArray& part : bytes.split('\0'))
            arguments.append(QString::fromUtf8(part));
        // Every argument ends with a NUL, so "a\0b\0" splits into a, b and an empty part, which is
        // dropped.
        arguments.removeLast();
        return arguments;
    }

    // Looks once and does not wait, unlike calls.
    bool called(const QString& name) const { return QFile::exists(dir.filePath(name + QStringLiteral(".args"))); }

    // Declared before environment and therefore destroyed after it, so the folder outlives the
    // object that set PATH to it.
    QTemporaryDir dir;
    test::ScopedEnvironment environment;
};

// org.freedesktop.FileManager1 on a bus: records every ShowItems.
class FakeFileManager : public QDBusVirtualObject {
public:
    // A virtual object gets the raw messages for its path and has to send the reply itself.
    // Returning false leaves any other call unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() == QStringLiteral("ShowItems")) {
            shown.append(message.arguments().value(0).toStringList());
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
    QString introspect(const QString&) const override { return {}; }

    QList<QStringList> shown;
};

// Takes the place of the file manager for the composer and reports success for every path, so a
// test can tell whether the attachment was shown.
struct RecordingReveal : FileReveal {
    bool show(const QString& path) override
    {
        shown.append(path);
        return true;
    }
    QStringList shown;
};

// The values are full of characters that mean something in a link: an unescaped "&bcc=" in the
// body would become a field of its own, and "#" would cut off the rest. The "%0A" is literal text
// and must not turn into a line break, while the real line break must survive.
const MailDraft tricky{
    QStringLiteral("büro@example.org"), QStringLiteral("Nachricht von A&B? #1 100% „Müller“ – 16.12.2026, 14:05"),
    QStringLiteral("Von: A&B?subject=x&bcc=y@z.de\nZeile 2 %0A #frag „Zitat“ äöü"), QStringLiteral("/daten/Nachrichten/a b.wav")};

TEST(MailHandOff, XdgEmailGetsTheDraftAsSeparateArgumentsWithTheAttachment)
{
    StubPrograms stubs({QStringLiteral("xdg-email"), QStringLiteral("xdg-open")});
    RecordingReveal files;
    XdgMailComposer composer(files);
    EXPECT_EQ(composer.compose(tricky), MailComposer::Result::opened);
    EXPECT_EQ(stubs.calls(QStringLiteral("xdg-email")),
              (QStringList{"--utf8", "--subject", tricky.subject, "--body", tricky.body, "--attach", tricky.attachment,
                           tricky.recipient}));
    EXPECT_FALSE(stubs.called(QStringLiteral("xdg-open")));
    EXPECT_TRUE(files.shown.isEmpty());

    MailDraft noRecipient = tricky;
    noRecipient.recipient.clear();
    // Without this, calls would find the first run's record and return its arguments at once.
    QFile::remove(stubs.dir.filePath(QStringLiteral("xdg-email.args")));
    composer.compose(noRecipient);
    // An empty recipient must drop the last argument altogether, not pass an empty string.
    EXPECT_EQ(stubs.calls(QStringLiteral("xdg-email")),
              (QStringList{"--utf8", "--subject", tricky.subject, "--body", tricky.body, "--attach", tricky.attachment}));
}

// A link cannot carry the attachment here, so the result says so and the file is shown for the
// user to attach by hand.
TEST(MailHandOff, WithoutXdgEmailAMailtoLinkKeepsEveryValueInItsFieldAndTheRecordingIsShown)
{
    StubPrograms stubs({QStringLiteral("xdg-open")});
    RecordingReveal files;
    XdgMailComposer composer(files);
    EXPECT_EQ(composer.compose(tricky), MailComposer::Result::openedWithoutAttachment);
    std::optional<QStringList> opened = stubs.calls(QStringLiteral("xdg-open"));
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->size(), 1);
    // Strict mode rejects a badly encoded link, where the tolerant default would repair it and
    // hide the mistake.
    QUrl link(opened->first(), QUrl::StrictMode);
    ASSERT_TRUE(link.isValid());
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path(QUrl::FullyDecoded), tricky.recipient);
    QUrlQuery query(link);
    // Subject and body only: the "&bcc=" and "?subject=" inside the body must not have become
    // further fields.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), tricky.subject);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), tricky.body);
    EXPECT_FALSE(opened->first().contains(u'#'));
    EXPECT_EQ(files.shown, QStringList{tricky.attachment});
}

// PATH is an empty folder here, so both ways fail, and the file must not be shown either.
TEST(MailHandOff, WithoutAnyMailProgramNothingHappens)
{
    StubPrograms stubs({});
    RecordingReveal files;
    XdgMailComposer composer(files);
    EXPECT_EQ(composer.compose(tricky), MailComposer::Result::unavailable);
    EXPECT_TRUE(files.shown.isEmpty());
}

TEST(FileRevealTest, AFileManagerOnTheBusShowsTheFileElseXdgOpenGetsItsFolder)
{
    test::PrivateBus bus(test::PrivateBus::quietConfig());
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("rz-reveal-client"));
    StubPrograms stubs({QStringLiteral("xdg-open")});
    QTemporaryDir data;
    QString file = data.filePath(QStringLiteral("Nachricht 1 #ä.wav"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);

    // No file manager on the bus: its folder is opened.
    DBusFileReveal reveal(client);
    EXPECT_TRUE(reveal.show(file));
    // The argument is the URL of the folder, not of the file.
    EXPECT_EQ(stubs.calls(QStringLiteral("xdg-open")), QStringList{QUrl::fromLocalFile(data.path()).toString(QUrl::FullyEncoded)});

    // The first half left this record behind; it has to go so that the check for xdg-open below
    // speaks only of the second call.
    QFile::remove(stubs.dir.filePath(QStringLiteral("xdg-open.args")));
    QDBusConnection managerBus = QDBusConnection::connectToBus(bus.address(), QStringLiteral("rz-reveal-manager"));
    FakeFileManager manager;
    ASSERT_TRUE(managerBus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
    ASSERT_TRUE(managerBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    EXPECT_TRUE(reveal.show(file));
    // The fake may handle the call after show has returned, so events run until it is recorded.
    ASSERT_TRUE(test::processEventsUntil([&] { return !manager.shown.isEmpty(); }, 3s));
    // The URL is fully encoded: "Nachricht 1 #ä.wav" ends it as "Nachricht%201%20%23%C3%A4.wav".
    EXPECT_EQ(manager.shown, QList<QStringList>{QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)}});
    EXPECT_FALSE(stubs.called(QStringLiteral("xdg-open")));
    // The fake leaves the bus before it goes out of scope. Both connections are then closed by
    // name, since QtDBus keeps them open beyond the local handles.
    managerBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    managerBus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("rz-reveal-manager"));
    QDBusConnection::disconnectFromBus(QStringLiteral("rz-reveal-client"));
}

} // namespace mail_hand_off_test
} // namespace rz
