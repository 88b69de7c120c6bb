/*
 * Builds the store, theme, router sync, phone and settings objects for a QML test run on temporary
 * folders, and gives them to QML through SharedObjects and as the Harness singleton. prepareEngine
 * builds them on its first call, and the methods that reach the phone or the store need that to
 * have happened. The store and the phone read the same clock_ through lambdas, so a test moves the
 * time of both at once. The other methods are called by tests to change or read this state, take
 * screenshots, play the router's side of a SIP registration, and replace the system's settings
 * programs with recording stubs.
 */
#include "support/ui/SharedObjectsSetup.h"

#include "app/look/QuickPalette.h"
#include "app/look/ThemeSettings.h"
#include "calls/PhoneController.h"
#include "media/net/NetUtil.h"
#include "platform/desktop/DockBadge.h"
#include "platform/desktop/FakeMicrophoneAccess.h"
#include "platform/desktop/LinuxSettingsPanes.h"
#include "platform/desktop/Preferences.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/showcase/Showcase.h"
#include "support/calls/TestPhone.h"
#include "support/qt/quick/PointerAway.h"
#include "support/ui/PhoneTestAPI.h"
#include "sip/SIPTestPeer.h"
#include "ui/shared/AppPalette.h"
#include "ui/shared/CallDiagnosticsModel.h"
#include "ui/shared/SharedObjects.h"
#include "app/look/SymbolMap.h"

#include <QBuffer>
#include <QDir>
#include <QClipboard>
#include <QImage>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

