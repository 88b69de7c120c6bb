/*
 * Carries one sound from a theme name to a running clip. prepare() runs find() and decode() on a
 * worker, loaded() takes the samples back through the main queue, and start() hands them to the
 * clip player. The load state goes from notYet through running to done and never back, so a load
 * that failed is not tried again. A play() during loading leaves its request in waiting_, where
 * loaded() picks it up.
 */
#include "sounds/SystemSound.h"

#include "media/sound/TelephoneAudio.h"

#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace rz {

namespace {

// Theme sounds last a second or two; a longer file plays its first half minute.
constexpr int maxSeconds = 30;
// Far above any theme sound. A bigger file is not one, and is not even read.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

} // namespace

QStringList SystemSound::standardDataFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
}

QString SystemSound::themeName(const QString& name)
{
    if (name == QLatin1String("Submarine"))
        return QStringLiteral("phone-incoming-call");
    if (name == QLatin1String("Tink"))
        return QStringLiteral("message-new-instant");
    return name;
}

std::optional<QString> SystemSound::find(const QString& themeName, const QStringList& dataFolders)
{
    // The name becomes part of a path, so a slash could lead out of the theme folder; such names,
    // like empty ones and those with a leading dot, find nothing.
    if (themeName.isEmpty() || themeName.contains(QLatin1Char('/')) || themeName.startsWith(QLatin1Char('.')))
        return std::nullopt;
    // "phone-incoming-call" is tried in every folder, then "phone-incoming", then "phone". The
    // full name in the last folder therefore wins over a shorter one in the first.
    for (QString name = themeName; !name.isEmpty();) {
        for (const QString& folder : dataFolders) {
            if (folder.isEmpty())
                continue;
            for (const char* extension : {".oga", ".ogg", ".wav"}) {
                const QString path =
                    folder + QStringLiteral("/sounds/freedesktop/stereo/") + name + QLatin1String(extension);
                if (QFileInfo(path).isFile())
                    return path;
            }
        }
        const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
        // Without a dash, or with one only at the very start, the name becomes empty, which ends
        // the loop.
        name = dash > 0 ? name.left(dash) : QString();
    }
    return std::nullopt;
}

std::shared_ptr<const ClipPlayer::Samples> SystemSound::decode(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > maxFileSize)
        return nullptr;
    try {
        auto samples = TelephoneAudio::monoSamples(file.toStdString(), ClipPlayer::sampleRate, maxSeconds);
        return std::make_shared<const ClipPlayer::Samples>(std::move(samples));
    } catch (const std::exception&) {
        // A file the reader refuses (SIPError) or that does not fit into memory: silence.
        return nullptr;
    }
}

SystemSound::SystemSound(const QString& name, Environment environment, QObject* parent)
    : QObject(parent), themeName_(themeName(name)), environment_(std::move(environment))
{
}

SystemSound::~SystemSound()
{
    stop();
}

void SystemSound::prepare()
{
    if (load_ != Load::notYet)
        return;
    load_ = Load::running;
    QPointer<SystemSound> guard(this);
    // The worker gets copies of the name, the folders and the queue, so it never reads this
    // object, which may be destroyed meanwhile.
    environment_.background(
        [guard, name = themeName_, folders = environment_.dataFolders, mainQueue = environment_.mainQueue] {
            std::shared_ptr<const ClipPlayer::Samples> samples;
            if (std::optional<QString> file = find(name, folders))
                samples = decode(*file);
            // Only the main thread looks at what the guard points to.
            mainQueue->post([guard, samples] {
                if (SystemSound* sound = guard.data())
                    sound->loaded(samples);
            });
        });
}

void SystemSound::play(bool loop, float volume)
{
    // This also drops an earlier waiting request: of two calls during loading, only the second is
    // heard.
    stop();
    const Request request{loop, ClipPlayer::clampedVolume(volume)};
    if (load_ == Load::done) {
        start(request);
        return;
    }
    waiting_ = request;
    prepare();
}

void SystemSound::stop()
{
    waiting_.reset();
    if (clip_ != 0)
        environment_.clips->stop(clip_);
    clip_ = 0;
}

void SystemSound::loaded(std::shared_ptr<const ClipPlayer::Samples> samples)
{
    load_ = Load::done;
    samples_ = std::move(samples);
    if (std::optional<Request> request = std::exchange(waiting_, std::nullopt))
        start(*request);
}

void SystemSound::start(const Request& request)
{
    // Without samples or a player clip_ stays 0, which tells stop() that there is nothing to stop.
    if (samples_ && environment_.clips)
        clip_ = environment_.clips->play(samples_, request.loop, request.volume);
}

} // namespace rz
