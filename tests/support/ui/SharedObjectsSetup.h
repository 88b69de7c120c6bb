#pragma once

#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/records/TimePoint.h"
#include "support/TempDir.h"
#include "support/qt/quick/QuickTestSetup.h"
#include "support/qt/quick/ScreenshotFolder.h"
#include "support/qt/XdgSandbox.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace rz {
class AppleContacts;
class FritzBoxSync;
class PhoneController;
class PhoneStore;
class ThemeSettings;
} // namespace rz

namespace rz {
class FakeMicrophoneAccess;
class LinuxSettingsPanes;
} // namespace rz

namespace rz::test {

class FakeBadge;
class SIPTestPeer;
class PhoneTestAPI;
class TestPhone;

// The set-up of the views' Qt Quick Tests and, as the QML singleton Harness of
// ReziziRiza.Testing, their test API. Once per program it builds the four shared objects as
// test instances — on temporary XDG folders (so the preference file and data folder are
// temporary), with fakes for the desktop and a clock the test sets — and hands them to
// SharedObjects, so that Store, Phone, FritzBox and Theme in QML are exactly these objects.
// The phone controller runs in virtual time with the store attached and never reaches a
// network but a scripted router on 127.0.0.1 (registerAtTestRouter); Harness.phone
// (PhoneTestAPI) puts it into any published state. The panels' own desktop layers are a
// fake microphone permission and the real settings panes, which find their programs on PATH
// (stubSettingsPrograms puts stubs there).
// Controls draw in the style Fusion with the palette of the chosen appearance. While
// screenshots are taken, the store holds the presentation mode's sample data.
//   QUICK_TEST_MAIN_WITH_SETUP(ui_shared, rz::test::SharedObjectsSetup)
class SharedObjectsSetup : public QuickTestSetup {
    Q_OBJECT
    // "light" or "dark": the theme's appearance and the palette every control draws with.
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool screenshotsOn READ screenshotsOn CONSTANT)
    Q_PROPERTY(QString dataFolder READ dataFolder CONSTANT)
    Q_PROPERTY(QString configFolder READ configFolder CONSTANT)
    Q_PROPERTY(rz::test::PhoneTestAPI* phone READ phoneTestAPI CONSTANT)

public:
    SharedObjectsSetup();
    ~SharedObjectsSetup() override;

    PhoneStore& store() { return *store_; }
    ThemeSettings& theme() { return *theme_; }
    FritzBoxSync& fritzBox() { return *fritzBox_; }
    PhoneController& phone();
    TestPhone& testPhone() { return *phone_; }
    PhoneTestAPI* phoneTestAPI() const { return phoneAPI_.get(); }

    QString appearance() const { return appearance_; }
    void setAppearance(const QString& appearance);
    bool screenshotsOn() const { return screenshots_.isOn(); }
    QString dataFolder() const;
    QString configFolder() const;

