// Qt's own dialogs speak German: the catalogue of Qt's translations is found and answers the
// texts of the save dialog.
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

namespace rz {
namespace {

class QtTranslationsTest : public ::testing::Test {
protected:
    // The application object is shared by the tests of this process, so a translator left
    // installed would make the missing-catalogue test see German texts.
    void TearDown() override
    {
        // Finds translators whose parent is the application. The list is a separate copy, so
        // deleting its entries does not disturb the loop.
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

TEST_F(QtTranslationsTest, TheSaveDialogsTextsAreGerman)
{
    ASSERT_TRUE(installQtTranslations(*QCoreApplication::instance()));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Speichern"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    // The mnemonic's ampersand can sit at another letter in the translation, so it is removed
    // before comparing.
    EXPECT_TRUE(QCoreApplication::translate("QFileDialog", "File &name:").remove(u'&').startsWith(u"Dateiname"));
}

TEST_F(QtTranslationsTest, AMissingCatalogueLeavesQtsTextsAsTheyAre)
{
    EXPECT_FALSE(installQtTranslations(*QCoreApplication::instance(), QStringLiteral("/nonexistent")));
    // Without a translator, translate() returns the source text itself.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Save"));
}

} // namespace
} // namespace rz
