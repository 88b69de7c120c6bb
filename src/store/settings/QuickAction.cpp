/*
 * Holds the rules for one quick-action button: its captions, whether it is complete, how its
 * forward number is reduced for dialling, and its JSON form. The completeness check builds on the
 * other helpers, asking needsGreeting about the kind and passing the number through numberProblem
 * before cleanNumber. Reading is lenient field by field, so a damaged button still loads and its
 * gaps show up in the completeness check.
 */
#include "store/settings/QuickAction.h"

#include "store/records/Blanks.h"
#include "store/files/JsonFields.h"

#include <algorithm>

namespace rz {

// The two other kinds, forward and reject, count as complete without a greeting.
bool QuickAction::needsGreeting(QuickActionKind kind)
{
    return kind == QuickActionKind::record || kind == QuickActionKind::hangUp || kind == QuickActionKind::ringThrough;
}

QString QuickAction::shortTitle(QuickActionKind kind, QuickActionContext context)
{
    switch (kind) {
    case QuickActionKind::record:
        return QStringLiteral("Ansage + Anrufbeantworter");
    case QuickActionKind::hangUp:
        return QStringLiteral("Ansage, dann auflegen");
    case QuickActionKind::ringThrough:
        switch (context) {
        case QuickActionContext::ringing:
            return QStringLiteral("Ansage, dann zu mir");
        case QuickActionContext::waiting:
            return QStringLiteral("Ansage + Anrufbeantworter");
        case QuickActionContext::inCall:
            return QStringLiteral("Ansage, dann weiter sprechen");
        }
        // Reached when the context matches none of the inner cases; the caption is then the empty
        // string at the end.
        break;
    case QuickActionKind::forward:
        return context == QuickActionContext::inCall ? QStringLiteral("Gespräch übergeben") : QStringLiteral("Weiterleiten");
    case QuickActionKind::reject:
        return context == QuickActionContext::inCall ? QStringLiteral("Auflegen") : QStringLiteral("Ablehnen");
    }
    return {};
}

// Gives the first problem found, in the order name, greeting, number, so the user gets one message
// at a time.
std::optional<QString> QuickAction::missing(const QList<Greeting>& greetings) const
{
    if (Blanks::trim(alias).isEmpty())
        return QStringLiteral("Bitte einen Namen für den Knopf eingeben.");
    if (needsGreeting(kind)) {
        // An id whose greeting is no longer in the list counts the same as no greeting. The test
        // of greetingID comes first because the lambda dereferences it.
        bool found = greetingID && std::any_of(greetings.begin(), greetings.end(), [&](const Greeting& g) {
                         return g.id == *greetingID;
                     });
        if (!found)
            return QStringLiteral("Bitte eine Ansage wählen.");
    }
    if (kind == QuickActionKind::forward) {
        // Has to run before the length check: "0171x234" cleans to the seven digits 0171234 and
        // would pass as long enough, with the letter lost.
        if (std::optional<QString> problem = numberProblem(forwardNumber))
            return problem;
    }
    // Counts what is left after cleaning, so "1 - 2" has length 2 and is refused. An empty number
    // is caught here too, as numberProblem finds nothing wrong with it.
    if (kind == QuickActionKind::forward && cleanNumber(forwardNumber).size() < 3)
        return QStringLiteral("Bitte die Nummer eingeben, an die weitergeleitet wird.");
    return std::nullopt;
}

// Keeps the order of the characters and drops the rest without notice: "030 / 12-34" becomes
// "0301234". The range test on '0' to '9' leaves out digits of other scripts, which QChar::isDigit
// would accept.
QString QuickAction::cleanNumber(const QString& number)
{
    QString clean;
    for (QChar c : number) {
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'*' || c == u'#')
            clean.append(c);
    }
    return clean;
}

std::optional<QString> QuickAction::numberProblem(const QString& number)
{
    // Must accept everything cleanNumber keeps; the further characters here are those it may drop.
    // A sign added to one list needs a look at the other.
    auto allowed = [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'*' || c == u'#' || Blanks::isBlank(c) || c == u'-'
               || c == u'/' || c == u'(' || c == u')' || c == u'.';
    };
    if (!std::all_of(number.begin(), number.end(), allowed))
        return QStringLiteral("Die Nummer darf nur Ziffern, Leerzeichen und + * # - / ( ) . enthalten.");
    return std::nullopt;
}

std::optional<QuickAction> QuickAction::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    JsonFields f(value);
    QuickAction a;
    // A button without a readable id gets a fresh one, so reading the same JSON twice gives two
    // different ids.
    a.id = JsonFields::tolerant([&] { return f.uuid(QStringLiteral("id")); }).value_or(QUuid::createUuid());
    a.alias = JsonFields::tolerant([&] { return f.string(QStringLiteral("alias")); }).value_or(QString());
    // An unreadable kind becomes reject, unlike the default of a newly built button, which is
    // record.
    a.kind = JsonFields::tolerant([&] { return f.enumeration<QuickActionKind>(QStringLiteral("kind")); }).value_or(QuickActionKind::reject);
    // No value_or here: an empty optional is itself the fallback and means no greeting.
    a.greetingID = JsonFields::tolerant([&] { return f.uuid(QStringLiteral("greetingID")); });
    a.forwardNumber = JsonFields::tolerant([&] { return f.string(QStringLiteral("forwardNumber")); }).value_or(QString());
    a.showRinging = JsonFields::tolerant([&] { return f.boolean(QStringLiteral("showRinging")); }).value_or(true);
    a.showWaiting = JsonFields::tolerant([&] { return f.boolean(QStringLiteral("showWaiting")); }).value_or(true);
    a.showInCall = JsonFields::tolerant([&] { return f.boolean(QStringLiteral("showInCall")); }).value_or(true);
    return a;
}

QJsonObject QuickAction::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), JsonFields::uuidText(id));
    o.insert(QStringLiteral("alias"), alias);
    o.insert(QStringLiteral("kind"), rawValue(kind));
    // The key is left out when there is no greeting, and reading takes a missing key as none.
    if (greetingID)
        o.insert(QStringLiteral("greetingID"), JsonFields::uuidText(*greetingID));
    o.insert(QStringLiteral("forwardNumber"), forwardNumber);
    o.insert(QStringLiteral("showRinging"), showRinging);
    o.insert(QStringLiteral("showWaiting"), showWaiting);
    o.insert(QStringLiteral("showInCall"), showInCall);
    return o;
}

} // namespace rz
