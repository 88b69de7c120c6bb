// Qt Quick Tests of the store's face: QML writes single fields of the settings objects, the
// store starts again on the same folder and reads them back.
#include "platform/desktop/Preferences.h"
#include "store/PhoneStore.h"
#include "support/qt/XdgSandbox.h"
#include "support/qt/quick/QuickTestSetup.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

namespace rz::test {

// A store on a sandbox of its own, which a QML test can start again on the same data
// folder and preference file (and the same stand-in for the keychain).
class StoreHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(rz::PhoneStore* store READ store NOTIFY storeChanged)
public:
    StoreHarness() { start(); }

    PhoneStore* store() const { return store_.get(); }

    // Drops the store, with everything it still had to write, and makes a new one that
    // reads the files and preferences afresh.
    Q_INVOKABLE void restart()
    {
        store_.reset();
        preferences_.reset();
        start();
        emit storeChanged();
    }

    // A greeting record that settings can point to; its id.
    Q_INVOKABLE QString addGreeting(const QString& name)
    {
        Greeting greeting;
        greeting.name = name;
        greeting.fileName = QStringLiteral("ansage-%1.wav").arg(store_->greetings().size() + 1);
        QList<Greeting> greetings = store_->greetings();
        greetings.append(greeting);
        store_->setGreetings(greetings);
        return JsonFields::uuidText(greeting.id);
    }

signals:
    void storeChanged();

private:
    void start()
    {
        preferences_ = std::make_unique<Preferences>(Preferences::domainPath(Preferences::standardDomain()));
        PhoneStore::Environment environment;
        environment.directory = xdg_.dataFolder();
        environment.preferences = preferences_.get();
        environment.temporaryFolder = QString::fromStdString(temporary_.path().string());
        environment.passwords = {[this] { return keychain_; },
                                 [this](const QString& password) {
                                     keychain_ = password;
                                     return Keychain::SaveResult{!password.isEmpty(), {}};
                                 }};
        store_ = std::make_unique<PhoneStore>(std::move(environment));
    }

    XdgSandbox xdg_;
    TempDir temporary_{"rz-quick-store"};
    QString keychain_;
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<PhoneStore> store_;
};

// Every QML file gets a store of its own as the context property "harness".
class StoreQuickSetup : public QuickTestSetup {
    Q_OBJECT
protected:
    void prepareEngine(QQmlEngine& engine) override
    {
        harnesses_.push_back(std::make_unique<StoreHarness>());
        engine.rootContext()->setContextProperty(QStringLiteral("harness"), harnesses_.back().get());
    }

private:
    std::vector<std::unique_ptr<StoreHarness>> harnesses_;
};

} // namespace rz::test

QUICK_TEST_MAIN_WITH_SETUP(store_quick, rz::test::StoreQuickSetup)

#include "StoreQuickTest.moc"
