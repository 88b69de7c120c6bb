/*
 * Answers the block-list page's questions with fixed texts and small tests on the number and
 * label, and hands out the shared store's call filter object.
 */
#include "ui/settings/FilterRules.h"

#include "store/PhoneStore.h"
#include "store/settings/CallFilterSettingsObject.h"
#include "store/settings/StoreSettings.h"
#include "ui/shared/SharedObjects.h"

namespace rz {

bool FilterRules::blockable(const QString& number)
{
    return PhoneStore::normalized(number).size() >= 3;
}

QString FilterRules::title(const QString& number, const QString& label)
{
    return label.isEmpty() ? number : label;
}

QString FilterRules::subtitle(const QString& number, const QString& label)
{
    return label.isEmpty() ? QString() : number;
}

QStringList FilterRules::actions()
{
    // Runs parallel to actionLabels(): entry i there describes entry i here, so both lists must
    // change together.
    return {QStringLiteral("silentReject"), QStringLiteral("hangUp"), QStringLiteral("announcement")};
}

QStringList FilterRules::actionLabels()
{
    return {QStringLiteral("Am Computer nicht klingeln lassen"), QStringLiteral("Annehmen und sofort auflegen"),
            QStringLiteral("Ansage abspielen, dann auflegen")};
}

QObject* FilterRules::callFilter() const
{
    PhoneStore* store = SharedObjects::get().store;
    // Null while no store is shared. The property is CONSTANT, so a QML binding does not read it
    // again when a store arrives later.
    return store ? store->settings()->callFilterObject() : nullptr;
}

QString FilterRules::numberPrompt()
{
    return QStringLiteral("z. B. 0331 2345678");
}

} // namespace rz
