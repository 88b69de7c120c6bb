/*
 * Judges the texts and the port of a SIP account and converts the account to and from JSON. The
 * text checks share textProblem and differ in label, quotes, the single-word rule and the length
 * limit; they return a message and change nothing. Reading ends either in a whole account or in
 * nothing, because a RecordReadError from any field discards what was filled in so far.
 */
#include "store/account/SIPAccount.h"

#include "store/records/Blanks.h"
#include "store/files/JsonFields.h"
#include "store/settings/SettingsValues.h"

#include <algorithm>
#include <cmath>

namespace rz {

QString SIPAccount::defaultDisplayName()
{
    return QStringLiteral("ReziziRiza");
}

QString SIPAccount::defaultRegistrar()
{
    return QStringLiteral("fritz.box");
}

bool SIPAccount::isComplete() const
{
    return !Blanks::trim(username).isEmpty() && !password.isEmpty() && !Blanks::trim(registrar).isEmpty();
}

std::optional<QString> SIPAccount::portProblem(qint64 port)
{
    if (isValidPort(port))
        return std::nullopt;
    return QStringLiteral("Der Port muss eine Zahl zwischen 1 und 65535 sein.");
}

namespace {

// The first rule broken gives the message, in this order: characters unfit for a header, a space
// inside a single word, then the length.
std::optional<QString> textProblem(const QString& text, const QString& label, bool quotesAllowed, bool word,
                                   qsizetype maxLength)
{
    const SettingsValues::Checked<QString> checked = SettingsValues::headerText(text, label, quotesAllowed);
    if (const auto* refusal = std::get_if<SettingsValues::Refusal>(&checked))
        return refusal->message;
    // Trimmed first, so that "anna " passes as one word while "an na" is refused.
    const QString inner = Blanks::trim(text);
    if (word && std::any_of(inner.begin(), inner.end(), [](QChar c) { return c.isSpace(); }))
        return QStringLiteral("„%1“ darf keine Leerzeichen enthalten.").arg(label);
    // Counts the untrimmed text in QChar units: 256 letters and one trailing blank make 257 and
    // are refused at a limit of 256.
    if (text.size() > maxLength)
        return QStringLiteral("„%1“ ist zu lang (höchstens %2 Zeichen).").arg(label).arg(maxLength);
    return std::nullopt;
}

} // namespace

std::optional<QString> SIPAccount::displayNameProblem(const QString& text)
{
    return textProblem(text, QStringLiteral("Anzeigename"), true, false, maxTextLength);
}

std::optional<QString> SIPAccount::usernameProblem(const QString& text)
{
    return textProblem(text, QStringLiteral("Benutzername"), false, true, maxTextLength);
}

std::optional<QString> SIPAccount::registrarProblem(const QString& text)
{
    return textProblem(text, QStringLiteral("Registrar"), false, true, maxHostLength);
}

std::optional<QString> SIPAccount::authNameProblem(const QString& text)
{
    return textProblem(text, QStringLiteral("Authentifizierungsname"), false, true, maxTextLength);
}

std::optional<SIPAccount> SIPAccount::fromJson(const QJsonValue& value)
{
    try {
        JsonFields f(value);
        SIPAccount a;
        a.displayName = f.optionalString(QStringLiteral("displayName")).value_or(defaultDisplayName());
        // Accounts saved under the former product name carry its default display name.
        if (a.displayName == QStringLiteral("Ravel Quinte"))
            a.displayName = defaultDisplayName();
        a.username = f.optionalString(QStringLiteral("username")).value_or(QString());
        a.registrar = f.optionalString(QStringLiteral("registrar")).value_or(defaultRegistrar());
        if (f.has(QStringLiteral("port"))) {
            double port = f.number(QStringLiteral("port"));
            // A fraction such as 5060.5 fails the whole account, whereas a whole number out of
            // range only falls back to the default port.
            if (port != std::trunc(port))
                throw RecordReadError(QStringLiteral("port is no whole number"));
            // Clamped before the cast because converting a double that qint64 cannot hold is
            // undefined. The bounds lie outside the valid range, so a bad port stays bad: 1e30
            // becomes 70000 and gives 5060, while 5062 passes unchanged.
            a.port = isValidPort(static_cast<qint64>(std::clamp(port, -1.0, 70000.0))) ? static_cast<int>(port) : defaultPort;
        }
        a.autoConnect = f.optionalBool(QStringLiteral("autoConnect")).value_or(true);
        a.authName = f.optionalString(QStringLiteral("authName")).value_or(QString());
        return a;
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

QJsonObject SIPAccount::toJson() const
{
    QJsonObject o;
    // The keys must be spelled as in fromJson. Every key is optional there, so a mismatch would
    // raise no error and quietly load the default.
    o.insert(QStringLiteral("displayName"), displayName);
    o.insert(QStringLiteral("username"), username);
    o.insert(QStringLiteral("registrar"), registrar);
    o.insert(QStringLiteral("port"), port);
    o.insert(QStringLiteral("autoConnect"), autoConnect);
    o.insert(QStringLiteral("authName"), authName);
    return o;
}

} // namespace rz
