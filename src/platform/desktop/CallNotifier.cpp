/*
 * Translates a click into an action and hands it to the registered handler through the event loop.
 * A subclass passes what was clicked to actionFor and gives the result to deliver.
 */
#include "platform/desktop/CallNotifier.h"

namespace rz {

CallNotifier::Action CallNotifier::actionFor(const QString& button, const QString& category, const QString& number)
{
    using Kind = Action::Kind;
    // Buttons are tested before the category: "CALLBACK" on a message calls back, while "default"
    // on the same message matches no button and opens the messages.
    if (button == QLatin1String("ANSWER"))
        return {Kind::answer, {}};
    if (button == QLatin1String("DECLINE"))
        return {Kind::decline, {}};
    if (button == QLatin1String("CALLBACK"))
        return {Kind::callBack, number};
    if (button == QLatin1String("LISTEN"))
        return {Kind::openMessages, {}};
    if (category == missedCategory())
        return {Kind::openHistory, {}};
    if (category == messageCategory())
        return {Kind::openMessages, {}};
    return {Kind::openApp, {}};
}

void CallNotifier::deliver(const Action& action)
{
    // onAction_ is read when the event runs, so a handler set after the click still gets it.
    QMetaObject::invokeMethod(
        &deliveries_,
        [this, action] {
            // A copy, since the handler may replace itself while it runs.
            const ActionHandler handler = onAction_;
            if (handler)
                handler(action);
        },
        Qt::QueuedConnection);
}

} // namespace rz
