/*
 * Works out the next quick-action configuration for each edit of the page, and turns stored JSON
 * into one the page can show. An edit looks up its ids in settings_, gives an empty Change when
 * there is nothing to do or one with a refusal text, and otherwise alters a copy and wraps it with
 * changed(). Positions found in settings_ hold for the copy, as both are equal until the edit.
 * settings_ itself is not altered here, so a second edit that builds on the first needs an editor
 * made from the first one's result.
 */
#include "store/settings/QuickActionsEditor.h"

#include "store/records/Blanks.h"
#include "store/records/RawEnum.h"
#include "store/settings/SettingsValues.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace rz {

namespace {

// Gives -1 when the id is not in this section. The move and remove operations stop on that, while
// saveAction takes it to mean a new button.
qsizetype actionIndex(const QuickActionSection& section, const QUuid& id)
{
    for (qsizetype i = 0; i < section.actions.size(); ++i) {
        if (section.actions.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace

QuickActionsEditor::QuickActionsEditor(QuickActionSettings settings)
    : settings_(std::move(settings))
{
}

qsizetype QuickActionsEditor::sectionIndex(const QUuid& id) const
{
    for (qsizetype i = 0; i < settings_.sections.size(); ++i) {
        if (settings_.sections.at(i).id == id)
            return i;
    }
    return -1;
}

QuickActionsEditor::Change QuickActionsEditor::addSection() const
{
    if (settings_.sections.size() >= maxSections)
        return {std::nullopt, QStringLiteral("Es können höchstens %1 Abschnitte sein.").arg(maxSections)};
    QuickActionSettings next = settings_;
    QuickActionSection section;
    // The number comes from the count, so names can repeat: with "Abschnitt 1" to "Abschnitt 3",
    // removing the first and adding one gives a second "Abschnitt 3". Lookups therefore go by id.
    section.name = QStringLiteral("Abschnitt %1").arg(settings_.sections.size() + 1);
    next.sections.append(section);
    return changed(std::move(next));
}

QuickActionsEditor::Change QuickActionsEditor::removeSection(const QUuid& section) const
{
    // The last section and an unknown id both end in an empty Change, with nothing to store and no
    // message.
    if (settings_.sections.size() < 2 || sectionIndex(section) < 0)
        return {};
    QuickActionSettings next = settings_;
    next.sections.removeIf([&](const QuickActionSection& s) { return s.id == section; });
    return changed(std::move(next));
}

QuickActionsEditor::Change QuickActionsEditor::moveSection(const QUuid& section, int step) const
{
    qsizetype at = sectionIndex(section);
    qsizetype target = at + step;
    // at must be tested on its own: an unknown id gives -1, and with step 1 the target would be 0,
    // which looks valid. A larger step swaps and does not shift, so A, B, C with step 2 on A
    // becomes C, B, A.
    if (at < 0 || target < 0 || target >= settings_.sections.size() || target == at)
        return {};
    QuickActionSettings next = settings_;
    next.sections.swapItemsAt(at, target);
    return changed(std::move(next));
}

QuickActionsEditor::Change QuickActionsEditor::renameSection(const QUuid& section, const QString& name) const
{
    qsizetype at = sectionIndex(section);
    if (at < 0)
        return {};
    QuickActionSettings next = settings_;
    next.sections[at].name = firstCharacters(name);
    return changed(std::move(next));
}

QuickActionsEditor::Change QuickActionsEditor::moveAction(const QUuid& section, const QUuid& action, int step) const
{
    qsizetype s = sectionIndex(section);
    if (s < 0)
        return {};
    const QList<QuickAction>& actions = settings_.sections.at(s).actions;
    qsizetype at = actionIndex(settings_.sections.at(s), action);
    qsizetype target = at + step;
    if (at < 0 || target < 0 || target >= actions.size() || target == at)
        return {};
    QuickActionSettings next = settings_;
    next.sections[s].actions.swapItemsAt(at, target);
    return changed(std::move(next));
}

QuickActionsEditor::Change QuickActionsEditor::moveActionToSection(const QUuid& action, const QUuid& from,
                                                                   const QUuid& to) const
{
    qsizetype source = sectionIndex(from);
    qsizetype target = sectionIndex(to);
    // A move within the same section ends here, before the room check, so a full section does not
    // refuse a button it already holds.
    if (source < 0 || target < 0 || source == target)
        return {};
    qsizetype at = actionIndex(settings_.sections.at(source), action);
    if (at < 0)
        return {};
    const QuickActionSection& receiving = settings_.sections.at(target);
    if (receiving.actions.size() >= settings_.maxPerSection)
        return {std::nullopt, fullSectionText(receiving, settings_.maxPerSection)};
    QuickActionSettings next = settings_;
    // takeAt removes the button from the source and hands it to the target in one step, so its id
    // stays in one place and its fields are unchanged.
    next.sections[target].actions.append(next.sections[source].actions.takeAt(at));
    return changed(std::move(next));
}

QuickActionsEditor::Change QuickActionsEditor::removeAction(const QUuid& section, const QUuid& action) const
{
    qsizetype s = sectionIndex(section);
    if (s < 0 || actionIndex(settings_.sections.at(s), action) < 0)
        return {};
    QuickActionSettings next = settings_;
    next.sections[s].actions.removeIf([&](const QuickAction& a) { return a.id == action; });
    return changed(std::move(next));
}

QuickActionsEditor::Change QuickActionsEditor::saveAction(const QUuid& section, const QuickAction& action) const
{
    qsizetype s = sectionIndex(section);
    if (s < 0)
        return {std::nullopt, QStringLiteral("Den Abschnitt gibt es nicht mehr – der Knopf wurde nicht gespeichert.")};
    // Cleaning comes first so that blanks around a number cannot make the check below fail, and so
    // that what is checked is what is stored. The number is checked for forward buttons alone;
    // other kinds keep theirs unchecked.
    QuickAction button = cleaned(action);
    if (button.kind == QuickActionKind::forward) {
        if (std::optional<QString> problem = QuickAction::numberProblem(button.forwardNumber))
            return {std::nullopt, *problem};
    }
    const QuickActionSection& target = settings_.sections.at(s);
    qsizetype at = actionIndex(target, button.id);
    // Room matters only for a new button: one already in the section can still be edited when the
    // section is full. The comparison is >= because a section may hold more than the limit after
    // setMaxPerSection lowered it.
    if (at < 0 && target.actions.size() >= settings_.maxPerSection)
        return {std::nullopt, fullSectionText(target, settings_.maxPerSection)};
    QuickActionSettings next = settings_;
    if (at >= 0)
        next.sections[s].actions[at] = button;
    else
        next.sections[s].actions.append(button);
    return changed(std::move(next));
}

QuickActionsEditor::Change QuickActionsEditor::setMaxPerSection(int count) const
{
    if (count < QuickActionSettings::minPerSection || count > QuickActionSettings::maxPerSectionLimit)
        return {std::nullopt, QStringLiteral("Ein Abschnitt kann %1 bis %2 Knöpfe haben.")
                                  .arg(QuickActionSettings::minPerSection)
                                  .arg(QuickActionSettings::maxPerSectionLimit)};
    // Lowering the limit removes no buttons. A section with 6 keeps them when the limit becomes 4,
    // and takes new ones again once it is down to 3.
    QuickActionSettings next = settings_;
    next.maxPerSection = count;
    return changed(std::move(next));
}

QuickAction QuickActionsEditor::cleaned(QuickAction action)
{
    action.alias = firstCharacters(Blanks::trim(action.alias));
    action.forwardNumber = Blanks::trim(action.forwardNumber);
    return action;
}

QString QuickActionsEditor::firstCharacters(const QString& text, int count)
{
    return SettingsValues::firstCharacters(text, count);
}

QString QuickActionsEditor::fullSectionText(const QuickActionSection& section, int maxPerSection)
{
    QString name = section.name.isEmpty() ? QStringLiteral("Abschnitt") : section.name;
    QString limit = maxPerSection == 1 ? QStringLiteral("1 Knopf") : QStringLiteral("%1 Knöpfe").arg(maxPerSection);
    // Both texts go into one arg call, which fills the places in a single pass, so a section name
    // that itself contains "%2" is shown as typed.
    return QStringLiteral("In „%1“ ist kein Platz mehr: höchstens %2 je Abschnitt.").arg(name, limit);
}

QuickActionsEditor::Loaded QuickActionsEditor::fromStored(const QJsonValue& stored)
{
    Loaded loaded;
    std::optional<QuickActionSettings> read = QuickActionSettings::fromJson(stored);
    // An unreadable value leaves the default settings in place, marked incomplete so the caller
    // knows they are not what was stored.
    if (!read) {
        loaded.complete = false;
        return loaded;
    }
    loaded.value = std::move(*read);
    QJsonValue sections = stored.toObject().value(QStringLiteral("sections"));
    if (!sections.isArray()) {
        // No list at all gives the starter sections; anything else was something unreadable.
        loaded.complete = sections.isUndefined();
        return loaded;
    }
    // The sections are read again one by one from the raw array, so that each element left out can
    // be noticed. An empty array is valid and gives no sections, unlike a missing key.
    loaded.value.sections.clear();
    QSet<QUuid> sectionIds;
    QSet<QUuid> actionIds;
    for (const QJsonValue& element : sections.toArray()) {
        std::optional<QuickActionSection> section = QuickActionSection::fromJson(element);
        if (!section || sectionIds.contains(section->id) || loaded.value.sections.size() >= maxSections) {
            loaded.complete = false;
            continue;
        }
        sectionIds.insert(section->id);
        QString name = firstCharacters(section->name);
        // Cutting only shortens the end, so comparing lengths is enough to see whether characters
        // were lost.
        if (name.size() != section->name.size())
            loaded.complete = false;
        section->name = name;
        section->actions.clear();
        QJsonValue actions = element.toObject().value(QStringLiteral("actions"));
        // A missing list means a section without buttons and loses nothing. Any other type becomes
        // an empty array in the loop below, so it has to be marked here.
        if (!actions.isArray() && !actions.isUndefined())
            loaded.complete = false;
        for (const QJsonValue& raw : actions.toArray()) {
            std::optional<QuickAction> action = QuickAction::fromJson(raw);
            bool knownKind = raw.isObject()
                             && fromRawValue<QuickActionKind>(raw.toObject().value(QStringLiteral("kind")).toString());
            // actionIds spans all sections, so a button id repeated in a later section is dropped
            // there too. The bound is the fixed upper limit and not the stored maxPerSection, so
            // buttons beyond a lowered limit are still loaded.
            if (!action || !knownKind || actionIds.contains(action->id)
                || section->actions.size() >= QuickActionSettings::maxPerSectionLimit) {
                loaded.complete = false;
                continue;
            }
            actionIds.insert(action->id);
            QString alias = firstCharacters(action->alias);
            if (alias.size() != action->alias.size())
                loaded.complete = false;
            action->alias = alias;
            section->actions.append(std::move(*action));
        }
        loaded.value.sections.append(std::move(*section));
    }
    return loaded;
}

} // namespace rz