    // The store's clock.
    Q_INVOKABLE void setNow(const QDateTime& now);
    // The preference file of the whole program (Showcase::defaults()), as it is on disk.
    Q_INVOKABLE QString preferencesText() const;
    // Every QML file of the modules linked into this test, as qrc: URLs, sorted.
    Q_INVOKABLE QStringList qmlFiles() const;
    // The file begins with "pragma Singleton".
    Q_INVOKABLE bool isSingletonFile(const QString& url) const;
    // The item's area of its window as "<name>-<appearance>.png" in the area's screenshot
    // folder; false when screenshots are off or the picture cannot be written.
    Q_INVOKABLE bool screenshot(QQuickItem* item, const QString& name);
    // The whole window (with its menu bar) likewise.
    Q_INVOKABLE bool screenshotWindow(QQuickWindow* window, const QString& name);
    // Likewise into the folder of another area beside this one's (a plain name, e.g. "pages"),
    // for pictures that span several areas.
    Q_INVOKABLE bool screenshotWindow(QQuickWindow* window, const QString& name, const QString& area);
    // Every symbol name of the symbol map, in its order.
    Q_INVOKABLE QStringList symbolNames() const;
    // A small PNG picture, and bytes that are none, as a contact photo would come.
    Q_INVOKABLE QByteArray samplePhoto() const;
    Q_INVOKABLE QByteArray bytes(const QString& text) const { return text.toUtf8(); }
    // The presentation mode's contacts, calls and voice messages in the store, as the
    // screenshots show them, for tests that judge the pages full.
    Q_INVOKABLE void loadSampleData();
    // --- The SIP client and the panels' desktop layers.
    // Registers for real at a scripted router on 127.0.0.1 that asks for a digest login and
    // then accepts, so that the SIP log holds both exchanges. With `keychainWorks` false the
    // keychain refuses the password, as a failed save would.
    Q_INVOKABLE bool registerAtTestRouter(const QString& password, bool keychainWorks = true);
    // The request line of the next request that scripted router receives ("INVITE sip:…
    // SIP/2.0"), waiting at most 2 s; "" when none comes. The router does not answer.
    Q_INVOKABLE QString takeRouterRequest();
    // The SIP client's log: `count` alternating messages, REGISTER and its answers.
    Q_INVOKABLE void fillSipLog(int count);
    Q_INVOKABLE int sipLogSize();
    // Gives a CallDiagnosticsModel a media snapshot as a running call's stream would report
    // it (a healthy call, with the given fields changed: packetsReceived, packetsLost,
    // packetsConcealed, packetsIgnored, jitterMs, peakDB, rmsDB, remoteRTP, lastSource);
    // registration, call state and SIP log stay the real controller's.
    Q_INVOKABLE void showDiagnostics(QObject* model, const QVariantMap& fields);
    // The panels' microphone permission: 0 undecided, 1 restricted, 2 denied, 3 allowed; a
    // request while undecided waits for answerMicrophone().
    Q_INVOKABLE void setMicrophoneStatus(int status);
    Q_INVOKABLE void answerMicrophone(bool granted);
    Q_INVOKABLE int microphoneRequests() const;
    // Puts a stub of each settings program (and nothing else) on PATH, each writing its
    // arguments to a file; stubProgramCalls() reads them back as "program arg …" lines.
    Q_INVOKABLE void stubSettingsPrograms(const QStringList& programs);
    Q_INVOKABLE QStringList stubProgramCalls() const;
    // What is on the clipboard as plain text.
    Q_INVOKABLE QString clipboardText() const;
    Q_INVOKABLE void setClipboardText(const QString& text);

public slots:
    // Called by quick_test_main_with_setup once the application object exists.
    void applicationAvailable();

signals:
    void appearanceChanged();

protected:
    void prepareEngine(QQmlEngine& engine) override;
    // A set-up that starts a private PulseAudio sets this in its constructor: the controller
    // then uses the real sound server (TestPhone's realSound).
    bool realSound_ = false;
    // Called once, right after the shared objects are made and handed over.
    virtual void sharedObjectsMade() {}
    // The store's system contacts; the vCard folder in the temporary data home when empty.
    virtual std::function<std::shared_ptr<AppleContacts>(const QString& folder)> systemContacts() { return {}; }
    // Where the store keeps the SIP password; in memory only when empty.
    virtual PhoneStore::PasswordVault storePasswords() { return {}; }
    // Changes the router sync's environment before it is made (its client's ports, its
    // keyring); by default its password lives in memory only.
    virtual void prepareRouter(FritzBoxSync::Environment& environment) { Q_UNUSED(environment) }

private:
    void makeSharedObjects();

    XdgSandbox xdg_;
    TempDir temporary_{"rz-quick-tmp"};
    TimePoint clock_;
    std::shared_ptr<FakeBadge> badge_;
    std::unique_ptr<PhoneStore> store_;
    std::unique_ptr<ThemeSettings> theme_;
    // Not attached, so it never syncs by itself; its password lives in memory only.
    std::unique_ptr<FritzBoxSync> fritzBox_;
    std::unique_ptr<TestPhone> phone_;
    std::unique_ptr<PhoneTestAPI> phoneAPI_;
    std::unique_ptr<SIPTestPeer> router_;
    std::unique_ptr<FakeMicrophoneAccess> microphone_;
    std::unique_ptr<LinuxSettingsPanes> settingsPanes_;
    TempDir stubs_{"rz-quick-stubs"};
    ScreenshotFolder screenshots_ = ScreenshotFolder::fromEnvironment();
    QString appearance_ = QStringLiteral("light");
};

} // namespace rz::test
