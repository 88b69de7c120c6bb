/*
 * Presents the stored quick-action sections to QML as plain maps and carries presses and folding
 * back to the controller and the store. The getters cache nothing: each reads the call and the
 * store afresh, and one changed signal makes QML read them all again. Only the message of the last
 * press is kept here. Shortcut presses go through actionFor, which turns a number into a button
 * id.
 */
#include "ui/call/QuickActionPanelModel.h"

#include "calls/PhoneController.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/records/RawEnum.h"
#include "ui/call/QuickActionLayout.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

namespace {

QuickActionContext contextOf(const PhoneController* phone)
{
    // Without a controller the panel shows the buttons of a running call.
    return phone ? QuickActionLayout::context(phone->call()->stateKind(), phone->call()->hasWaiting()) : QuickActionContext::inCall;
}

} // namespace

QuickActionPanelModel::QuickActionPanelModel(QObject* parent)
    : QuickActionPanelModel(SharedObjects::get().phone, SharedObjects::get().store, parent)
{
}

QuickActionPanelModel::QuickActionPanelModel(PhoneController* phone, PhoneStore* store, QObject* parent)
    : QObject(parent)
    , phone_(phone)
    , store_(store)
{
    // Either object may be null; its connections are then left out and the getters fall back to
    // defaults.
    if (phone) {
        connect(phone->call(), &CurrentCall::stateChanged, this, &QuickActionPanelModel::changed);
        connect(phone->call(), &CurrentCall::waitingChanged, this, &QuickActionPanelModel::changed);
    }
    if (store) {
        connect(store->settings(), &StoreSettings::quickActionsChanged, this, &QuickActionPanelModel::changed);
        // A greeting removed elsewhere leaves a button incomplete.
        connect(store->greetingLibrary(), &GreetingLibrary::greetingsChanged, this, &QuickActionPanelModel::changed);
    }
}

QString QuickActionPanelModel::context() const
{
    return rawValue(contextOf(phone_));
}

QString QuickActionPanelModel::title() const
{
    return QuickActionLayout::title(contextOf(phone_));
}

QVariantList QuickActionPanelModel::sections() const
{
    QVariantList list;
    if (!store_)
        return list;
    const QuickActionContext context = contextOf(phone_);
    const QList<QuickActionSection>& all = store_->quickActions().sections;
    // Numbered once over all sections, because a section's first number depends on the buttons
    // before it.
    const QHash<QUuid, int> numbers = QuickActionLayout::shortcutNumbers(all, context);
    for (const QuickActionSection& section : all) {
        const QList<QuickAction> visible = QuickActionLayout::visibleActions(section, context);
        QVariantList actions;
        for (const QuickAction& action : visible) {
            // A missing part drives three fields below: it replaces the tooltip, fills the missing
            // text and disables the button. The button still shows and keeps its shortcut number.
            const std::optional<QString> missing = action.missing(store_->greetings());
            const QuickActionLayout::Look look = QuickActionLayout::look(action.kind, context);
            // Zero marks a button beyond the ninth or in a folded section, and gives an empty
            // shortcut text.
            const int number = numbers.value(action.id, 0);
            actions.append(QVariantMap{
                {QStringLiteral("id"), JsonFields::uuidText(action.id)},
                {QStringLiteral("alias"), action.alias.isEmpty() ? QStringLiteral("Ohne Namen") : action.alias},
                {QStringLiteral("caption"), look.caption},
                {QStringLiteral("symbol"), look.symbol},
                {QStringLiteral("tooltip"), missing.value_or(look.tooltip)},
                {QStringLiteral("missing"), missing.value_or(QString())},
                {QStringLiteral("enabled"), !missing.has_value()},
                {QStringLiteral("number"), number},
                {QStringLiteral("shortcut"), QuickActionLayout::shortcutText(number)},
            });
        }
        // A folded section still carries its visible actions and their count; hiding them is left
        // to the view.
        list.append(QVariantMap{
            {QStringLiteral("id"), JsonFields::uuidText(section.id)},
            {QStringLiteral("name"), section.name.isEmpty() ? QStringLiteral("Abschnitt") : section.name},
            {QStringLiteral("collapsed"), section.collapsed},
            {QStringLiteral("count"), visible.size()},
            {QStringLiteral("tooltip"), section.collapsed ? QStringLiteral("Abschnitt aufklappen")
                                                          : QStringLiteral("Abschnitt einklappen")},
            {QStringLiteral("actions"), actions},
        });
    }
    return list;
}

int QuickActionPanelModel::idealWidth() const
{
    // Without a store the empty list yields the lowest width, 260.
    return QuickActionLayout::idealWidth(store_ ? store_->quickActions().sections : QList<QuickActionSection>());
}

void QuickActionPanelModel::toggle(const QString& sectionId)
{
    if (!store_)
        return;
    // Edits a copy and hands it back whole through the setter. Nothing is emitted here: the panel
    // refreshes through the store's quickActionsChanged, connected in the constructor.
    QuickActionSettings settings = store_->quickActions();
    for (QuickActionSection& section : settings.sections) {
        if (JsonFields::uuidText(section.id) == sectionId) {
            section.collapsed = !section.collapsed;
            store_->setQuickActions(settings);
            return;
        }
    }
}

void QuickActionPanelModel::run(const QString& actionId)
{
    if (!phone_)
        return;
    const QString answer = phone_->runQuickAction(actionId);
    // The same refusal twice in a row gives no second signal, as the message did not change.
    if (answer != message_) {
        message_ = answer;
        emit messageChanged();
    }
}

QString QuickActionPanelModel::actionFor(int number) const
{
    // Numbers below 1 must stop here: the lookup below yields 0 for a button without a number, so
    // 0 would match the first of those.
    if (!store_ || number < 1)
        return {};
    const QList<QuickActionSection>& sections = store_->quickActions().sections;
    // Uses the same numbering as sections, so a key press reaches the button that displays that
    // number.
    const QHash<QUuid, int> numbers = QuickActionLayout::shortcutNumbers(sections, contextOf(phone_));
    for (const QuickActionSection& section : sections) {
        for (const QuickAction& action : section.actions) {
            // A shortcut presses only what a click could: never a disabled, incomplete button.
            if (numbers.value(action.id) == number && !action.missing(store_->greetings()))
                return JsonFields::uuidText(action.id);
        }
    }
    return {};
}

} // namespace rz
