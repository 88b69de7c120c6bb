/*
 * Renders typed text to a WAV file with a SpeechGreetingMaker, either to play it once or to add it
 * to the greeting library. The two paths keep separate makers and files: previewMaker_ and
 * previewFile_ for listening, maker_ and renderFile_ for saving. A save has two stages, first the
 * rendering and then the library's import under saveRequest_, and cancel() can end it in either
 * one. Results arrive in callbacks, which check that the object still exists and compare the maker
 * or the request number before they change anything.
 */
#include "ui/settings/announcements/SpeechGreeting.h"

#include "platform/engine/PrivateTempFolder.h"
#include "sounds/SimpleAudioPlayer.h"
#include "store/PhoneStore.h"
#include "store/greetings/GreetingLibrary.h"

#include <QUuid>
#include <QVariantMap>

#include <system_error>

namespace rz {

namespace {

std::function<SpeechGreetingMaker::Options()>& makerOptionsFactory()
{
    static std::function<SpeechGreetingMaker::Options()> factory;
    return factory;
}

SpeechGreetingMaker::Options makerOptions()
{
    // Called for the voice list and again for each maker, so every one of them gets options of its
    // own.
    return makerOptionsFactory() ? makerOptionsFactory()() : SpeechGreetingMaker::Options{};
}

QUrl urlOf(const std::filesystem::path& file)
{
    return QUrl::fromLocalFile(QString::fromStdString(file.string()));
}

} // namespace

void SpeechGreeting::setMakerOptions(std::function<SpeechGreetingMaker::Options()> options)
{
    makerOptionsFactory() = std::move(options);
}

QString SpeechGreeting::defaultText()
{
    return QStringLiteral("Hallo und willkommen, danke dass Sie angerufen haben. Wir sind gerade nicht erreichbar. Bitte "
                          "hinterlassen Sie nach dem Piepton Ihren Namen und Ihre Nummer, wir rufen Sie zurück.");
}

QString SpeechGreeting::spokenText(const QString& text)
{
    // Text of blanks alone becomes empty, which preview() and save() both refuse.
    return text.trimmed();
}

SpeechGreeting::SpeechGreeting(QObject* parent) : QObject(parent), player_(new SimpleAudioPlayer(this))
{
    const SpeechGreetingMaker::Options options = makerOptions();
    // espeak-ng knows no grades of quality: the voices carry their names alone.
    const std::vector<SpeechVoice> voices =
        options.synthesizer ? options.synthesizer->germanVoices() : SpeechGreetingMaker::germanVoices();
    for (const SpeechVoice& voice : voices)
        voices_.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(voice.identifier)},
                                   {QStringLiteral("label"), QString::fromStdString(voice.name)}});
    connect(player_, &SimpleAudioPlayer::playingUrlChanged, this, &SpeechGreeting::previewingChanged);
}

SpeechGreeting::~SpeechGreeting()
{
    cancel();
}

QObject* SpeechGreeting::storeObject() const
{
    return store_.data();
}

void SpeechGreeting::setStoreObject(QObject* store)
{
    auto* phoneStore = qobject_cast<PhoneStore*>(store);
    if (store_ == phoneStore)
        return;
    store_ = phoneStore;
    emit storeChanged();
}

bool SpeechGreeting::previewing() const
{
    // A preview has two phases: the maker renders, then the player plays exactly this file. When
    // playback ends by itself this turns false although previewFile_ is still set.
    return previewMaker_ || (previewFile_ && player_->playingUrl() == urlOf(*previewFile_));
}

std::optional<std::filesystem::path> SpeechGreeting::temporaryFile(const char* prefix) const
{
    std::optional<std::filesystem::path> folder = PrivateTempFolder::shared();
    if (!folder)
        return std::nullopt;
    // The random UUID gives each rendering its own path, so a new one does not write over a file
    // still in use.
    return *folder / (prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".wav");
}

void SpeechGreeting::preview(const QString& text, const QString& voice)
{
    // The same call starts and stops: while a preview renders or plays, it only ends it.
    if (previewing()) {
        stopPreview();
        return;
    }
    // Nothing is being previewed here, but a preview that played to its end has left its file
    // behind; this removes it.
    stopPreview();
    if (spokenText(text).isEmpty())
        return;
    previewFile_ = temporaryFile("vorschau-");
    if (!previewFile_)
        return;
    previewMaker_ = SpeechGreetingMaker::create(makerOptions());
    QPointer<SpeechGreeting> self(this);
    // The callback holds the maker weakly; a shared pointer in a callback that the maker stores
    // would keep the maker alive through itself.
    std::weak_ptr<SpeechGreetingMaker> asked = previewMaker_;
    previewMaker_->make(text.toStdString(), voice.isEmpty() ? std::nullopt : std::optional<std::string>(voice.toStdString()),
                        *previewFile_, [self, asked](SpeechGreetingMaker::Result result) {
                            // When a newer preview has taken over, previewMaker_ differs from the
                            // maker that was asked, and the late result is dropped.
                            if (!self || self->previewMaker_ != asked.lock())
                                return;
                            // From here on previewing() depends on the player alone, so after an
                            // error it is false.
                            self->previewMaker_.reset();
                            if (auto* error = std::get_if<SIPError>(&result))
                                self->setError(QString::fromStdString(error->message()));
                            else
                                self->player_->play(urlOf(std::get<std::filesystem::path>(result)));
                            emit self->previewingChanged();
                        });
    emit previewingChanged();
}

