#pragma once

#include "ui/settings/SettingsPage.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace rz {

// The settings pages for QML: SettingsPage.Value.phone … (see ButtonDesignForeign).
class SettingsPageForeign : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsPage)
    QML_UNCREATABLE("SettingsPage holds only the pages")
    QML_EXTENDED_NAMESPACE(rz::SettingsPageEnum)
};

} // namespace rz
