/*
 * Wraps the call filter record for QML: text input is checked on the way in, and differences are
 * signalled on the way out. The setters hand their change to edit, while apply takes a whole new
 * record and emits a signal for each field that differs. Whether the chosen greeting exists is
 * cached beside the record, so apply and greetingsChanged both work it out again.
 */
#include "store/settings/CallFilterSettingsObject.h"

namespace rz {

// hasGreeting_ can read value_ here because base classes are initialised before members.
CallFilterSettingsObject::CallFilterSettingsObject(SettingsContext& context, CallFilterSettings value,
                                                   std::function<void(const CallFilterSettings&)> commit, QObject* parent)
    : SettingsObject(context, parent)
    , SettingsRecord(std::move(value), std::move(commit))
    , hasGreeting_(context.hasGreeting(value_.greetingID))
{
}

void CallFilterSettingsObject::setBlockAnonymous(bool on)
{
    edit([&](CallFilterSettings& f) { f.blockAnonymous = on; });
}

void CallFilterSettingsObject::setAction(const QString& action)
{
    auto checked = SettingsValues::raw<BlockAction>(action, QStringLiteral("Aktion"));
    if (refused(checked, &CallFilterSettingsObject::actionChanged))
        return;
    edit([&](CallFilterSettings& f) { f.action = valueOf(checked); });
}

void CallFilterSettingsObject::setGreetingID(const QString& id)
{
    auto checked = SettingsValues::greeting(id, context_);
    if (refused(checked, &CallFilterSettingsObject::greetingIDChanged))
        return;
    edit([&](CallFilterSettings& f) { f.greetingID = valueOf(checked); });
}

void CallFilterSettingsObject::apply(const CallFilterSettings& value)
{
    // Replaced before the first signal, so a slot that reads any getter sees the new record whole.
    CallFilterSettings old = std::exchange(value_, value);
    if (old.blockAnonymous != value.blockAnonymous)
        emit blockAnonymousChanged();
    if (old.action != value.action)
        emit actionChanged();
    if (old.greetingID != value.greetingID)
        emit greetingIDChanged();
    // A new greetingID can flip hasGreeting although the greetings themselves stayed the same.
    greetingsChanged();
}

void CallFilterSettingsObject::greetingsChanged()
{
    bool has = context_.hasGreeting(value_.greetingID);
    if (has == hasGreeting_)
        return;
    hasGreeting_ = has;
    emit hasGreetingChanged();
}

} // namespace rz
