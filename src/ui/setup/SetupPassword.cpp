/*
 * Draws nine letters and then three digits, each independently so that repeats can occur, and
 * shuffles the twelve. The overload without an argument only supplies the system generator; the
 * other does the work with the generator it is given.
 */
#include "ui/setup/SetupPassword.h"

#include <QRandomGenerator>

#include <utility>

namespace rz {

QString SetupPassword::letters()
{
    return QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ");
}

QString SetupPassword::digits()
{
    return QStringLiteral("23456789");
}

QString SetupPassword::make()
{
    return make(*QRandomGenerator::system());
}

QString SetupPassword::make(QRandomGenerator& random)
{
    const QString letterSet = letters();
    const QString digitSet = digits();
    QString password;
    password.reserve(12);
    // bounded() excludes its upper limit, so with 48 letters the index runs from 0 to 47 and at()
    // stays in range.
    for (int i = 0; i < 9; ++i)
        password.append(letterSet.at(random.bounded(int(letterSet.size()))));
    for (int i = 0; i < 3; ++i)
        password.append(digitSet.at(random.bounded(int(digitSet.size()))));
    // Fisher–Yates: every order of the twelve equally likely.
    for (int i = int(password.size()) - 1; i > 0; --i)
        std::swap(password[i], password[random.bounded(i + 1)]);
    // By now the shuffle has undone the fixed order of letters before digits.
    return password;
}

} // namespace rz
