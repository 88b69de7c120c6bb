/*
 * Exposes one section to QML and keeps one child object per button. A change in a child travels
 * upwards through the callback makeAction gives it, which writes the button into this section's
 * record by way of edit. A new record travels downwards through apply, which reuses the child
 * objects by id.
 */
#include "store/settings/QuickActionSectionObject.h"

#include "store/settings/ObjectsById.h"
#include "store/settings/QuickActionsEditor.h"

namespace rz {

QuickActionSectionObject::QuickActionSectionObject(SettingsContext& context, QuickActionSection value,
                                                   std::function<void(const QuickActionSection&)> commit, QObject* parent)
    : SettingsObject(context, parent)
    , SettingsRecord(std::move(value), std::move(commit))
{
    for (const QuickAction& action : value_.actions)
        actions_.append(makeAction(action));
}

QuickActionObject* QuickActionSectionObject::makeAction(const QuickAction& action)
{
    // The callback outlives the action reference, so it holds a copy of the id. An index would go
    // wrong once buttons are moved.
    QUuid id = action.id;
    return new QuickActionObject(
        context_, action,
        [this, id](const QuickAction& changed) {
            edit([&](QuickActionSection& section) {
                for (QuickAction& a : section.actions) {
                    // If the button is gone by now, nothing matches and the list stays as it is.
                    if (a.id == id) {
                        a = changed;
                        break;
                    }
                }
            });
        },
        this);
}

void QuickActionSectionObject::setName(const QString& name)
{
    edit([&](QuickActionSection& section) { section.name = QuickActionsEditor::firstCharacters(name, longestName); });
}

void QuickActionSectionObject::setCollapsed(bool on)
{
    edit([&](QuickActionSection& section) { section.collapsed = on; });
}

void QuickActionSectionObject::apply(const QuickActionSection& value)
{
    QuickActionSection old = std::exchange(value_, value);
    if (old.name != value.name)
        emit nameChanged();
    if (old.collapsed != value.collapsed)
        emit collapsedChanged();
    // Kept buttons get their new values inside this call and signal them themselves.
    // actionsChanged goes out for an added, removed or moved button, such as A, B becoming B, A,
    // but not for a changed caption.
    if (reconcileById(actions_, value.actions, [this](const QuickAction& action) { return makeAction(action); }))
        emit actionsChanged();
}

// The section caches nothing about greetings itself, so it just passes the news on.
void QuickActionSectionObject::greetingsChanged()
{
    for (QuickActionObject* action : actions_)
        action->greetingsChanged();
}

} // namespace rz
