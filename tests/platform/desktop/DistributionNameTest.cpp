// The distribution's name as texts show it in place of the other platform's system name.
#include "platform/desktop/DistributionName.h"
#include "support/TempDir.h"
#include "support/qt/FilesAndOutput.h"

#include <gtest/gtest.h>

namespace rz {
namespace distribution_name_test {

// Each case pairs a file's text with the name parse must find, or nullopt where it holds no usable
// one. In the fourth case the file itself contains NAME="Say \"Hi\" \$HOME"; the backslashes must
// go, and $HOME stays as text.
TEST(DistributionName, ReadsNameInEveryQuotingOsReleaseAllows)
{
    struct Case {
        const char* text;
        std::optional<QString> name;
    };
    const Case cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nID=debian\n",
         QStringLiteral("Debian GNU/Linux")},
        {"NAME=Fedora\n", QStringLiteral("Fedora")},
        {"NAME='openSUSE Tumbleweed'\n", QStringLiteral("openSUSE Tumbleweed")},
        {"NAME=\"Say \\\"Hi\\\" \\$HOME\"\n", QStringLiteral("Say \"Hi\" $HOME")},
        {"# NAME=Commented\nPRETTY_NAME=Only pretty\n", std::nullopt},
        {"NAME=\"\"\n", std::nullopt},
        {"", std::nullopt},
    };
    // The text goes into the failure message because it is all that tells the cases apart.
    for (const Case& c : cases)
        EXPECT_EQ(DistributionName::parse(c.text), c.name) << c.text;
}

TEST(DistributionName, TheVersionIsItsOwnKeyAndNotThePrettyOnes)
{
    const QByteArray debian = "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n";
    EXPECT_EQ(DistributionName::value(debian, "VERSION_ID"), QStringLiteral("12"));
    // Here VERSION comes first and the value has no quotes, so neither position nor quoting may
    // decide the result.
    EXPECT_EQ(DistributionName::value("VERSION=\"24.04 LTS\"\nVERSION_ID=24.04\n", "VERSION_ID"), QStringLiteral("24.04"));
    EXPECT_EQ(DistributionName::value("NAME=Arch\nBUILD_ID=rolling\n", "VERSION_ID"), std::nullopt);
    // NAME= occurs inside MY_NAME=, so a plain substring search would wrongly return x.
    EXPECT_EQ(DistributionName::value("MY_NAME=x\n", "NAME"), std::nullopt) << "a key is matched whole";
}

TEST(DistributionName, FirstReadableFileDecidesAndLinuxStandsInForNone)
{
    test::TempDir dir("rz-os-release");
    QString root = QString::fromStdString(dir.path().string());
    QString etc = root + QStringLiteral("/etc-os-release");
    QString lib = root + QStringLiteral("/lib-os-release");
    test::writeFile(lib, "NAME=\"Arch Linux\"\n");
    // The first path does not exist yet, so the search has to go on to the second.
    EXPECT_EQ(DistributionName::fromFiles({etc, lib}), QStringLiteral("Arch Linux"));
    // Now the first file is readable but has no NAME. The search ends there all the same, which
    // gives Linux and not the Arch Linux of the second file.
    test::writeFile(etc, "ID=unknown\n");
    EXPECT_EQ(DistributionName::fromFiles({etc, lib}), QStringLiteral("Linux"));
    EXPECT_EQ(DistributionName::fromFiles({root + QStringLiteral("/none")}), QStringLiteral("Linux"));
    EXPECT_FALSE(DistributionName::current().isEmpty());
}

} // namespace distribution_name_test
} // namespace rz
