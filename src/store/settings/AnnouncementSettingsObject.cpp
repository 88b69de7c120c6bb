/*
 * Connects the settings value with QML. A change to a plain field goes from its setter through
 * edit(); a change inside a rule goes from the rule object through its commit function into the
 * same edit(), so both take one path. New values from outside enter through apply(), which hands
 * each rule its part and signals the plain fields that differ.
 */
#include "store/settings/AnnouncementSettingsObject.h"

namespace rz {

// The bases are initialised before the members, so context_ and value_ are ready when makeRule()
// reads them.
AnnouncementSettingsObject::AnnouncementSettingsObject(SettingsContext& context, AnnouncementSettings value,
                                                       std::function<void(const AnnouncementSettings&)> commit,
                                                       QObject* parent)
    : SettingsObject(context, parent)
    , SettingsRecord(std::move(value), std::move(commit))
    , immediate_(makeRule(&AnnouncementSettings::immediate))
    , noAnswer_(makeRule(&AnnouncementSettings::noAnswer))
    , busy_(makeRule(&AnnouncementSettings::busy))
{
}

// The member pointer selects the rule twice: now, to copy its starting value, and later in the
// commit function, to write the changed rule back into the same field. One function can thus serve
// all three rules.
AnnouncementRuleObject* AnnouncementSettingsObject::makeRule(AnnouncementRule AnnouncementSettings::*rule)
{
    // The commit function captures this; the rule object is a child of this object, so Qt deletes
    // it along with its parent.
    return new AnnouncementRuleObject(
        context_, value_.*rule, [this, rule](const AnnouncementRule& changed) { edit([&](AnnouncementSettings& s) { s.*rule = changed; }); },
        this);
}

void AnnouncementSettingsObject::setNoAnswerSeconds(int seconds)
{
    // Out-of-range seconds are refused, not clamped: 91 leaves the old value in place and does not
    // become 90.
    auto checked = SettingsValues::inRange(seconds, 5, 90, QStringLiteral("Die Klingeldauer muss zwischen 5 und 90 Sekunden liegen."));
    if (refused(checked, &AnnouncementSettingsObject::noAnswerSecondsChanged))
        return;
    edit([&](AnnouncementSettings& s) { s.noAnswerSeconds = seconds; });
}

void AnnouncementSettingsObject::setMaxRecordingSeconds(int seconds)
{
    // The message gives the upper limit in minutes (300 s = 5 minutes), so number and text must
    // change together.
    auto checked = SettingsValues::inRange(seconds, 1, 300,
                                           QStringLiteral("Eine Nachricht darf zwischen 1 Sekunde und 5 Minuten lang sein."));
    if (refused(checked, &AnnouncementSettingsObject::maxRecordingSecondsChanged))
        return;
    edit([&](AnnouncementSettings& s) { s.maxRecordingSeconds = seconds; });
}

void AnnouncementSettingsObject::setBeepBeforeRecording(bool on)
{
    edit([&](AnnouncementSettings& s) { s.beepBeforeRecording = on; });
}

void AnnouncementSettingsObject::setHoldMusicEnabled(bool on)
{
    edit([&](AnnouncementSettings& s) { s.holdMusicEnabled = on; });
}

void AnnouncementSettingsObject::setHoldGreetingID(const QString& id)
{
    auto checked = SettingsValues::greeting(id, context_);
    if (refused(checked, &AnnouncementSettingsObject::holdGreetingIDChanged))
        return;
    edit([&](AnnouncementSettings& s) { s.holdGreetingID = valueOf(checked); });
}

void AnnouncementSettingsObject::setHoldPauseSeconds(int seconds)
{
    // 0 has to be allowed, since it is what stored settings without this key are read as.
    auto checked = SettingsValues::inRange(seconds, 0, 60, QStringLiteral("Die Pause muss zwischen 0 und 60 Sekunden liegen."));
    if (refused(checked, &AnnouncementSettingsObject::holdPauseSecondsChanged))
        return;
    edit([&](AnnouncementSettings& s) { s.holdPauseSeconds = seconds; });
}

void AnnouncementSettingsObject::apply(const AnnouncementSettings& value)
{
    AnnouncementSettings old = std::exchange(value_, value);
    // Each rule compares its own fields, so no check is needed here. Its apply() does not call
    // edit(), so handing the rules down does not commit them again.
    immediate_->apply(value.immediate);
    noAnswer_->apply(value.noAnswer);
    busy_->apply(value.busy);
    if (old.noAnswerSeconds != value.noAnswerSeconds)
        emit noAnswerSecondsChanged();
    if (old.maxRecordingSeconds != value.maxRecordingSeconds)
        emit maxRecordingSecondsChanged();
    if (old.beepBeforeRecording != value.beepBeforeRecording)
        emit beepBeforeRecordingChanged();
    if (old.holdMusicEnabled != value.holdMusicEnabled)
        emit holdMusicEnabledChanged();
    if (old.holdGreetingID != value.holdGreetingID)
        emit holdGreetingIDChanged();
    if (old.holdPauseSeconds != value.holdPauseSeconds)
        emit holdPauseSecondsChanged();
}

void AnnouncementSettingsObject::greetingsChanged()
{
    // The hold greeting is left out because no property here tells whether it still exists; the
    // rules each cache that answer.
    for (AnnouncementRuleObject* rule : {immediate_, noAnswer_, busy_})
        rule->greetingsChanged();
}

} // namespace rz
