#include "support/ui/SharedObjectsSetup.h"

#include "app/QuickPalette.h"
#include "app/ThemeSettings.h"
#include "calls/PhoneController.h"
#include "platform/desktop/DockBadge.h"
#include "platform/desktop/Preferences.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/showcase/Showcase.h"
#include "support/calls/TestPhone.h"
#include "support/ui/PhoneTestAPI.h"
#include "ui/shared/AppPalette.h"
#include "ui/shared/SharedObjects.h"
#include "ui/shared/SymbolMap.h"

#include <QBuffer>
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

class FakeBadge : public DockBadge {
public:
    void setCount(int count) override { counts.push_back(count); }
    std::vector<int> counts;
};

SharedObjectsSetup::SharedObjectsSetup()
    : clock_(TimePoint::fromDateTime(QDateTime(QDate(2024, 3, 14), QTime(10, 0))))
    , badge_(std::make_shared<FakeBadge>())
{
}

SharedObjectsSetup::~SharedObjectsSetup()
{
    SharedObjects::set({});
    phoneAPI_.reset();
    phone_.reset();
}

PhoneController& SharedObjectsSetup::phone()
{
    return phone_->controller();
}

void SharedObjectsSetup::applicationAvailable()
{
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
}

void SharedObjectsSetup::prepareEngine(QQmlEngine& engine)
{
    // Only the modules compiled into the test, as in the program: never a folder on disk.
    engine.addImportPath(QStringLiteral("qrc:/"));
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
    environment.now = [this] { return clock_; };
    environment.badge = badge_;
    environment.temporaryFolder = QString::fromStdString(temporary_.path().string());
    environment.showcase = screenshots_.isOn();
    environment.appleContacts = systemContacts();
    environment.showcaseAudioFolder = QStringLiteral(RZ_BUILD_SHARE_DIR "/reziziriza/vorfuehrung");
    store_ = std::make_unique<PhoneStore>(std::move(environment));
    theme_ = std::make_unique<ThemeSettings>(Showcase::defaults());
    FritzBoxSync::Environment router;
    router.preferences = &Showcase::defaults();
    router.dataFolder = store_->dataFolder();
    router.loadPassword = [] { return QString(); };
    router.savePassword = [](const QString&) {};
    fritzBox_ = std::make_unique<FritzBoxSync>(std::move(router));
    phone_ = std::make_unique<TestPhone>(Showcase::defaults(), [this] { return clock_; });
    phone_->controller().setStore(store_.get());
    phone_->settle();
    phoneAPI_ = std::make_unique<PhoneTestAPI>(*phone_);
    SharedObjects::set({store_.get(), theme_.get(), fritzBox_.get(), &phone_->controller()});

    qmlRegisterSingletonInstance("ReziziRiza.Testing", 1, 0, "Harness", this);
    setAppearance(appearance_);
    sharedObjectsMade();
}

void SharedObjectsSetup::setAppearance(const QString& appearance)
{
    const bool dark = appearance == QLatin1String("dark");
    appearance_ = dark ? QStringLiteral("dark") : QStringLiteral("light");
    if (theme_)
        theme_->setAppearance(dark ? AppearanceMode::dark : AppearanceMode::light);
    const QPalette palette = dark ? AppPalette::dark() : AppPalette::light();
    QGuiApplication::setPalette(palette);
    // As the program does: the windows' own palettes, which their popups follow too.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        QuickPalette::apply(qobject_cast<QQuickWindow*>(window), palette);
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
    clock_ = TimePoint::fromDateTime(now);
}

QString SharedObjectsSetup::preferencesText() const
{
    QFile file(Showcase::defaults().filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool SharedObjectsSetup::isSingletonFile(const QString& url) const
{
    QFile file(QUrl(url).scheme() == QLatin1String("qrc") ? u':' + QUrl(url).path() : QUrl(url).toLocalFile());
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("pragma Singleton");
}

QStringList SharedObjectsSetup::qmlFiles() const
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/ReziziRiza"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(QLatin1String(":/ReziziRiza/Testing/")))
            files.append(QStringLiteral("qrc") + path);
    }
    files.sort();
    return files;
}

bool SharedObjectsSetup::screenshot(QQuickItem* item, const QString& name)
{
    if (!screenshots_.isOn() || !item || !item->window())
        return false;
    const QImage window = item->window()->grabWindow();
    const qreal ratio = window.devicePixelRatio();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect pixels(qRound(area.x() * ratio), qRound(area.y() * ratio), qRound(area.width() * ratio),
                       qRound(area.height() * ratio));
    return screenshots_.save(window.copy(pixels), name + u'-' + appearance_);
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
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x80, 0x40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

QString SharedObjectsSetup::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

void SharedObjectsSetup::setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace rz::test
