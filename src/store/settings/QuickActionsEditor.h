#pragma once

#include "store/settings/QuickActionSettings.h"

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

namespace rz {

// Every change the quick-action page makes to the panel's sections and buttons, as a function
// of the stored settings: each one builds the next whole value for the store, or gives none
// (nothing to store) with, where the user asked for something that cannot be, the German
// reason. Nothing here stores; the settings object hands the value on.
class QuickActionsEditor {
public:
    static constexpr int maxSections = 10;
    // Names and captions are cut to this many characters a user sees.
    static constexpr int longestName = 30;

    struct Change {
        std::optional<QuickActionSettings> next; // none: nothing is stored
        QString refusal;                         // why not, when the user should hear it
    };

    // What a stored value holds that the page can show, and whether that is all of it.
    struct Loaded {
        QuickActionSettings value;
        bool complete = true;
    };

    explicit QuickActionsEditor(QuickActionSettings settings);

    // A section "Abschnitt n" (n = the sections so far + 1) at the end, not folded.
    Change addSection() const;
    // The last section stays.
    Change removeSection(const QUuid& section) const;
    // Swaps the section with its neighbour `step` places away; at either end nothing happens.
    Change moveSection(const QUuid& section, int step) const;
    // The first 30 characters of the typed name, untrimmed.
    Change renameSection(const QUuid& section, const QString& name) const;
    // Swaps the button with its neighbour `step` places away within its section.
    Change moveAction(const QUuid& section, const QUuid& action, int step) const;
    // The button to the end of another section; refused while that section is full.
    Change moveActionToSection(const QUuid& action, const QUuid& from, const QUuid& to) const;
    Change removeAction(const QUuid& section, const QUuid& action) const;
    // The editor's button, cleaned: replaces the button with its id in place, or is appended
    // while the section has room. A forward number with letters or control characters, a
    // full section or a section that is gone refuses it.
    Change saveAction(const QUuid& section, const QuickAction& action) const;
    Change setMaxPerSection(int count) const;

    // The caption without blanks at either end (every Unicode space and the tab; line breaks
    // stay), cut to 30 characters; the number without blanks at either end.
    static QuickAction cleaned(QuickAction action);
    // The first `count` characters a user sees: an emoji sequence or a letter with its
    // combining marks counts as one and is never split.
    static QString firstCharacters(const QString& text, int count = longestName);
    // The message for a section that has no room for another button.
    static QString fullSectionText(const QuickActionSection& section, int maxPerSection);

    // Reads a stored value as the page may show it: at most 10 sections and 60 buttons each,
    // the first of each id, buttons of a known kind only, names and captions of at most 30
    // characters. `complete` is false when anything was left out or cut, so the caller keeps
    // the stored text until the user changes something.
    static Loaded fromStored(const QJsonValue& stored);

    const QuickActionSettings& value() const { return settings_; }

private:
    qsizetype sectionIndex(const QUuid& id) const;
    Change changed(QuickActionSettings next) const { return {std::move(next), {}}; }

    QuickActionSettings settings_;
};

} // namespace rz
