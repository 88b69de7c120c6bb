/*
 * Answers QML's questions about a page and a few fixed texts by passing each call straight to the
 * catalogue, the summaries or the classes that own the text. It keeps no state, so the calls need
 * no order.
 */
#include "ui/settings/SettingsPages.h"

#include "platform/desktop/DistributionName.h"
#include "store/account/SIPAccount.h"
#include "ui/settings/SettingsCatalogue.h"
#include "ui/settings/SettingsSummaries.h"

namespace rz {

QString SettingsPages::routerHost() const
{
    return SIPAccount::defaultRegistrar();
}

QString SettingsPages::distribution() const
{
    return DistributionName::current();
}

QString SettingsPages::id(SettingsPageEnum::Value page) const
{
    return SettingsCatalogue::id(page);
}

// The reverse of id(). An unknown id becomes -1, because 0 is a page itself (phone); test for a
// negative result before using it as a page.
int SettingsPages::pageOf(const QString& id) const
{
    const std::optional<SettingsPage> page = SettingsCatalogue::fromId(id);
    return page ? int(*page) : -1;
}

QString SettingsPages::title(SettingsPageEnum::Value page) const
{
    return SettingsCatalogue::title(page);
}

QString SettingsPages::symbol(SettingsPageEnum::Value page) const
{
    return SettingsCatalogue::symbol(page);
}

QColor SettingsPages::color(SettingsPageEnum::Value page) const
{
    return SettingsCatalogue::color(page);
}

QColor SettingsPages::systemColor(const QString& name) const
{
    return SettingsCatalogue::systemColor(name);
}

QString SettingsPages::modeLine(CallModeEnum::Value mode) const
{
    return SettingsSummaries::modeLine(mode);
}

} // namespace rz
