/*
 * Builds a greeting picker's names and ids from the store's greeting library on each read, and
 * signals a change when the library or the store changes. Both lists start with one fixed entry
 * and then walk the same greetings, so an index means the same greeting in both.
 */
#include "ui/settings/GreetingChoices.h"

#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/greetings/GreetingLibrary.h"

namespace rz {

QObject* GreetingChoices::storeObject() const
{
    return store_.data();
}

void GreetingChoices::setStoreObject(QObject* store)
{
    // An object of another type casts to null and counts as no store.
    auto* phoneStore = qobject_cast<PhoneStore*>(store);
    if (store_ == phoneStore)
        return;
    // Otherwise the former store's library would keep triggering changed().
    disconnect(following_);
    store_ = phoneStore;
    if (store_)
        following_ = connect(store_->greetingLibrary(), &GreetingLibrary::greetingsChanged, this, &GreetingChoices::changed);
    emit storeChanged();
    emit changed();
}

QStringList GreetingChoices::names() const
{
    QStringList names{QStringLiteral("Bitte wählen …")};
    if (store_) {
        for (const Greeting& greeting : store_->greetingLibrary()->greetings())
            names.append(greeting.name);
    }
    return names;
}

QStringList GreetingChoices::ids() const
{
    QStringList ids{QString()};
    if (store_) {
        for (const Greeting& greeting : store_->greetingLibrary()->greetings())
            ids.append(JsonFields::uuidText(greeting.id));
    }
    return ids;
}

} // namespace rz
