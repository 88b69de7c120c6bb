// The initials of an avatar, as a table over the kinds of names that reach it.
#include "ui/shared/AvatarInitials.h"

#include "support/qt/QStringPrinting.h"

#include <gtest/gtest.h>

namespace rz {
namespace initials_test {

struct Case {
    QString name;
    QString initials;
};

TEST(AvatarInitials, Table)
{
    const Case cases[] = {
        {QString(), "#"},                            // no name
        {"", "#"},                                   // the empty name
        {"   ", "#"},
        {"Anna Schmidt", "AS"},                      // first and family name
        {"anna schmidt", "AS"},                      // upper-cased
        {"Schmidt, Anna", "SA"},                     // family name first
        {"Schmidt,Anna", "SA"},
        {"Anna Maria Schmidt", "AM"},                // only the first two pieces count
        {"Anna", "A"},                               // one word, one letter
        {"110 Anna Schmidt", "A"},                   // a number contributes nothing
        {"+49 Anna", "A"},                           // nor a sign
        {"+49 30 1234567", "#"},                     // a telephone number
        {"0301234", "#"},
        {"  Anna ,, Schmidt ", "AS"},                // blanks and commas in a row
        {QString::fromUtf8("élodie Ørsted"), QString::fromUtf8("ÉØ")},
        {QString::fromUtf8("O\u0308zlem Yıldız"), QString::fromUtf8("O\u0308Y")},  // a letter with its combining mark
        {QString::fromUtf8("😀 Anna"), "A"},          // an emoji is no letter
        {QString::fromUtf8("Анна Иванова"), QString::fromUtf8("АИ")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AvatarInitials::initials(c.name).toStdString(), c.initials.toStdString()) << "„" << c.name.toStdString() << "“";
}

} // namespace initials_test
} // namespace rz
