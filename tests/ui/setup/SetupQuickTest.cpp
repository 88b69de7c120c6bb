// The setup wizard's views on the test instances of the shared objects: the controller's
// account and registration are the real ones, its SIP client reaches only 127.0.0.1.
#include "platform/desktop/Preferences.h"
#include "store/showcase/Showcase.h"
#include "support/ui/SharedObjectsSetup.h"

#include <QDesktopServices>
#include <QJsonValue>
#include <QUrl>

#include <QtQuickTest>

namespace rz::test {

class SetupWizardSetup : public SharedObjectsSetup {
    Q_OBJECT
public:
    ~SetupWizardSetup() override
    {
        if (handling_) {
            QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
            QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        }
    }

    // A preference of the whole program (Showcase::defaults()); null removes it.
    Q_INVOKABLE void setPreference(const QString& key, const QVariant& value)
    {
        if (value.isNull())
            Showcase::defaults().remove(key);
        else
            Showcase::defaults().setValue(key, QJsonValue::fromVariant(value));
    }
    Q_INVOKABLE QVariant preference(const QString& key) const { return Showcase::defaults().value(key).toVariant(); }

    // The addresses handed to the desktop's URL handler (http and https), in order; the
    // handler is this set-up, so no browser starts.
    Q_INVOKABLE QStringList openedUrls()
    {
        if (!handling_) {
            QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
            QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
            handling_ = true;
        }
        return opened_;
    }

public slots:
    void openUrl(const QUrl& url) { opened_.append(url.toString()); }

private:
    QStringList opened_;
    bool handling_ = false;
};

} // namespace rz::test

QUICK_TEST_MAIN_WITH_SETUP(ui_setup, rz::test::SetupWizardSetup)

#include "SetupQuickTest.moc"