void SpeechGreeting::stopPreview()
{
    // Read before the members are cleared, since afterwards it could no longer tell whether
    // anything changed.
    const bool was = previewing();
    if (previewMaker_) {
        previewMaker_->cancel();
        previewMaker_.reset();
    }
    player_->stop();
    // Comes last, after the maker has been cancelled and the player stopped, as both work with
    // this file.
    removeFile(previewFile_);
    if (was)
        emit previewingChanged();
}

void SpeechGreeting::save(const QString& text, const QString& voice, const QString& name)
{
    const QString spoken = spokenText(text);
    // Refused without a message; a missing temporary folder further down does get one.
    if (working() || spoken.isEmpty() || !store_)
        return;
    stopPreview();
    setError({});
    renderFile_ = temporaryFile("vorlesen-");
    if (!renderFile_) {
        setError(QStringLiteral("Speichern fehlgeschlagen: Kein Ordner für die Datei."));
        return;
    }
    maker_ = SpeechGreetingMaker::create(makerOptions());
    QPointer<SpeechGreeting> self(this);
    std::weak_ptr<SpeechGreetingMaker> asked = maker_;
    maker_->make(spoken.toStdString(), voice.isEmpty() ? std::nullopt : std::optional<std::string>(voice.toStdString()),
                 *renderFile_, [self, asked, spoken, name](SpeechGreetingMaker::Result result) {
                     // maker_ is tested for null as well: after cancel() it is empty, and if the
                     // asked maker is gone too, the two null pointers would compare equal.
                     if (!self || !self->maker_ || self->maker_ != asked.lock())
                         return;
                     self->maker_.reset();
                     if (auto* error = std::get_if<SIPError>(&result)) {
                         self->removeFile(self->renderFile_);
                         self->setError(QString::fromStdString(error->message()));
                         emit self->workingChanged();
                         return;
                     }
                     // The store may have gone away while the text was rendered; then the finished
                     // file is deleted and the save ends.
                     GreetingLibrary* library = self->store_ ? self->store_->greetingLibrary() : nullptr;
                     if (!library) {
                         self->removeFile(self->renderFile_);
                         emit self->workingChanged();
                         return;
                     }
                     SpeechGreeting* sheet = self.data();
                     // The sheet is the context object of both connections. Qt drops them when it
                     // is destroyed, so the plain pointer in the lambdas is not used after that.
                     sheet->saveDone_ = connect(library, &GreetingLibrary::greetingAdded, sheet, [sheet](int request, const QString&) {
                         if (request != sheet->saveRequest_)
                             return;
                         // The library moved the file into its folder.
                         sheet->renderFile_.reset();
                         sheet->endSave();
                         emit sheet->saved();
                     });
                     sheet->saveFailed_ = connect(library, &GreetingLibrary::greetingFailed, sheet,
                                                  [sheet](int request, const QString& message) {
                                                      if (request != sheet->saveRequest_)
                                                          return;
                                                      // After a refusal the file still belongs to the
                                                      // sheet. It is not kept for another try, because a
                                                      // new save renders the text again.
                                                      sheet->removeFile(sheet->renderFile_);
                                                      sheet->endSave();
                                                      sheet->setError(QStringLiteral("Speichern fehlgeschlagen: ") + message);
                                                  });
                     sheet->saveRequest_ = library->importGreeting(QString::fromStdString(sheet->renderFile_->string()), name,
                                                                   QStringLiteral("speech"), spoken, true);
                 });
    emit workingChanged();
}

void SpeechGreeting::endSave()
{
    // Both go together, as only one of the two answers is expected; a connection left over would
    // also run on the next save.
    disconnect(saveDone_);
    disconnect(saveFailed_);
    saveRequest_ = 0;
    emit workingChanged();
}

void SpeechGreeting::cancel()
{
    stopPreview();
    // Remembered before the maker and the request are cleared, so that workingChanged is emitted
    // once at the end and only if a save was running.
    const bool was = working();
    if (maker_) {
        maker_->cancel();
        maker_.reset();
    }
    // The second stage: the maker is already gone and the library has the file. The import is
    // given up before the file is removed below.
    if (saveRequest_ != 0) {
        if (store_)
            store_->greetingLibrary()->cancelImport(saveRequest_);
        disconnect(saveDone_);
        disconnect(saveFailed_);
        saveRequest_ = 0;
    }
    removeFile(renderFile_);
    if (was)
        emit workingChanged();
}

// Takes the member itself by reference and empties it, so that no path to a deleted file remains.
// An empty one is left alone, and a failed removal is ignored.
void SpeechGreeting::removeFile(std::optional<std::filesystem::path>& file)
{
    if (!file)
        return;
    std::error_code ignored;
    std::filesystem::remove(*file, ignored);
    file.reset();
}

void SpeechGreeting::setError(const QString& text)
{
    // Setting the same text again emits nothing, so clearing an empty error is silent.
    if (errorText_ == text)
        return;
    errorText_ = text;
    emit errorTextChanged();
}

} // namespace rz
