#pragma once

#include "store/settings/CallFilterSettings.h"
#include "store/settings/SettingsObject.h"

namespace rz {

// The call filter for QML (Store.settings.callFilter): block anonymous callers, what happens
// to a blocked call ("silentReject", "hangUp", "announcement") and the greeting of the
// announcement ("" for none), and whether that greeting still exists.
class CallFilterSettingsObject : public SettingsObject, public SettingsRecord<CallFilterSettings> {
    Q_OBJECT
    Q_PROPERTY(bool blockAnonymous READ blockAnonymous WRITE setBlockAnonymous NOTIFY blockAnonymousChanged)
    Q_PROPERTY(QString action READ action WRITE setAction NOTIFY actionChanged)
    Q_PROPERTY(QString greetingID READ greetingID WRITE setGreetingID NOTIFY greetingIDChanged)
    Q_PROPERTY(bool hasGreeting READ hasGreeting NOTIFY hasGreetingChanged)
public:
    CallFilterSettingsObject(SettingsContext& context, CallFilterSettings value,
                             std::function<void(const CallFilterSettings&)> commit, QObject* parent);

    bool blockAnonymous() const { return value_.blockAnonymous; }
    void setBlockAnonymous(bool on);
    QString action() const { return rawValue(value_.action); }
    void setAction(const QString& action);
    QString greetingID() const { return SettingsValues::idText(value_.greetingID); }
    void setGreetingID(const QString& id);
    bool hasGreeting() const { return hasGreeting_; }

    void apply(const CallFilterSettings& value);
    void greetingsChanged();

signals:
    void blockAnonymousChanged();
    void actionChanged();
    void greetingIDChanged();
    void hasGreetingChanged();

private:
    bool hasGreeting_ = false;
};

} // namespace rz
