#pragma once

#include "store/greetings/Greeting.h"
#include "store/settings/QuickActionContext.h"
#include "store/settings/QuickActionKind.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// One quick-action button of the call window.
struct QuickAction {
    QUuid id = QUuid::createUuid();
    QString alias;  // the caption the user chose
    QuickActionKind kind = QuickActionKind::record;
    std::optional<QUuid> greetingID;
    QString forwardNumber;
    bool showRinging = true;
    bool showWaiting = true;
    bool showInCall = true;

    static bool needsGreeting(QuickActionKind kind);
    // The short caption of a kind in a context; a ring-through button on a waiting call
    // carries the record caption, because it takes a message from the waiting caller.
    static QString shortTitle(QuickActionKind kind, QuickActionContext context);
    // What the button still lacks, in German, or nothing when it can be used.
    std::optional<QString> missing(const QList<Greeting>& greetings) const;
    // The number as it is dialled: only 0-9, "+", "*" and "#" are kept.
    static QString cleanNumber(const QString& number);
    // Why a forward number cannot be dialled as typed, or nothing. The call dials only the
    // digits, "+", "*" and "#" of it, so anything it would silently drop beyond blanks and the
    // usual separators ("-", "/", "(", ")", ".") is refused: letters would lose their meaning,
    // control and format characters hide what is dialled, digits of other scripts are not dialled.
    static std::optional<QString> numberProblem(const QString& number);

    // Field by field with a fallback per key; only a value that is no JSON object fails.
    static std::optional<QuickAction> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    bool operator==(const QuickAction&) const = default;
};

} // namespace rz
