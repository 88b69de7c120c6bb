#pragma once

#include "store/settings/QuickActionSectionObject.h"
#include "store/settings/QuickActionSettings.h"
#include "store/settings/QuickActionsEditor.h"
#include "store/settings/SettingsObject.h"

#include <QList>
#include <QVariantMap>

namespace rz {

// The quick-action panel for QML (Store.settings.quickActions): switched on, shown from the
// start, its side ("left", "right", "bottom"), shown for waiting calls and in calls, the most
// buttons a section may hold (1 to 60), and the sections with their buttons; and the
// operations of the quick-action page. Every operation stores the whole configuration.
class QuickActionSettingsObject : public SettingsObject, public SettingsRecord<QuickActionSettings> {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool startVisible READ startVisible WRITE setStartVisible NOTIFY startVisibleChanged)
    Q_PROPERTY(QString side READ side WRITE setSide NOTIFY sideChanged)
    Q_PROPERTY(bool showOnWaiting READ showOnWaiting WRITE setShowOnWaiting NOTIFY showOnWaitingChanged)
    Q_PROPERTY(bool showInCall READ showInCall WRITE setShowInCall NOTIFY showInCallChanged)
    Q_PROPERTY(int maxPerSection READ maxPerSection WRITE setMaxPerSection NOTIFY maxPerSectionChanged)
    Q_PROPERTY(QList<QObject*> sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(int maxSections READ maxSections CONSTANT)
    Q_PROPERTY(bool shownPartly READ shownPartly NOTIFY shownPartlyChanged)
public:
    QuickActionSettingsObject(SettingsContext& context, QuickActionSettings value,
                              std::function<void(const QuickActionSettings&)> commit, QObject* parent);

    bool enabled() const { return value_.enabled; }
    void setEnabled(bool on);
    bool startVisible() const { return value_.startVisible; }
    void setStartVisible(bool on);
    QString side() const { return rawValue(value_.side); }
    void setSide(const QString& side);
    bool showOnWaiting() const { return value_.showOnWaiting; }
    void setShowOnWaiting(bool on);
    bool showInCall() const { return value_.showInCall; }
    void setShowInCall(bool on);
    int maxPerSection() const { return value_.maxPerSection; }
    void setMaxPerSection(int count);
    QList<QObject*> sections() const { return {sections_.begin(), sections_.end()}; }
    const QList<QuickActionSectionObject*>& sectionObjects() const { return sections_; }
    static int maxSections() { return QuickActionsEditor::maxSections; }
    // True while the stored value held more than the page can show (too many sections or
    // buttons, repeated ids, unknown kinds, overlong names): what was stored stays untouched
    // until the user changes something, which stores only what is shown.
    bool shownPartly() const { return shownPartly_; }
    void setShownPartly(bool partly);

    // A new section "Abschnitt n" (n = the sections so far + 1) at the end; its id, or ""
    // when ten sections exist.
    Q_INVOKABLE QString addSection();
    // The last section stays.
    Q_INVOKABLE void removeSection(const QString& sectionId);
    // Swaps the section with its neighbour `step` places away, when there is one.
    Q_INVOKABLE void moveSection(const QString& sectionId, int step);
    // Swaps the button with its neighbour `step` places away within its section.
    Q_INVOKABLE void moveAction(const QString& sectionId, const QString& actionId, int step);
    // Moves the button to the end of another section that is not full; a full one refuses
    // it with its message in the store's error (false).
    Q_INVOKABLE bool moveActionToSection(const QString& actionId, const QString& fromSectionId, const QString& toSectionId);
    Q_INVOKABLE void removeAction(const QString& sectionId, const QString& actionId);
    // A new button as the editor starts it: a fresh id, no caption, "record", no greeting,
    // no number, shown everywhere.
    Q_INVOKABLE QVariantMap newAction() const;
    // What a button being edited still lacks ("" when complete).
    Q_INVOKABLE QString missing(const QVariantMap& action) const;
    // The editor's button: its caption trimmed of blanks and cut to 30 characters, its number
    // trimmed of blanks; replaces the button with its id in the section, or is added at the
    // end while the section is not full. False, with the reason in the store's error, when a
    // value is refused, the number holds letters, or the section is full or gone.
    Q_INVOKABLE bool saveAction(const QString& sectionId, const QVariantMap& action);

    void apply(const QuickActionSettings& value);
    void greetingsChanged();

signals:
    void enabledChanged();
    void startVisibleChanged();
    void sideChanged();
    void showOnWaitingChanged();
    void showInCallChanged();
    void maxPerSectionChanged();
    void sectionsChanged();
    void shownPartlyChanged();

private:
    QuickActionSectionObject* makeSection(const QuickActionSection& section);
    std::optional<QuickAction> actionFrom(const QVariantMap& fields, bool refuse) const;

    // Hands the editor's next value to the store; its refusal goes to the store's error.
    bool store(const QuickActionsEditor::Change& change);

    QList<QuickActionSectionObject*> sections_;
    bool shownPartly_ = false;
};

} // namespace rz
