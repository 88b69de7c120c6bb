#pragma once

#include "ui/settings/SettingsPage.h"

#include <QColor>
#include <QString>

#include <optional>

namespace rz {

// What each settings page is: its identity (the raw value), German title, symbol and colour.
// Constant; the home names its rows one by one, so there is no list of all pages here.
class SettingsCatalogue {
public:
    // The case name: "phone", "fritzData" …
    static QString id(SettingsPage page);
    // The page whose identity is exactly the text (case-sensitive, nothing trimmed).
    static std::optional<SettingsPage> fromId(const QString& id);
    static QString title(SettingsPage page);
    // A name of the symbol table (SymbolMap).
    static QString symbol(SettingsPage page);
    // The name of the system colour ("green", "red" …) and the colour it stands for.
    static QString colorName(SettingsPage page);
    static QColor color(SettingsPage page);
    // The system colours by name, as the page icons and the wizard's row draw them; an
    // unknown name gives grey.
    static QColor systemColor(const QString& name);
};

} // namespace rz
