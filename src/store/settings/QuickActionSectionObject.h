/*
 * Declares the QML view of a section, which owns a list of button objects next to its record. The
 * two lists match by id and order: the constructor builds the objects from the record and apply
 * brings them back in step.
 */
#pragma once

#include "store/settings/QuickActionObject.h"
#include "store/settings/QuickActionSection.h"
#include "store/settings/SettingsObject.h"

#include <QList>

namespace rz {

// One section of quick-action buttons for QML: its name (at most 30 characters, kept as
// typed), folded or not, and its buttons in order.
class QuickActionSectionObject : public SettingsObject, public SettingsRecord<QuickActionSection> {
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed NOTIFY collapsedChanged)
    Q_PROPERTY(QList<QObject*> actions READ actions NOTIFY actionsChanged)
public:
    // Applied by setName; apply takes a name of any length.
    static constexpr int longestName = 30;

    QuickActionSectionObject(SettingsContext& context, QuickActionSection value,
                             std::function<void(const QuickActionSection&)> commit, QObject* parent);

    QString id() const { return SettingsValues::idText(value_.id); }
    QString name() const { return value_.name; }
    // Keeps the first 30 characters, untrimmed.
    void setName(const QString& name);
    bool collapsed() const { return value_.collapsed; }
    void setCollapsed(bool on);
    // Builds a new list on each read, because a QList of a derived pointer type does not convert
    // to a list of QObject pointers.
    QList<QObject*> actions() const { return {actions_.begin(), actions_.end()}; }
    // The same buttons with their own type and without a copy; apply can replace the content, so
    // do not hold the reference across it.
    const QList<QuickActionObject*>& actionObjects() const { return actions_; }

    void apply(const QuickActionSection& value);
    void greetingsChanged();

signals:
    void nameChanged();
    void collapsedChanged();
    void actionsChanged();

private:
    // Shared by the constructor and apply, so each button gets the same write-back callback.
    QuickActionObject* makeAction(const QuickAction& action);

    // In the order of value_.actions.
    QList<QuickActionObject*> actions_;
};

} // namespace rz
