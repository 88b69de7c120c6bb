#pragma once

#include "store/settings/AnnouncementRule.h"
#include "store/settings/SettingsObject.h"

namespace rz {

// One announcement rule for QML: switched on, its greeting (id as text, "" for none), the
// action after the greeting ("record", "hangUp", "ringThrough"), and whether the greeting
// still exists.
class AnnouncementRuleObject : public SettingsObject, public SettingsRecord<AnnouncementRule> {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString greetingID READ greetingID WRITE setGreetingID NOTIFY greetingIDChanged)
    Q_PROPERTY(QString action READ action WRITE setAction NOTIFY actionChanged)
    Q_PROPERTY(bool hasGreeting READ hasGreeting NOTIFY hasGreetingChanged)
public:
    AnnouncementRuleObject(SettingsContext& context, AnnouncementRule value,
                           std::function<void(const AnnouncementRule&)> commit, QObject* parent);

    bool enabled() const { return value_.enabled; }
    void setEnabled(bool on);
    QString greetingID() const { return SettingsValues::idText(value_.greetingID); }
    void setGreetingID(const QString& id);
    QString action() const { return rawValue(value_.action); }
    void setAction(const QString& action);
    bool hasGreeting() const { return hasGreeting_; }

    void apply(const AnnouncementRule& value);
    void greetingsChanged();

signals:
    void enabledChanged();
    void greetingIDChanged();
    void actionChanged();
    void hasGreetingChanged();

private:
    bool hasGreeting_ = false;
};

} // namespace rz
