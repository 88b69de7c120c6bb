// The help page speaks the program's own words: it says "du" like every other text, and every
// place it names in the settings ("Einstellungen → …") is the title of a settings page.
#include "ui/settings/SettingsCatalogue.h"

#include <QFile>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace rz {
namespace help_page_test {

QString helpPage()
{
    QFile file(QStringLiteral(RZ_HELP_PAGE));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << RZ_HELP_PAGE;
    QString text = QString::fromUtf8(file.readAll());
    // As the browser shows it: line breaks inside a sentence are blanks, entities characters.
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

QStringList settingsTitles()
{
    QStringList titles;
    const QMetaEnum pages = QMetaEnum::fromType<SettingsPageEnum::Value>();
    for (int i = 0; i < pages.keyCount(); ++i)
        titles.append(SettingsCatalogue::title(SettingsPage(pages.value(i))));
    return titles;
}

TEST(HelpPageTest, EverySettingsPageItNamesExists)
{
    const QString page = helpPage();
    const QStringList titles = settingsTitles();
    const QRegularExpression named(QStringLiteral("Einstellungen → ([^<]+)</em>"));
    int found = 0;
    for (const QRegularExpressionMatch& match : named.globalMatch(page)) {
        ++found;
        EXPECT_TRUE(titles.contains(match.captured(1).trimmed())) << qPrintable(match.captured(1));
    }
    EXPECT_GE(found, 3);
    // The settings and the tray's own words, not older ones.
    for (const char* former : {"Telefonleitung", "Statussymbol"})
        EXPECT_FALSE(page.contains(QString::fromUtf8(former))) << former;
}

TEST(HelpPageTest, ItSaysDuLikeTheProgram)
{
    const QRegularExpression formal(QStringLiteral("\\b(Sie|Ihnen|Ihr|Ihre|Ihren|Ihrem|Ihrer|Ihres)\\b"));
    const QRegularExpressionMatch match = formal.match(helpPage());
    EXPECT_FALSE(match.hasMatch()) << qPrintable(match.captured(0));
}

} // namespace help_page_test
} // namespace rz
