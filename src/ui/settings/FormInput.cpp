/*
 * Checks typed form fields and returns a refusal text, or an empty string when the text may be
 * written. The port is parsed here digit by digit; the other fields are passed to the class that
 * owns the setting, and its optional answer is flattened to a string. A form can call the check
 * for its field directly or go through problem(), which picks the same check by name.
 */
#include "ui/settings/FormInput.h"

#include "router/FritzBoxSync.h"
#include "router/RouterAddress.h"
#include "store/account/SIPAccount.h"
#include "store/records/Blanks.h"

namespace rz {

namespace {

// QML gets a plain string, so "no problem" becomes the empty string.
QString text(const std::optional<QString>& problem)
{
    return problem.value_or(QString());
}

} // namespace

std::optional<int> FormInput::parsePort(const QString& typed)
{
    const QString digits = Blanks::trim(typed);
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        // Only ASCII digits pass, which refuses signs, inner blanks, grouping dots and the digits
        // of other scripts that QChar::isDigit() would accept.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // "5060" grows as 5, 50, 506, 5060. "70000" is refused at its fifth digit. Leading zeros
        // do not matter: "05060" is 5060 too.
        value = value * 10 + (c.unicode() - u'0');
        // Also ends a long text before it could overflow.
        if (value > 65535)
            return std::nullopt;
    }
    // The loop checks only the upper end, so "0" gets this far and is refused here.
    if (!SIPAccount::isValidPort(value))
        return std::nullopt;
    return int(value);
}

QString FormInput::formatPort(int port)
{
    return QString::number(port);
}

QString FormInput::portProblem(const QString& typed) const
{
    if (parsePort(typed))
        return QString();
    // Any text that is no port gets the account's message for a port out of range.
    return text(SIPAccount::portProblem(0));
}

QString FormInput::usernameProblem(const QString& typed) const
{
    return text(SIPAccount::usernameProblem(typed));
}

QString FormInput::registrarProblem(const QString& typed) const
{
    return text(SIPAccount::registrarProblem(typed));
}

QString FormInput::authNameProblem(const QString& typed) const
{
    return text(SIPAccount::authNameProblem(typed));
}

QString FormInput::displayNameProblem(const QString& typed) const
{
    return text(SIPAccount::displayNameProblem(typed));
}

QString FormInput::routerAddressProblem(const QString& typed) const
{
    return text(RouterAddress::problem(typed));
}

QString FormInput::routerUsernameProblem(const QString& typed) const
{
    return text(FritzBoxSync::usernameProblem(typed));
}

QString FormInput::problem(const QString& field, const QString& text) const
{
    using Check = QString (FormInput::*)(const QString&) const;
    // The names are matched exactly, case included. A new field needs a row here, or problem()
    // answers "" for it as if its text were fine.
    static const std::pair<QLatin1StringView, Check> checks[] = {
        {QLatin1StringView("port"), &FormInput::portProblem},
        {QLatin1StringView("username"), &FormInput::usernameProblem},
        {QLatin1StringView("registrar"), &FormInput::registrarProblem},
        {QLatin1StringView("authName"), &FormInput::authNameProblem},
        {QLatin1StringView("displayName"), &FormInput::displayNameProblem},
        {QLatin1StringView("routerAddress"), &FormInput::routerAddressProblem},
        {QLatin1StringView("routerUsername"), &FormInput::routerUsernameProblem},
    };
    for (const auto& [name, check] : checks)
        if (field == name)
            return (this->*check)(text);
    return QString();
}

} // namespace rz