namespace rz::test {

using namespace std::chrono_literals;

// Keeps every count the store sends, in order, so that a test can see the steps in between and not
// just the last number.
class FakeBadge : public DockBadge {
public:
    void setCount(int count) override { counts.push_back(count); }
    std::vector<int> counts;
};

// The clock starts at a fixed moment, so times shown by the views and in screenshots do not depend
// on the day of the run.
SharedObjectsSetup::SharedObjectsSetup()
    : clock_(TimePoint::fromDateTime(QDateTime(QDate(2024, 3, 14), QTime(10, 0))))
    , badge_(std::make_shared<FakeBadge>())
{
}

SharedObjectsSetup::~SharedObjectsSetup()
{
    // The order matters: first the shared pointers are cleared, so that nothing finds an object
    // that is going away, then the API goes, which holds references into the phone, and then the
    // phone, which was given a plain pointer to the store.
    SharedObjects::set({});
    phoneAPI_.reset();
    phone_.reset();
    router_.reset();
    // Into the sandbox's file while it is there.
    Showcase::defaults().flush();
}

// Valid only once prepareEngine has built the phone; phone_ is empty before that.
PhoneController& SharedObjectsSetup::phone()
{
    return phone_->controller();
}

void SharedObjectsSetup::applicationAvailable()
{
    // Qt Quick Controls takes its style when its QML is first loaded, so this has to run before
    // any engine loads a file.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
}

void SharedObjectsSetup::prepareEngine(QQmlEngine& engine)
{
    // Only the modules compiled into the test, as in the program: never a folder on disk.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The guard makes one set of objects serve all engines. A later engine gets the same store,
    // with whatever earlier tests left in it.
    if (!store_)
        makeSharedObjects();
}

void SharedObjectsSetup::makeSharedObjects()
{
    // The preference store of the whole program lives in the temporary config folder, since
    // xdg_ pointed XDG_CONFIG_HOME there before anything opened it.
    PhoneStore::Environment environment;
    environment.directory = PhoneStore::directory(false);
    environment.preferences = &Showcase::defaults();
    // Captures this and reads clock_ at each call, so a later setNow is seen without telling the
    // store.
    environment.now = [this] { return clock_; };
    environment.badge = badge_;
    environment.temporaryFolder = QString::fromStdString(temporary_.path().string());
    // The showcase setting follows the screenshot folder: it is on exactly when pictures are being
    // taken.
    environment.showcase = screenshots_.isOn();
    environment.appleContacts = systemContacts();
    environment.showcaseAudioFolder = QStringLiteral(RZ_BUILD_SHARE_DIR "/reziziriza/vorfuehrung");
    environment.passwords = storePasswords();
    store_ = std::make_unique<PhoneStore>(std::move(environment));
    theme_ = std::make_unique<ThemeSettings>(Showcase::defaults());
    FritzBoxSync::Environment router;
    router.preferences = &Showcase::defaults();
    router.dataFolder = store_->dataFolder();
    // Loading gives an empty password and saving drops the one it gets, so by default the router
    // sync leaves no password anywhere.
    router.loadPassword = [] { return QString(); };
    router.savePassword = [](const QString&) {};
    // Called after the defaults are filled in and before the environment is moved into
    // FritzBoxSync; after the move, router must not be read again.
    prepareRouter(router);
    fritzBox_ = std::make_unique<FritzBoxSync>(std::move(router));
    phone_ = std::make_unique<TestPhone>(Showcase::defaults(), [this] { return clock_; }, realSound_);
    // The controller gets its store before settle lets pending work run, so that this work already
    // finds the store.
    phone_->controller().setStore(store_.get());
    phone_->settle();
    phoneAPI_ = std::make_unique<PhoneTestAPI>(*phone_);
    microphone_ = std::make_unique<FakeMicrophoneAccess>(MicrophoneAccess::Status::authorized);
    settingsPanes_ = std::make_unique<LinuxSettingsPanes>();
    // The pointers are matched by position and stay owned here; the destructor takes them back
    // before the objects go.
    SharedObjects::set({store_.get(), theme_.get(), fritzBox_.get(), &phone_->controller(), microphone_.get(),
                        settingsPanes_.get()});

    qmlRegisterSingletonInstance("ReziziRiza.Testing", 1, 0, "Harness", this);
    // Runs after theme_ exists, so an appearance chosen earlier now reaches the theme as well.
    // sharedObjectsMade comes last and finds everything built.
    setAppearance(appearance_);
    sharedObjectsMade();
}

void SharedObjectsSetup::setAppearance(const QString& appearance)
{
    // Anything but "dark" means light. The comparison comes before the assignment because
    // makeSharedObjects passes appearance_ itself as the argument.
    const bool dark = appearance == QLatin1String("dark");
    appearance_ = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // There is no theme before the shared objects are made; until then only the name and the
    // palettes change.
    if (theme_)
        theme_->setAppearance(dark ? AppearanceMode::dark : AppearanceMode::light);
    const QPalette palette = dark ? AppPalette::dark() : AppPalette::light();
    QGuiApplication::setPalette(palette);
    // As the program does: the windows' own palettes, which their popups follow too.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        QuickPalette::apply(qobject_cast<QQuickWindow*>(window), palette);
    // Emitted last, so that a listener finds the theme and the palettes already changed.
    emit appearanceChanged();
}

QString SharedObjectsSetup::dataFolder() const
{
    return store_ ? store_->dataFolder() : QString();
}

QString SharedObjectsSetup::configFolder() const
{
    return xdg_.configHome();
}

void SharedObjectsSetup::setNow(const QDateTime& now)
{
    // Only sets the moment that the lambdas return. Delays of the phone are run separately, by
    // PhoneTestAPI's advance.
    clock_ = TimePoint::fromDateTime(now);
}

QString SharedObjectsSetup::preferencesText() const
{
    // Changes still held in memory are written out first, as the text is read from the file
    // itself. A file that cannot be opened gives an empty string.
    Showcase::defaults().flush();
    QFile file(Showcase::defaults().filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool SharedObjectsSetup::isSingletonFile(const QString& url) const
{
    // QFile knows compiled-in files by a leading colon, so "qrc:/A/B.qml" is opened as
    // ":/A/B.qml"; other URLs are opened as local files. An unreadable file counts as no
    // singleton.
    QFile file(QUrl(url).scheme() == QLatin1String("qrc") ? u':' + QUrl(url).path() : QUrl(url).toLocalFile());
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("pragma Singleton");
}

QStringList SharedObjectsSetup::qmlFiles() const
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/ReziziRiza"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The testing module's own files are left out. The rest become URLs that QML can load:
        // ":/ReziziRiza/A.qml" turns into "qrc:/ReziziRiza/A.qml".
        if (!path.startsWith(QLatin1String(":/ReziziRiza/Testing/")))
            files.append(QStringLiteral("qrc") + path);
    }
    // The directory iterator promises no order; sorting gives the tests the same list each time.
    files.sort();
    return files;
}

bool SharedObjectsSetup::screenshot(QQuickItem* item, const QString& name)
{
    if (!screenshots_.isOn() || !item || !item->window())
        return false;
    // Moved before the grab, so that no hover look under the pointer gets into the picture.
    movePointerAway(item->window());
    const QImage window = item->window()->grabWindow();
    const qreal ratio = window.devicePixelRatio();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // The grabbed image is in device pixels but the item's area is in scene units. At a ratio of
    // 2, an item at 10,20 sized 100×50 is cut out at 20,40 sized 200×100.
    const QRect pixels(qRound(area.x() * ratio), qRound(area.y() * ratio), qRound(area.width() * ratio),
                       qRound(area.height() * ratio));
    // The appearance is part of the file name, so light and dark pictures of one view stand side
    // by side: "dialog" gives "dialog-dark" and "dialog-light".
    return screenshots_.save(window.copy(pixels), name + u'-' + appearance_);
}

bool SharedObjectsSetup::screenshotWindow(QQuickWindow* window, const QString& name)
{
    if (!screenshots_.isOn() || !window)
        return false;
    movePointerAway(window);
    return screenshots_.save(window->grabWindow(), name + u'-' + appearance_);
}

bool SharedObjectsSetup::screenshotWindow(QQuickWindow* window, const QString& name, const QString& area)
{
    // The area must be a single folder name. Refusing slashes and a leading dot keeps out names
    // such as ".." that would lead to another level.
    if (!screenshots_.isOn() || !window || area.isEmpty() || area.contains(u'/') || area.startsWith(u'.'))
        return false;
    // The area's folder is a sibling of the current one: from "build/screenshots/shared", the area
    // "calls" leads to "build/screenshots/calls".
    const ScreenshotFolder folder(QDir::cleanPath(screenshots_.path() + QStringLiteral("/../") + area));
    movePointerAway(window);
    return folder.save(window->grabWindow(), name + u'-' + appearance_);
}

QStringList SharedObjectsSetup::symbolNames() const
{
    QStringList names;
    for (const SymbolMap::Entry& entry : SymbolMap::all())
        names.append(QString::fromLatin1(entry.symbol));
    return names;
}

QByteArray SharedObjectsSetup::samplePhoto() const
{
    // A small single-coloured picture encoded in memory, so tests that need a photo depend on no
    // file.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x80, 0x40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

void SharedObjectsSetup::loadSampleData()
{
    // Read once, so that calls, voice messages and the seen mark are all laid out around the same
    // moment.
    const TimePoint moment = store().now();
    store().setContacts(Showcase::contacts());
    store().setCalls(Showcase::calls(moment));
    store().setVoiceMessages(Showcase::voiceMessages(moment));
    store().setHistorySeenAt(moment - 21600);
}

QString SharedObjectsSetup::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

void SharedObjectsSetup::setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

bool SharedObjectsSetup::registerAtTestRouter(const QString& password, bool keychainWorks)
{
    phone_->setKeychainWorks(keychainWorks);
    // Each call starts a new peer and drops the previous one together with any requests still in
    // it.
    router_ = std::make_unique<SIPTestPeer>();
    SIPAccount account = store_->account();
    account.username = QStringLiteral("620");
    account.password = password;
    // Address and port come from the peer itself, so the phone's REGISTER goes to it. The account
    // must be stored before connect is called.
    account.registrar = QString::fromStdString(NetUtil::ipString(router_->address()));
    account.port = router_->port();
    store_->setAccount(account);
    phone_->settle();
    PhoneController& controller = phone_->controller();
    controller.connect();
    // The router asks for a digest login once, then takes the second REGISTER.
    for (int answer = 0; answer < 2; ++answer) {
        // Waits for a packet with a limit of 2000 ms; if none has come, take gives nothing and the
        // whole registration reports false.
        phone_->time().runUntil([&] { return router_->poll(); }, Duration::zero(), 2000ms);
        phone_->settle();
        const auto request = router_->take();
        if (!request)
            return false;
        if (answer == 0)
            router_->respond(request->message, 401, "Unauthorized",
                             {"WWW-Authenticate: Digest realm=\"fritz.box\", nonce=\"5A3C2B1D\", qop=\"auth\""}, request->from);
        else
            router_->respond(request->message, 200, "OK", {"Expires: 3600"}, request->from);
    }
    // Sending the 200 is not enough: the phone still has to receive and process it, so it is
    // settled again and again until the controller says registered or the limit is reached.
    phone_->time().runUntil(
        [&] {
            phone_->settle();
            return controller.registration().state() == RegistrationStatus::State::registered;
        },
        Duration::zero(), 2000ms);
    return controller.registration().state() == RegistrationStatus::State::registered;
}

QString SharedObjectsSetup::takeRouterRequest()
{
    // The router exists only after registerAtTestRouter; without it there is nothing to wait for.
    if (!router_)
        return {};
    phone_->time().runUntil(
        [&] {
            // The phone is settled before each poll, since a request it has yet to send would
            // otherwise never arrive.
            phone_->settle();
            return router_->poll();
        },
        Duration::zero(), 2000ms);
    const auto request = router_->take();
    if (!request)
        return {};
    const std::string& text = request->text;
    // Gives the request line alone, such as "REGISTER sip:fritz.box SIP/2.0". A text without a
    // line end is returned whole.
    return QString::fromStdString(text.substr(0, text.find("\r\n")));
}

void SharedObjectsSetup::fillSipLog(int count)
{
    std::vector<SIPLogEntry> entries;
    for (int n = 0; n < count; ++n) {
        // Even numbers are sent requests and odd ones received answers: a count of 3 gives
        // "REGISTER 0", "200 OK · REGISTER 1" and "REGISTER 2". The number is also in the id and
        // the CSeq line, so each entry can be told apart, and the times rise by one second.
        const bool outgoing = n % 2 == 0;
        const std::string summary = outgoing ? "REGISTER" : "200 OK · REGISTER";
        entries.push_back({"LOG-" + std::to_string(n), std::chrono::system_clock::time_point(std::chrono::seconds(1710406800 + n)),
                           outgoing, summary + " " + std::to_string(n),
                           (outgoing ? "REGISTER sip:fritz.box SIP/2.0\nCSeq: " : "SIP/2.0 200 OK\nCSeq: ") + std::to_string(n)
                               + " REGISTER\n"});
    }
    phone().sip().setLogEntries(std::move(entries));
}

int SharedObjectsSetup::sipLogSize()
{
    return int(phone().sip().logEntries().size());
}

void SharedObjectsSetup::showDiagnostics(QObject* object, const QVariantMap& fields)
{
    // An object of another type, or null, is ignored without a message.
    auto* model = qobject_cast<CallDiagnosticsModel*>(object);
    if (!model)
        return;
    CallDiagnostics d;
    d.codec = "G.722 HD (16 kHz)";
    d.localRTP = "192.168.178.20:40000";
    // A field the test leaves out keeps the value given here, so a test names only what it wants
    // to differ.
    d.remoteRTP = fields.value(QStringLiteral("remoteRTP"), QStringLiteral("192.168.178.1:7078")).toString().toStdString();
    d.lastSource = fields.value(QStringLiteral("lastSource"), QStringLiteral("192.168.178.1:7078")).toString().toStdString();
    d.packetsSent = fields.value(QStringLiteral("packetsSent"), 1510).toLongLong();
    d.packetsReceived = fields.value(QStringLiteral("packetsReceived"), 1500).toLongLong();
    d.packetsLost = fields.value(QStringLiteral("packetsLost"), 2).toLongLong();
    d.packetsConcealed = fields.value(QStringLiteral("packetsConcealed"), 0).toLongLong();
    d.packetsIgnored = fields.value(QStringLiteral("packetsIgnored"), 0).toLongLong();
    d.jitterMs = fields.value(QStringLiteral("jitterMs"), 4.5).toDouble();
    d.bufferedPackets = 3;
    d.microphonePermission = "erlaubt";
    d.automaticSwitching = "nicht verfügbar";
    AudioIO::Stats& a = d.audio;
    a.running = a.captureRunning = true;
    a.inputDevice = a.outputDevice = "USB-Headset";
    a.inputKind = a.outputKind = "USB";
    a.inputSampleRate = a.outputSampleRate = 48000;
    a.inputChannels = 1;
    a.outputChannels = 2;
    a.usedChannel = "Kanal 1";
    a.converter = "FFmpeg (swresample)";
    a.rmsDB = fields.value(QStringLiteral("rmsDB"), -24.5).toFloat();
    a.peakDB = fields.value(QStringLiteral("peakDB"), -9.25).toFloat();
    a.echoText = "einfach (Dämpfung)";
    a.noiseText = "Leicht";
    a.agc = true;
    a.agcGainDB = 3.5f;
    a.planReason = "Headset: keine Echounterdrückung nötig";
    a.buffersPlayed = 1490;
    PhoneController* controller = &phone();
    // The source holds its own copy of d but a plain pointer to the controller, so the model must
    // not read it after the phone is gone. The diagnostics stay fixed, while the log and the rest
    // of the snapshot are read anew at each call.
    model->setSource([controller, d] {
        CallDiagnosticsModel::Snapshot snapshot = CallDiagnosticsModel::read(*controller);
        snapshot.diagnostics = d;
        snapshot.log = controller->sip().logEntries();
        return snapshot;
    });
}

void SharedObjectsSetup::setMicrophoneStatus(int status)
{
    // The number is cast unchecked, so it must be one of the values of MicrophoneAccess::Status.
    microphone_->setStatus(MicrophoneAccess::Status(status));
}

void SharedObjectsSetup::answerMicrophone(bool granted)
{
    microphone_->answer(granted);
}

int SharedObjectsSetup::microphoneRequests() const
{
    return microphone_->requests();
}

void SharedObjectsSetup::stubSettingsPrograms(const QStringList& programs)
{
    // The "calls" file lies in the same folder as the stubs, so clearing the folder also empties
    // the record.
    const QString folder = QString::fromStdString(stubs_.path().string());
    // Only these programs, and no calls of earlier ones.
    for (const QString& old : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + u'/' + old);
    for (const QString& program : programs) {
        QFile stub(folder + u'/' + program);
        stub.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Each call appends one line: the program's name and its arguments.
        stub.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"%1\" >> \"%2/calls\"\nfor a in \"$@\"; do printf ' %s' \"$a\" >> \"%2/calls\"; done\n"
                                  "printf '\\n' >> \"%2/calls\"\n")
                       .arg(program, folder)
                       .toUtf8());
        // Closed before it is made executable, so the script is completely on disk by the time
        // anything can start it.
        stub.close();
        stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Replaces the whole search path, so a program that is not in the list counts as not
    // installed. The stubs still run, as they name /bin/sh by its full path. Both changes to the
    // environment last for the rest of the process.
    qputenv("PATH", folder.toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
}

// One line for each call since the last stubSettingsPrograms: a stub "tool" started with a and b
// gives "tool a b". The file appears with the first call, so a missing one means that nothing was
// started.
QStringList SharedObjectsSetup::stubProgramCalls() const
{
    QFile calls(QString::fromStdString((stubs_.path() / "calls").string()));
    if (!calls.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(calls.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace rz::test
