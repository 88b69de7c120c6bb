#include "app/SetupRule.h"

#include "platform/desktop/Preferences.h"

namespace rz {

QString SetupRule::completedKey()
{
    return QStringLiteral("setupCompleted");
}

bool SetupRule::wizardOpens(Preferences& preferences, bool accountComplete)
{
    if (preferences.boolValue(completedKey()).value_or(false))
        return false;
    if (!accountComplete)
        return true;
    preferences.setBool(completedKey(), true);
    return false;
}

} // namespace rz
