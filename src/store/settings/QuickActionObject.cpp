/*
 * Exposes one quick-action button to QML, together with two texts derived from it: the name of its
 * greeting and what it still lacks. Both depend on the record and on the greetings in the context,
 * so they are cached and recomputed by greetingsChanged, which apply calls last. Setters pass
 * their change to edit; kind and greeting are checked first because they arrive as text.
 */
#include "store/settings/QuickActionObject.h"

namespace rz {

QuickActionObject::QuickActionObject(SettingsContext& context, QuickAction value, std::function<void(const QuickAction&)> commit,
                                     QObject* parent)
    : SettingsObject(context, parent)
    , SettingsRecord(std::move(value), std::move(commit))
{
    // Fills both caches without signals, so the first greetingsChanged reports real differences
    // and not the initial state.
    greetingName_ = context_.greetingName(value_.greetingID);
    missing_ = value_.missing(context_.greetings()).value_or(QString());
}

void QuickActionObject::setAlias(const QString& alias)
{
    // A caption that is too long is cut rather than refused.
    edit([&](QuickAction& a) { a.alias = SettingsValues::firstCharacters(alias, longestAlias); });
}

void QuickActionObject::setKind(const QString& kind)
{
    auto checked = SettingsValues::raw<QuickActionKind>(kind, QStringLiteral("Art von Knopf"));
    if (refused(checked, &QuickActionObject::kindChanged))
        return;
    edit([&](QuickAction& a) { a.kind = valueOf(checked); });
}

void QuickActionObject::setGreetingID(const QString& id)
{
    auto checked = SettingsValues::greeting(id, context_);
    if (refused(checked, &QuickActionObject::greetingIDChanged))
        return;
    edit([&](QuickAction& a) { a.greetingID = valueOf(checked); });
}

void QuickActionObject::setForwardNumber(const QString& number)
{
    // Stored unchecked, so a half-typed number is kept; what is wrong with it is told through
    // missing.
    edit([&](QuickAction& a) { a.forwardNumber = number; });
}

void QuickActionObject::setShowRinging(bool on)
{
    edit([&](QuickAction& a) { a.showRinging = on; });
}

void QuickActionObject::setShowWaiting(bool on)
{
    edit([&](QuickAction& a) { a.showWaiting = on; });
}

void QuickActionObject::setShowInCall(bool on)
{
    edit([&](QuickAction& a) { a.showInCall = on; });
}

void QuickActionObject::apply(const QuickAction& value)
{
    // The id is not compared: reconcileById matches objects to records by id, so the new record
    // carries the same one.
    QuickAction old = std::exchange(value_, value);
    if (old.alias != value.alias)
        emit aliasChanged();
    if (old.kind != value.kind)
        emit kindChanged();
    if (old.greetingID != value.greetingID)
        emit greetingIDChanged();
    if (old.forwardNumber != value.forwardNumber)
        emit forwardNumberChanged();
    if (old.showRinging != value.showRinging)
        emit showRingingChanged();
    if (old.showWaiting != value.showWaiting)
        emit showWaitingChanged();
    if (old.showInCall != value.showInCall)
        emit showInCallChanged();
    // Comes after value_ is replaced, since missing depends on alias, kind, greeting and number,
    // and any of them may just have changed.
    greetingsChanged();
}

void QuickActionObject::greetingsChanged()
{
    QString name = context_.greetingName(value_.greetingID);
    if (name != greetingName_) {
        greetingName_ = name;
        emit greetingNameChanged();
    }
    // Compared apart from the name, because either can change alone: renaming a greeting leaves
    // missing as it was.
    QString missing = value_.missing(context_.greetings()).value_or(QString());
    if (missing != missing_) {
        missing_ = missing;
        emit missingChanged();
    }
}

} // namespace rz
