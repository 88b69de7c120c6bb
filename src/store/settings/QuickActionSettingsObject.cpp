#include "store/settings/QuickActionSettingsObject.h"

#include "store/records/Blanks.h"
#include "store/settings/ObjectsById.h"

namespace rz {

namespace {

qsizetype sectionIndex(const QuickActionSettings& settings, const QString& id)
{
    std::optional<QUuid> uuid = JsonFields::parseUuid(id);
    for (qsizetype i = 0; uuid && i < settings.sections.size(); ++i) {
        if (settings.sections.at(i).id == *uuid)
            return i;
    }
    return -1;
}

qsizetype actionIndex(const QuickActionSection& section, const QString& id)
{
    std::optional<QUuid> uuid = JsonFields::parseUuid(id);
    for (qsizetype i = 0; uuid && i < section.actions.size(); ++i) {
        if (section.actions.at(i).id == *uuid)
            return i;
    }
    return -1;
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
    QUuid id = section.id;
    return new QuickActionSectionObject(
        context_, section,
        [this, id](const QuickActionSection& changed) {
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
    auto checked = SettingsValues::inRange(count, QuickActionSettings::minPerSection, QuickActionSettings::maxPerSectionLimit,
                                           QStringLiteral("Ein Abschnitt kann 1 bis 60 Knöpfe haben."));
    if (refused(checked, &QuickActionSettingsObject::maxPerSectionChanged))
        return;
    edit([&](QuickActionSettings& s) { s.maxPerSection = count; });
}

QString QuickActionSettingsObject::addSection()
{
    if (value_.sections.size() >= maxSections()) {
        context_.refuse(QStringLiteral("Es können höchstens %1 Abschnitte sein.").arg(maxSections()));
        return {};
    }
    QuickActionSection section;
    section.name = QStringLiteral("Abschnitt %1").arg(value_.sections.size() + 1);
    edit([&](QuickActionSettings& s) { s.sections.append(section); });
    return SettingsValues::idText(section.id);
}

void QuickActionSettingsObject::removeSection(const QString& sectionId)
{
    qsizetype at = sectionIndex(value_, sectionId);
    if (at < 0 || value_.sections.size() < 2)
        return;
    edit([&](QuickActionSettings& s) { s.sections.removeAt(at); });
}

void QuickActionSettingsObject::moveSection(const QString& sectionId, int step)
{
    qsizetype at = sectionIndex(value_, sectionId);
    qsizetype target = at + step;
    if (at < 0 || target < 0 || target >= value_.sections.size())
        return;
    edit([&](QuickActionSettings& s) { s.sections.swapItemsAt(at, target); });
}

void QuickActionSettingsObject::moveAction(const QString& sectionId, const QString& actionId, int step)
{
    qsizetype section = sectionIndex(value_, sectionId);
    if (section < 0)
        return;
    qsizetype at = actionIndex(value_.sections.at(section), actionId);
    qsizetype target = at + step;
    if (at < 0 || target < 0 || target >= value_.sections.at(section).actions.size())
        return;
    edit([&](QuickActionSettings& s) { s.sections[section].actions.swapItemsAt(at, target); });
}

void QuickActionSettingsObject::moveActionToSection(const QString& actionId, const QString& fromSectionId,
                                                    const QString& toSectionId)
{
    qsizetype from = sectionIndex(value_, fromSectionId);
    qsizetype to = sectionIndex(value_, toSectionId);
    if (from < 0 || to < 0 || value_.sections.at(to).actions.size() >= value_.maxPerSection)
        return;
    qsizetype at = actionIndex(value_.sections.at(from), actionId);
    if (at < 0)
        return;
    edit([&](QuickActionSettings& s) { s.sections[to].actions.append(s.sections[from].actions.takeAt(at)); });
}

void QuickActionSettingsObject::removeAction(const QString& sectionId, const QString& actionId)
{
    qsizetype section = sectionIndex(value_, sectionId);
    if (section < 0)
        return;
    std::optional<QUuid> id = JsonFields::parseUuid(actionId);
    if (!id)
        return;
    edit([&](QuickActionSettings& s) { s.sections[section].actions.removeIf([&](const QuickAction& a) { return a.id == *id; }); });
}

QVariantMap QuickActionSettingsObject::newAction() const
{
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
    if (std::optional<QUuid> id = JsonFields::parseUuid(fields.value(QStringLiteral("id")).toString()))
        action.id = *id;
    action.alias = SettingsValues::firstCharacters(Blanks::trim(fields.value(QStringLiteral("alias")).toString()),
                                                   QuickActionObject::longestAlias);
    auto kind = SettingsValues::raw<QuickActionKind>(fields.value(QStringLiteral("kind")).toString(),
                                                     QStringLiteral("Art von Knopf"));
    auto greeting = SettingsValues::greeting(fields.value(QStringLiteral("greetingID")).toString(), context_);
    for (const SettingsValues::Refusal* refusal :
         {std::get_if<SettingsValues::Refusal>(&kind), std::get_if<SettingsValues::Refusal>(&greeting)}) {
        if (refusal) {
            if (refuse)
                context_.refuse(refusal->message);
            return std::nullopt;
        }
    }
    action.kind = valueOf(kind);
    action.greetingID = valueOf(greeting);
    action.forwardNumber = Blanks::trim(fields.value(QStringLiteral("forwardNumber")).toString());
    action.showRinging = fields.value(QStringLiteral("showRinging"), true).toBool();
    action.showWaiting = fields.value(QStringLiteral("showWaiting"), true).toBool();
    action.showInCall = fields.value(QStringLiteral("showInCall"), true).toBool();
    return action;
}

QString QuickActionSettingsObject::missing(const QVariantMap& fields) const
{
    std::optional<QuickAction> action = actionFrom(fields, false);
    if (!action) {
        // A greeting that is gone is what the editor can mend; an unknown kind is not.
        QVariantMap withoutGreeting = fields;
        withoutGreeting.insert(QStringLiteral("greetingID"), QString());
        action = actionFrom(withoutGreeting, false);
        if (!action)
            return QStringLiteral("Bitte wählen, was der Knopf tun soll.");
    }
    return action->missing(context_.greetings()).value_or(QString());
}

bool QuickActionSettingsObject::saveAction(const QString& sectionId, const QVariantMap& fields)
{
    std::optional<QuickAction> action = actionFrom(fields, true);
    if (!action)
        return false;
    qsizetype section = sectionIndex(value_, sectionId);
    if (section < 0)
        return true;
    const QList<QuickAction>& actions = value_.sections.at(section).actions;
    auto same = std::find_if(actions.begin(), actions.end(), [&](const QuickAction& a) { return a.id == action->id; });
    if (same == actions.end() && actions.size() >= value_.maxPerSection)
        return true;
    qsizetype at = same - actions.begin();
    edit([&](QuickActionSettings& s) {
        QList<QuickAction>& list = s.sections[section].actions;
        if (at < list.size())
            list[at] = *action;
        else
            list.append(*action);
    });
    return true;
}

void QuickActionSettingsObject::apply(const QuickActionSettings& value)
{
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
    if (reconcileById(sections_, value.sections, [this](const QuickActionSection& section) { return makeSection(section); }))
        emit sectionsChanged();
}

void QuickActionSettingsObject::greetingsChanged()
{
    for (QuickActionSectionObject* section : sections_)
        section->greetingsChanged();
}

} // namespace rz
