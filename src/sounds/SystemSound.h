#pragma once

#include "platform/audio/ClipPlayer.h"
#include "platform/desktop/MainThreadQueue.h"
#include "sounds/BackgroundWork.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace rz {

// A sound of the desktop's freedesktop sound theme, played through a ClipPlayer: it stands in
// for the other platform's named system sounds ("Submarine" rings, "Tink" knocks for a waiting
// call). The file is looked up as the sound-theme specification says and decoded once, in the
// background, on the first prepare() or play(); a play() before that finishes sounds when it
// does. A sound that is missing, damaged, huge or no audio at all stays silent.
//
// Main thread only.
class SystemSound : public QObject {
    Q_OBJECT
public:
    struct Environment {
        std::shared_ptr<ClipPlayer> clips = {};
        BackgroundWork background = threadPoolWork();
        // Where the decoded sound is handed back.
        std::shared_ptr<SerialQueue> mainQueue = MainThreadQueue::instance();
        // The data folders whose "sounds" folder holds the themes, in search order.
        QStringList dataFolders = standardDataFolders();
    };

    // XDG_DATA_HOME, then XDG_DATA_DIRS (with their defaults).
    static QStringList standardDataFolders();
    // The theme sound for a system sound of the other platform: "Submarine" is
    // "phone-incoming-call", "Tink" is "message-new-instant"; any other name is one of the
    // theme's own.
    static QString themeName(const QString& name);
    // The file of a theme sound in the "freedesktop" theme, "stereo" profile: the name, then
    // ever shorter names (without their last "-part"), each in every data folder with ".oga",
    // ".ogg" and ".wav"; nothing when there is none.
    static std::optional<QString> find(const QString& themeName, const QStringList& dataFolders);
    // The sound of `file` as clip samples; nothing for a file that cannot be played.
    static std::shared_ptr<const ClipPlayer::Samples> decode(const QString& file);

    SystemSound(const QString& name, Environment environment, QObject* parent = nullptr);
    ~SystemSound() override;

    // Loads the sound in the background unless it is loaded or loading.
    void prepare();
    // Stops the sound if it plays, then plays it from the start at `volume` (0…1), repeated
    // until stop() with `loop`.
    void play(bool loop, float volume);
    // Silences it, and voids a play() still waiting for the sound to load.
    void stop();

    const QString& themeName() const { return themeName_; }

private:
    enum class Load { notYet, running, done };
    struct Request {
        bool loop;
        float volume;
    };

    void loaded(std::shared_ptr<const ClipPlayer::Samples> samples);
    void start(const Request& request);

    QString themeName_;
    Environment environment_;
    Load load_ = Load::notYet;
    std::shared_ptr<const ClipPlayer::Samples> samples_; // once loaded; null when silent
    std::optional<Request> waiting_;
    ClipPlayer::ClipId clip_ = 0;
};

} // namespace rz
