/*
 * Decides from one stored flag whether the setup wizard opens, and asks about the account only
 * while that flag is missing or false.
 */
#include "app/SetupRule.h"

#include "platform/desktop/Preferences.h"

namespace rz {

QString SetupRule::completedKey()
{
    return QStringLiteral("setupCompleted");
}

bool SetupRule::wizardOpens(Preferences& preferences, bool accountComplete)
{
    return wizardOpens(preferences, [accountComplete] { return accountComplete; });
}

bool SetupRule::wizardOpens(Preferences& preferences, const std::function<bool()>& accountComplete)
{
    if (preferences.boolValue(completedKey()).value_or(false))
        return false;
    if (!accountComplete())
        return true;
    // Stored at once, so an account that becomes incomplete later does not bring the wizard back.
    preferences.setBool(completedKey(), true);
    return false;
}

void SetupRule::markCompleted(Preferences& preferences)
{
    preferences.setBool(completedKey(), true);
}

} // namespace rz
