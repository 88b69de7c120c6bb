// The setup wizard's views on the test instances of the shared objects: the controller's
// account and registration are the real ones, its SIP client reaches only 127.0.0.1.
#include "platform/desktop/Preferences.h"
#include "store/showcase/Showcase.h"
#include "support/ui/SharedObjectsSetup.h"

#include <QJsonValue>

#include <QtQuickTest>

namespace rz::test {

class SetupWizardSetup : public SharedObjectsSetup {
    Q_OBJECT
public:
    // A preference of the whole program (Showcase::defaults()); null removes it.
    Q_INVOKABLE void setPreference(const QString& key, const QVariant& value)
    {
        if (value.isNull())
            Showcase::defaults().remove(key);
        else
            Showcase::defaults().setValue(key, QJsonValue::fromVariant(value));
    }
    Q_INVOKABLE QVariant preference(const QString& key) const { return Showcase::defaults().value(key).toVariant(); }
};

} // namespace rz::test

QUICK_TEST_MAIN_WITH_SETUP(ui_setup, rz::test::SetupWizardSetup)

#include "SetupQuickTest.moc"
