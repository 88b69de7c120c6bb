/*
 * Declares the QML view of one quick-action button. Stored fields are read straight from the
 * record and written through setters, while greetingName and missing come from caches that apply
 * and greetingsChanged keep up to date. The id is constant for the life of the object.
 */
#pragma once

#include "store/settings/QuickAction.h"
#include "store/settings/SettingsObject.h"

namespace rz {

// One quick-action button for QML: its caption (at most 30 characters), its kind
// ("record", "hangUp", "ringThrough", "forward", "reject"), its greeting ("" for none), the
// forwarding number as typed, where it shows, and what it still lacks ("" when complete).
class QuickActionObject : public SettingsObject, public SettingsRecord<QuickAction> {
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString alias READ alias WRITE setAlias NOTIFY aliasChanged)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString greetingID READ greetingID WRITE setGreetingID NOTIFY greetingIDChanged)
    Q_PROPERTY(QString forwardNumber READ forwardNumber WRITE setForwardNumber NOTIFY forwardNumberChanged)
    Q_PROPERTY(bool showRinging READ showRinging WRITE setShowRinging NOTIFY showRingingChanged)
    Q_PROPERTY(bool showWaiting READ showWaiting WRITE setShowWaiting NOTIFY showWaitingChanged)
    Q_PROPERTY(bool showInCall READ showInCall WRITE setShowInCall NOTIFY showInCallChanged)
    Q_PROPERTY(bool needsGreeting READ needsGreeting NOTIFY kindChanged)
    Q_PROPERTY(QString greetingName READ greetingName NOTIFY greetingNameChanged)
    Q_PROPERTY(QString missing READ missing NOTIFY missingChanged)
public:
    // The limit setAlias cuts to; apply takes the alias of a record as it comes.
    static constexpr int longestAlias = 30;

    // The record must already have its final id, as the id property has no change signal.
    QuickActionObject(SettingsContext& context, QuickAction value, std::function<void(const QuickAction&)> commit,
                      QObject* parent);

    QString id() const { return SettingsValues::idText(value_.id); }
    QString alias() const { return value_.alias; }
    // Keeps the first 30 characters.
    void setAlias(const QString& alias);
    QString kind() const { return rawValue(value_.kind); }
    // Text that names no kind is refused and the record stays as it was.
    void setKind(const QString& kind);
    QString greetingID() const { return SettingsValues::idText(value_.greetingID); }
    void setGreetingID(const QString& id);
    QString forwardNumber() const { return value_.forwardNumber; }
    void setForwardNumber(const QString& number);
    bool showRinging() const { return value_.showRinging; }
    void setShowRinging(bool on);
    bool showWaiting() const { return value_.showWaiting; }
    void setShowWaiting(bool on);
    bool showInCall() const { return value_.showInCall; }
    void setShowInCall(bool on);
    // Computed from the kind on each read, which is why its property shares kindChanged.
    bool needsGreeting() const { return QuickAction::needsGreeting(value_.kind); }
    const QString& greetingName() const { return greetingName_; }
    const QString& missing() const { return missing_; }

    // Takes over a new state of the same record and signals the differences; it does not go
    // through edit.
    void apply(const QuickAction& value);
    // Call this when greetings are added, renamed or removed, or the two cached texts go stale.
    void greetingsChanged();

signals:
    void aliasChanged();
    // Also tells QML to read needsGreeting again.
    void kindChanged();
    void greetingIDChanged();
    void forwardNumberChanged();
    void showRingingChanged();
    void showWaitingChanged();
    void showInCallChanged();
    void greetingNameChanged();
    void missingChanged();

private:
    // Caches of derived texts, kept so that a signal goes out just when the text differs.
    QString greetingName_;
    QString missing_;
};

} // namespace rz
