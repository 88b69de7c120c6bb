/*
 * Declares the QML face of the announcement settings. Getters read straight from the value held by
 * SettingsRecord, setters check and edit it, and apply() replaces it as a whole. The three rules
 * are separate objects that hold copies of their part, so a change to a rule must reach both the
 * copy and the whole value: edits travel up through the commit function, new values down through
 * apply().
 */
#pragma once

#include "store/settings/AnnouncementRuleObject.h"
#include "store/settings/AnnouncementSettings.h"
#include "store/settings/SettingsObject.h"

namespace rz {

// The announcement settings for QML (Store.settings.announcements): the three rules as
// objects of their own, the ringing time before the no-answer rule (5 to 90 s), the longest
// message (1 to 300 s), the beep, and the hold music with its greeting ("" for the built-in
// melody) and pause (0 to 60 s).
class AnnouncementSettingsObject : public SettingsObject, public SettingsRecord<AnnouncementSettings> {
    Q_OBJECT
    Q_PROPERTY(rz::AnnouncementRuleObject* immediate READ immediate CONSTANT)
    Q_PROPERTY(rz::AnnouncementRuleObject* noAnswer READ noAnswer CONSTANT)
    Q_PROPERTY(rz::AnnouncementRuleObject* busy READ busy CONSTANT)
    Q_PROPERTY(int noAnswerSeconds READ noAnswerSeconds WRITE setNoAnswerSeconds NOTIFY noAnswerSecondsChanged)
    Q_PROPERTY(int maxRecordingSeconds READ maxRecordingSeconds WRITE setMaxRecordingSeconds NOTIFY maxRecordingSecondsChanged)
    Q_PROPERTY(bool beepBeforeRecording READ beepBeforeRecording WRITE setBeepBeforeRecording NOTIFY beepBeforeRecordingChanged)
    Q_PROPERTY(bool holdMusicEnabled READ holdMusicEnabled WRITE setHoldMusicEnabled NOTIFY holdMusicEnabledChanged)
    Q_PROPERTY(QString holdGreetingID READ holdGreetingID WRITE setHoldGreetingID NOTIFY holdGreetingIDChanged)
    Q_PROPERTY(int holdPauseSeconds READ holdPauseSeconds WRITE setHoldPauseSeconds NOTIFY holdPauseSecondsChanged)
public:
    // Creates the three rule objects from value; commit is passed on to SettingsRecord.
    AnnouncementSettingsObject(SettingsContext& context, AnnouncementSettings value,
                               std::function<void(const AnnouncementSettings&)> commit, QObject* parent);

    // The pointer is set in the constructor and stays the same, which is why the property is
    // CONSTANT; bindings follow changes through the rule's own signals.
    AnnouncementRuleObject* immediate() const { return immediate_; }
    AnnouncementRuleObject* noAnswer() const { return noAnswer_; }
    AnnouncementRuleObject* busy() const { return busy_; }
    int noAnswerSeconds() const { return value_.noAnswerSeconds; }
    void setNoAnswerSeconds(int seconds);
    int maxRecordingSeconds() const { return value_.maxRecordingSeconds; }
    void setMaxRecordingSeconds(int seconds);
    bool beepBeforeRecording() const { return value_.beepBeforeRecording; }
    void setBeepBeforeRecording(bool on);
    bool holdMusicEnabled() const { return value_.holdMusicEnabled; }
    void setHoldMusicEnabled(bool on);
    QString holdGreetingID() const { return SettingsValues::idText(value_.holdGreetingID); }
    void setHoldGreetingID(const QString& id);
    int holdPauseSeconds() const { return value_.holdPauseSeconds; }
    void setHoldPauseSeconds(int seconds);

    // Takes over a complete value without calling edit(), and emits a signal for each plain field
    // that differs.
    void apply(const AnnouncementSettings& value);
    // To be called when greetings are added or removed: the IDs stay the same then, so nothing
    // else would update hasGreeting in the rules.
    void greetingsChanged();

signals:
    // The rules have no signals here, since their objects are not exchanged; these signals cover
    // the plain fields.
    void noAnswerSecondsChanged();
    void maxRecordingSecondsChanged();
    void beepBeforeRecordingChanged();
    void holdMusicEnabledChanged();
    void holdGreetingIDChanged();
    void holdPauseSecondsChanged();

private:
    // Uses context_ and value_, so it must not run before both bases are constructed.
    AnnouncementRuleObject* makeRule(AnnouncementRule AnnouncementSettings::*rule);

    // Owned through the QObject parent, so there is no delete in this class.
    AnnouncementRuleObject* immediate_;
    AnnouncementRuleObject* noAnswer_;
    AnnouncementRuleObject* busy_;
};

} // namespace rz
