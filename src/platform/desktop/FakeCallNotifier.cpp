/*
 * Records every notification in one list and keeps a copy of the latest incoming one until it is
 * removed. click() turns a list entry back into an action, using the category of its kind and its
 * number.
 */
#include "platform/desktop/FakeCallNotifier.h"

namespace rz {

void FakeCallNotifier::showIncoming(const QString& title, const QString& number, const QString& subtitle)
{
    shown_.append({Kind::incoming, title, number, subtitle});
    incoming_ = shown_.constLast();
}

void FakeCallNotifier::removeIncoming()
{
    ++removeIncomingCalls_;
    incoming_.reset();
}

void FakeCallNotifier::showMissed(const QString& title, const QString& number, const QString& body)
{
    shown_.append({Kind::missed, title, number, body});
}

void FakeCallNotifier::showMessage(const QString& title, const QString& number, const QString& body)
{
    shown_.append({Kind::message, title, number, body});
}

void FakeCallNotifier::click(int index, const QString& button)
{
    // The index must lie within shown(). Entries outlive removeIncoming(), so a notification
    // already taken down can still be clicked.
    const Shown& s = shown_.at(index);
    const QString category = s.kind == Kind::incoming ? incomingCategory()
                             : s.kind == Kind::missed ? missedCategory()
                                                      : messageCategory();
    deliver(actionFor(button, category, s.number));
}

} // namespace rz
