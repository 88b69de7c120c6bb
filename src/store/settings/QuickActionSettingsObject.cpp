/*
 * Exposes the whole quick-action configuration to QML and keeps a tree of section and button
 * objects in step with it. Simple fields go straight to edit, while changes to the structure are
 * worked out by QuickActionsEditor on the current record and pass through store, which reports a
 * refusal and commits the result. A change in a child object climbs up through the callbacks, and
 * apply hands a new record down the tree by id. Button dialogs work on a plain field map that
 * reaches the record through saveAction.
 */
#include "store/settings/QuickActionSettingsObject.h"

#include "store/settings/ObjectsById.h"

namespace rz {

namespace {

// An id QML hands over; text that is no id names nothing (the null id matches no record).
QUuid idOf(const QString& text)
{
    return JsonFields::parseUuid(text).value_or(QUuid());
}

} // namespace

QuickActionSettingsObject::QuickActionSettingsObject(SettingsContext& context, QuickActionSettings value,
                                                     std::function<void(const QuickActionSettings&)> commit,
                                                     QObject* parent)
    : SettingsObject(context, parent)
    , SettingsRecord(std::move(value), std::move(commit))
{
    for (const QuickActionSection& section : value_.sections)
        sections_.append(makeSection(section));
}

QuickActionSectionObject* QuickActionSettingsObject::makeSection(const QuickActionSection& section)
{
    // Copied for the callback, which runs long after the section reference is gone.
    QUuid id = section.id;
    return new QuickActionSectionObject(
        context_, section,
        [this, id](const QuickActionSection& changed) {
            // Replaces the whole section, buttons included, so an edit to one button arrives here
            // as a changed section.
            edit([&](QuickActionSettings& settings) {
                for (QuickActionSection& s : settings.sections) {
                    if (s.id == id) {
                        s = changed;
                        break;
                    }
                }
            });
        },
        this);
}

void QuickActionSettingsObject::setEnabled(bool on)
{
    edit([&](QuickActionSettings& s) { s.enabled = on; });
}

void QuickActionSettingsObject::setStartVisible(bool on)
{
    edit([&](QuickActionSettings& s) { s.startVisible = on; });
}

void QuickActionSettingsObject::setSide(const QString& side)
{
    auto checked = SettingsValues::raw<QuickPanelSide>(side, QStringLiteral("Seite"));
    if (refused(checked, &QuickActionSettingsObject::sideChanged))
        return;
    edit([&](QuickActionSettings& s) { s.side = valueOf(checked); });
}

void QuickActionSettingsObject::setShowOnWaiting(bool on)
{
    edit([&](QuickActionSettings& s) { s.showOnWaiting = on; });
}

void QuickActionSettingsObject::setShowInCall(bool on)
{
    edit([&](QuickActionSettings& s) { s.showInCall = on; });
}

void QuickActionSettingsObject::setMaxPerSection(int count)
{
    // Does not use store first, because a refused number needs the signal below as well.
    QuickActionsEditor::Change change = QuickActionsEditor(value_).setMaxPerSection(count);
    if (!change.next) {
        context_.refuse(change.refusal);
        // The value did not change, but the control in QML may still show the refused number; the
        // signal makes its binding read the old one again.
        emit maxPerSectionChanged();
        return;
    }
    store(change);
}

// Returns whether a new configuration was handed to edit. A change can carry a refusal and a
// result together: the message is then reported and the result is stored all the same.
bool QuickActionSettingsObject::store(const QuickActionsEditor::Change& change)
{
    if (!change.refusal.isEmpty())
        context_.refuse(change.refusal);
    // With neither message nor result, the request ends here silently.
    if (!change.next)
        return false;
    edit([&](QuickActionSettings& s) { s = *change.next; });
    return true;
}

// Gives the id of the new section so that QML can go to it, or an empty string when none was
// added.
QString QuickActionSettingsObject::addSection()
{
    QuickActionsEditor::Change change = QuickActionsEditor(value_).addSection();
    if (!store(change))
        return {};
    // Relies on the editor putting the new section at the end. The id is read from the change, not
    // from value_, so it does not depend on when apply runs.
    return SettingsValues::idText(change.next->sections.last().id);
}

void QuickActionSettingsObject::removeSection(const QString& sectionId)
{
    // An id that cannot be parsed turns into the null id, so the editor is left to deal with an
    // unknown section.
    store(QuickActionsEditor(value_).removeSection(idOf(sectionId)));
}

void QuickActionSettingsObject::moveSection(const QString& sectionId, int step)
{
    store(QuickActionsEditor(value_).moveSection(idOf(sectionId), step));
}

void QuickActionSettingsObject::moveAction(const QString& sectionId, const QString& actionId, int step)
{
    store(QuickActionsEditor(value_).moveAction(idOf(sectionId), idOf(actionId), step));
}

// The result tells QML whether the move led to a change that was stored.
bool QuickActionSettingsObject::moveActionToSection(const QString& actionId, const QString& fromSectionId,
                                                    const QString& toSectionId)
{
    return store(QuickActionsEditor(value_).moveActionToSection(idOf(actionId), idOf(fromSectionId), idOf(toSectionId)));
}

void QuickActionSettingsObject::removeAction(const QString& sectionId, const QString& actionId)
{
    store(QuickActionsEditor(value_).removeAction(idOf(sectionId), idOf(actionId)));
}

// Provides the start values for an editor dialog and stores nothing. The keys are those actionFrom
// reads, so the map can come back through saveAction; a key renamed here must be renamed there.
QVariantMap QuickActionSettingsObject::newAction() const
{
    // Each call makes a fresh id, which stays with the button once it is saved.
    QuickAction action;
    return {
        {QStringLiteral("id"), SettingsValues::idText(action.id)},
        {QStringLiteral("alias"), action.alias},
        {QStringLiteral("kind"), rawValue(action.kind)},
        {QStringLiteral("greetingID"), QString()},
        {QStringLiteral("forwardNumber"), action.forwardNumber},
        {QStringLiteral("showRinging"), action.showRinging},
        {QStringLiteral("showWaiting"), action.showWaiting},
        {QStringLiteral("showInCall"), action.showInCall},
    };
}

// A button from the editor's fields; with `refuse`, a refused value goes to the store's
// error and gives nothing.
std::optional<QuickAction> QuickActionSettingsObject::actionFrom(const QVariantMap& fields, bool refuse) const
{
    QuickAction action;
    // Without a readable id the button keeps the fresh one from its default, and so counts as new.
    if (std::optional<QUuid> id = JsonFields::parseUuid(fields.value(QStringLiteral("id")).toString()))
        action.id = *id;
    action.alias = fields.value(QStringLiteral("alias")).toString();
    auto kind = SettingsValues::raw<QuickActionKind>(fields.value(QStringLiteral("kind")).toString(),
                                                     QStringLiteral("Art von Knopf"));
    auto greeting = SettingsValues::greeting(fields.value(QStringLiteral("greetingID")).toString(), context_);
    // Kind is looked at before greeting, and the first refusal ends the call, so at most one
    // message is reported.
    for (const SettingsValues::Refusal* refusal :
         {std::get_if<SettingsValues::Refusal>(&kind), std::get_if<SettingsValues::Refusal>(&greeting)}) {
        if (refusal) {
            if (refuse)
                context_.refuse(refusal->message);
            return std::nullopt;
        }
    }
    // Safe to unwrap after the loop has ruled out a refusal in both.
    action.kind = valueOf(kind);
    action.greetingID = valueOf(greeting);
    action.forwardNumber = fields.value(QStringLiteral("forwardNumber")).toString();
    // A key absent from the map means shown, matching the defaults of QuickAction.
    action.showRinging = fields.value(QStringLiteral("showRinging"), true).toBool();
    action.showWaiting = fields.value(QStringLiteral("showWaiting"), true).toBool();
    action.showInCall = fields.value(QStringLiteral("showInCall"), true).toBool();
    return action;
}

QString QuickActionSettingsObject::missing(const QVariantMap& fields) const
{
    // Passes false because this only asks: a half-filled dialog must not put messages into the
    // store's error.
    std::optional<QuickAction> action = actionFrom(fields, false);
    if (!action) {
        // A greeting that is gone is what the editor can mend; an unknown kind is not.
        QVariantMap withoutGreeting = fields;
        // For a record button whose greeting was deleted, the second try succeeds and the check
        // below asks for a greeting, provided the button has a name. If the second try fails too,
        // the kind is at fault.
        withoutGreeting.insert(QStringLiteral("greetingID"), QString());
        action = actionFrom(withoutGreeting, false);
        if (!action)
            return QStringLiteral("Bitte wählen, was der Knopf tun soll.");
    }
    return action->missing(context_.greetings()).value_or(QString());
}

bool QuickActionSettingsObject::saveAction(const QString& sectionId, const QVariantMap& fields)
{
    // Passes true, so here a bad kind or greeting is reported. Other gaps that missing would name
    // are not checked in this method.
    std::optional<QuickAction> action = actionFrom(fields, true);
    if (!action)
        return false;
    return store(QuickActionsEditor(value_).saveAction(idOf(sectionId), *action));
}

void QuickActionSettingsObject::apply(const QuickActionSettings& value)
{
    // The flags are compared one by one, but the sections are left to reconcileById, which
    // compares objects.
    QuickActionSettings old = std::exchange(value_, value);
    if (old.enabled != value.enabled)
        emit enabledChanged();
    if (old.startVisible != value.startVisible)
        emit startVisibleChanged();
    if (old.side != value.side)
        emit sideChanged();
    if (old.showOnWaiting != value.showOnWaiting)
        emit showOnWaitingChanged();
    if (old.showInCall != value.showInCall)
        emit showInCallChanged();
    if (old.maxPerSection != value.maxPerSection)
        emit maxPerSectionChanged();
    // Sections that stay receive their new record here and update their own buttons.
    // sectionsChanged is emitted when a section was added, removed or moved, while a new name is
    // signalled by the section itself.
    if (reconcileById(sections_, value.sections, [this](const QuickActionSection& section) { return makeSection(section); }))
        emit sectionsChanged();
}

void QuickActionSettingsObject::setShownPartly(bool partly)
{
    // exchange returns the former state, so setting the same state twice emits nothing. The flag
    // lives outside value_ and is therefore not part of the stored settings.
    if (std::exchange(shownPartly_, partly) != partly)
        emit shownPartlyChanged();
}

// Goes down through the sections to each button, where the cached name and missing text are
// refreshed.
void QuickActionSettingsObject::greetingsChanged()
{
    for (QuickActionSectionObject* section : sections_)
        section->greetingsChanged();
}

} // namespace rz
