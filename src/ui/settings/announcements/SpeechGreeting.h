#pragma once

#include "sounds/SpeechGreetingMaker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace rz {

class PhoneStore;
class SimpleAudioPlayer;

// What the sheet "Text vorlesen lassen" does (SpeechGreetingSheet): the German voices of
// espeak-ng, a preview of the text as typed, and saving: the trimmed text is spoken into a
// temporary WAV file (at most 60 s of rendering), which the greeting library takes over as
// a spoken greeting. Cancelling ends a running render or save: nothing is added later, and
// no temporary file is left.
class SpeechGreeting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* store READ storeObject WRITE setStoreObject NOTIFY storeChanged)
    // {id, label} per voice, the best first; empty when espeak-ng has no German voice.
    Q_PROPERTY(QVariantList voices READ voices CONSTANT)
    Q_PROPERTY(QString defaultText READ defaultText CONSTANT)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    Q_PROPERTY(bool previewing READ previewing NOTIFY previewingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    // What makers made from now on are given (tests hold the speech or use another
    // synthesiser); an empty function restores espeak-ng.
    static void setMakerOptions(std::function<SpeechGreetingMaker::Options()> options);

    explicit SpeechGreeting(QObject* parent = nullptr);
    ~SpeechGreeting() override;

    QObject* storeObject() const;
    void setStoreObject(QObject* store);
    QVariantList voices() const { return voices_; }
    static QString defaultText();
    bool working() const { return bool(maker_) || saveRequest_ != 0; }
    bool previewing() const;
    const QString& errorText() const { return errorText_; }

    // The text without the blanks and line breaks around it: what is spoken into the
    // greeting and stored with it.
    static QString spokenText(const QString& text);

    // Speaks the text as typed with the voice ("" for the first), or stops a preview.
    Q_INVOKABLE void preview(const QString& text, const QString& voice);
    Q_INVOKABLE void stopPreview();
    // Renders the trimmed text and adds it under the name (blank: "Ansage n"); `saved`
    // follows, or the message shows and the sheet keeps its state.
    Q_INVOKABLE void save(const QString& text, const QString& voice, const QString& name);
    // Ends whatever runs; nothing is added.
    Q_INVOKABLE void cancel();

signals:
    void storeChanged();
    void workingChanged();
    void previewingChanged();
    void errorTextChanged();
    void saved();

private:
    std::optional<std::filesystem::path> temporaryFile(const char* prefix) const;
    void setError(const QString& text);
    void endSave();
    void removeFile(std::optional<std::filesystem::path>& file);

    QPointer<PhoneStore> store_;
    QVariantList voices_;
    SimpleAudioPlayer* player_;
    std::shared_ptr<SpeechGreetingMaker> previewMaker_;
    std::optional<std::filesystem::path> previewFile_;
    std::shared_ptr<SpeechGreetingMaker> maker_;
    std::optional<std::filesystem::path> renderFile_;
    int saveRequest_ = 0;
    QMetaObject::Connection saveDone_;
    QMetaObject::Connection saveFailed_;
    QString errorText_;
};

} // namespace rz
