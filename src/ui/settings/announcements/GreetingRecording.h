#pragma once

#include "sounds/GreetingRecorder.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>

namespace rz {

class MicrophoneAccess;
class PhoneStore;
class SimpleAudioPlayer;

// What the sheet "Ansage aufnehmen" does (RecordGreetingSheet): one take at a time from the
// microphone after the microphone check, its length while it runs, playback of the finished
// take, and saving it into the greeting library, which moves the file there. A take that
// reaches the recorder's longest length is kept as if the user had stopped it. No take
// outlives the sheet: cancelling, recording anew and the sheet's end delete what was not
// saved, and a save still converting is given up.
class GreetingRecording : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* store READ storeObject WRITE setStoreObject NOTIFY storeChanged)
    // "ready", "recording" or "recorded".
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    // "Bereit", "Aufnahme läuft …", "Aufgenommen".
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    // The running length while recording, the take's length when recorded, else 0:00.
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QUrl takeUrl READ takeUrl NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    // A save is converting the take.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY savingChanged)
public:
    // What recordings made from now on use: the recorder's options (tests give a microphone
    // in memory and virtual time) and the microphone permission; empty ones restore the
    // session's sound server and the shared permission.
    static void setRecorderOptions(std::function<GreetingRecorder::Options()> options);

    explicit GreetingRecording(QObject* parent = nullptr);
    ~GreetingRecording() override;

    QObject* storeObject() const;
    void setStoreObject(QObject* store);
    QString state() const;
    QString statusText() const;
    QString timeText() const;
    const QString& errorText() const { return errorText_; }
    QUrl takeUrl() const;
    bool playing() const;
    bool saving() const { return saveRequest_ != 0; }
    bool canSave() const { return take_.has_value() && !recorder_->isRecording() && !saving(); }

    // The record button: stops a running take (too short: the message, no take), else
    // deletes the old take and starts a new one once the microphone may be used.
    Q_INVOKABLE void toggleRecording();
    Q_INVOKABLE void togglePlayback();
    // Hands the take to the library under the name (blank: "Ansage n"); `saved` follows when
    // it is in, else the message shows and the take stays.
    Q_INVOKABLE void save(const QString& name);
    // Stops everything and deletes the take; nothing is added.
    Q_INVOKABLE void cancel();

    // The messages the sheet shows.
    static QString tooShortText();
    static QString noMicrophoneText();

signals:
    void storeChanged();
    void stateChanged();
    void timeTextChanged();
    void errorTextChanged();
    void playingChanged();
    void savingChanged();
    void saved();

private:
    void startRecording();
    void recorderStopped();
    void deleteTake();
    void setError(const QString& text);
    void endSave();

    QPointer<PhoneStore> store_;
    GreetingRecorder* recorder_;
    SimpleAudioPlayer* player_;
    MicrophoneAccess* microphone_;
    std::optional<std::filesystem::path> take_;
    QString errorText_;
    // The user pressed stop: the recorder's own stop at its limit is told apart from it.
    bool stopping_ = false;
    int saveRequest_ = 0;
    QMetaObject::Connection saveDone_;
    QMetaObject::Connection saveFailed_;
    // Set while the sheet lives, so an answer of the permission dialog after it is ignored.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace rz
