/*
 * Lets QML edit one rule, kept in value_. Setters that take text check it first and change the
 * rule through edit(); apply() works the other way, taking a whole new rule and emitting signals
 * for the fields that differ. hasGreeting_ caches the context's answer for the current ID, so it
 * has to be refreshed after a new rule as well as after a change to the greetings.
 */
#include "store/settings/AnnouncementRuleObject.h"

#include "store/settings/AnnouncementAction.h"

namespace rz {

AnnouncementRuleObject::AnnouncementRuleObject(SettingsContext& context, AnnouncementRule value,
                                               std::function<void(const AnnouncementRule&)> commit, QObject* parent)
    : SettingsObject(context, parent)
    , SettingsRecord(std::move(value), std::move(commit))
    , hasGreeting_(context.hasGreeting(value_.greetingID))
{
}

void AnnouncementRuleObject::setEnabled(bool on)
{
    edit([&](AnnouncementRule& rule) { rule.enabled = on; });
}

void AnnouncementRuleObject::setGreetingID(const QString& id)
{
    auto checked = SettingsValues::greeting(id, context_);
    // A refused text returns before edit(), so the rule keeps its former greeting.
    if (refused(checked, &AnnouncementRuleObject::greetingIDChanged))
        return;
    edit([&](AnnouncementRule& rule) { rule.greetingID = valueOf(checked); });
}

void AnnouncementRuleObject::setAction(const QString& action)
{
    auto checked = SettingsValues::raw<AnnouncementAction>(action, QStringLiteral("Aktion"));
    if (refused(checked, &AnnouncementRuleObject::actionChanged))
        return;
    edit([&](AnnouncementRule& rule) { rule.action = valueOf(checked); });
}

void AnnouncementRuleObject::apply(const AnnouncementRule& value)
{
    // Replaced before the first signal, so that a handler reading several properties sees the new
    // rule throughout.
    AnnouncementRule old = std::exchange(value_, value);
    if (old.enabled != value.enabled)
        emit enabledChanged();
    if (old.greetingID != value.greetingID)
        emit greetingIDChanged();
    if (old.action != value.action)
        emit actionChanged();
    // Comes after the exchange because it looks up the new ID.
    greetingsChanged();
}

void AnnouncementRuleObject::greetingsChanged()
{
    bool has = context_.hasGreeting(value_.greetingID);
    if (has == hasGreeting_)
        return;
    hasGreeting_ = has;
    emit hasGreetingChanged();
}

} // namespace rz
