// Handing tel: links to the desktop's handler, in XDG folders of the test's own with fake
// handlers whose program records the arguments it was started with.
#include "platform/desktop/XdgPhoneHandoff.h"

#include "support/PeerProcess.h"
#include "QtPrinters.h"
#include "support/TempDir.h"
#include "support/qt/FilesAndOutput.h"
#include "support/qt/ScopedEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace rz {
namespace phone_handoff_test {

using namespace std::chrono_literals;
using Result = PhoneHandoff::Result;

class PhoneHandoffTest : public ::testing::Test {
protected:
    PhoneHandoffTest()
    {
        environment.set("XDG_CONFIG_HOME", folder("config").toUtf8());
        environment.set("XDG_CONFIG_DIRS", folder("etc").toUtf8());
        environment.set("XDG_DATA_HOME", folder("data").toUtf8());
        environment.set("XDG_DATA_DIRS", folder("share").toUtf8());
        environment.unset("XDG_CURRENT_DESKTOP");
    }

    QString folder(const QString& name) const { return QString::fromStdString((root / name.toStdString()).string()); }

    // A handler entry in `applications` (below data or share) whose program writes its
    // arguments, each ended by a NUL byte, to the file named after the handler.
    void installHandler(const QString& id, const QString& applications, const QString& exec = QStringLiteral("%u"))
    {
        const QString program = folder("bin/") + id;
        const QString record = recordOf(id);
        test::writeFile(program, ("#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + record + ".part'\n/bin/mv '" + record + ".part' '"
                                  + record + "'\n")
                                     .toUtf8());
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        test::writeFile(applications + "/" + id, ("[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + program + " "
                                                  + exec + "\nMimeType=x-scheme-handler/tel;\n")
                                                     .toUtf8());
    }

    QString recordOf(QString id) const { return folder("record-") + id.replace('/', '-'); }

    // The arguments the handler was started with, once it has written them.
    QStringList argumentsOf(const QString& id) const
    {
        const QString record = recordOf(id);
        if (!test::waitUntil([&] { return QFile::exists(record); }, 5s))
            return {"<not started>"};
        QStringList arguments;
        for (const QByteArray& argument : test::readFile(record).split('\0'))
            arguments.append(QString::fromUtf8(argument));
        arguments.removeLast(); // after the last NUL
        return arguments;
    }

    void writeList(const QString& path, const QByteArray& text) { test::writeFile(path, text); }

    test::TempDir root{"rz-handoff"};
    test::ScopedEnvironment environment;
    const QString ours = XdgPhoneHandoff::ownDesktopId();
};

TEST_F(PhoneHandoffTest, TheDefaultHandlerGetsTheLinkAsOneArgument)
{
    installHandler("fake-phone.desktop", folder("share/applications"));
    installHandler("other-phone.desktop", folder("share/applications"));
    writeList(folder("config/mimeapps.list"), "[Default Applications]\nx-scheme-handler/tel=other-phone.desktop;\n");

    EXPECT_EQ(XdgPhoneHandoff().open("tel:*310111"), Result::started);
    EXPECT_EQ(argumentsOf("other-phone.desktop"), QStringList{"tel:*310111"});
    EXPECT_FALSE(QFile::exists(recordOf("fake-phone.desktop")));
}

TEST_F(PhoneHandoffTest, OurOwnEntryIsSkippedForTheNextHandler)
{
    installHandler(ours, folder("data/applications"));
    installHandler("fake-phone.desktop", folder("share/applications"));
    writeList(folder("config/mimeapps.list"), "[Default Applications]\nx-scheme-handler/tel=" + ours.toUtf8() + ";\n");

    EXPECT_EQ(XdgPhoneHandoff().open("tel:0301234"), Result::started);
    EXPECT_EQ(argumentsOf("fake-phone.desktop"), QStringList{"tel:0301234"});
    EXPECT_FALSE(QFile::exists(recordOf(ours)));
}

TEST_F(PhoneHandoffTest, WithoutAnotherHandlerThereIsNone)
{
    EXPECT_EQ(XdgPhoneHandoff().open("tel:0301234"), Result::noHandler);
    installHandler(ours, folder("data/applications"));
    EXPECT_EQ(XdgPhoneHandoff().open("tel:0301234"), Result::noHandler);
    // A handler whose Exec line does not parse is no handler either.
    installHandler("broken-phone.desktop", folder("share/applications"), "'%u'");
    EXPECT_EQ(XdgPhoneHandoff().open("tel:0301234"), Result::noHandler);
    EXPECT_EQ(XdgPhoneHandoff().open("not a link"), Result::noHandler);
}

TEST_F(PhoneHandoffTest, ALinkFullOfShellCharactersArrivesVerbatim)
{
    installHandler("fake-phone.desktop", folder("share/applications"));
    const QString marker = folder("pwned");
    const QString link = "tel:030\"1'2;3$(touch " + marker + ")`touch " + marker + "` | & > " + marker + " %u %%";

    EXPECT_EQ(XdgPhoneHandoff().open(link), Result::started);
    EXPECT_EQ(argumentsOf("fake-phone.desktop"), QStringList{link});
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(PhoneHandoffTest, HandlersFollowTheMimeAppsRules)
{
    for (const char* id : {"a.desktop", "b.desktop", "c.desktop", "d.desktop", "e.desktop"})
        installHandler(id, folder("share/applications"));
    // Entries in subfolders have ids with "-"; a file in an earlier folder hides a later one.
    installHandler("vendor/f.desktop", folder("share/applications"));
    installHandler("e.desktop", folder("data/applications"), "--hidden %u\nHidden=true");
    environment.set("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    writeList(folder("config/gnome-mimeapps.list"), "[Default Applications]\nx-scheme-handler/tel=missing.desktop;c.desktop\n");
    writeList(folder("config/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/tel=b.desktop;\n"
              "[Added Associations]\nx-scheme-handler/tel=d.desktop;\n"
              "[Removed Associations]\nx-scheme-handler/tel=a.desktop;\n");
    writeList(folder("share/applications/mimeapps.list"),
              "[Added Associations]\nx-scheme-handler/tel=a.desktop;vendor-f.desktop;\nx-scheme-handler/mailto=e.desktop;\n");

    const QStringList handlers = XdgPhoneHandoff().handlers("x-scheme-handler/tel");
    QStringList ids;
    for (const QString& path : handlers)
        ids.append(path.mid(path.indexOf("/applications/") + 14));
    // Defaults by precedence (the desktop's own list first), then added associations, then
    // the entries' own claims; a removed one and the hidden one are left out.
    EXPECT_EQ(ids, (QStringList{"c.desktop", "b.desktop", "d.desktop", "vendor/f.desktop"}));

    EXPECT_EQ(XdgPhoneHandoff().open("TEL:0301"), Result::started);
    EXPECT_EQ(argumentsOf("c.desktop"), QStringList{"TEL:0301"});
}

} // namespace phone_handoff_test
} // namespace rz
