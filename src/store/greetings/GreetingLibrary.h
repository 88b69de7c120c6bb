#pragma once

#include "media/sound/AnnouncementPlan.h"
#include "media/sound/TelephoneAudio.h"
#include "store/greetings/Greeting.h"
#include "store/models/RecordList.h"
#include "store/settings/AnnouncementRule.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <memory>
#include <optional>

namespace rz {

class StoreContext;
class StoreSettings;

// The user's greetings: the records ("greetings.json", in the order they were added) and
// their audio, one file each in the data folder's "Ansagen" in the format it came in; the
// greetings as telephone audio in a memory cache, and what the SIP client plays from them:
// announcement plans and the hold music.
//
// QML reaches it as Store.greetings: the list model `greetings`, the running imports and
// the operations by id.
class GreetingLibrary : public QObject {
    Q_OBJECT
    Q_PROPERTY(rz::RecordListModel* greetings READ greetingsModel CONSTANT)
    Q_PROPERTY(int importsRunning READ greetingImportsRunning NOTIFY greetingImportsRunningChanged)
public:
    using Samples = TelephoneAudio::Samples;

    GreetingLibrary(StoreContext& context, QObject* parent);
    // The settings it reads (see PhoneStore::tieGreetingsAndSettings): once, right after the
    // settings are made, before anything loads.
    void useSettings(StoreSettings& settings) { settings_ = &settings; }
    // Imports still converting or copying are given up: none of them leaves a file.
    ~GreetingLibrary() override;

    void load();

    const QList<Greeting>& greetings() const { return greetings_->rows(); }
    void setGreetings(const QList<Greeting>& list);
    // The record's file; nothing when its stored file name is not a bare name.
    std::optional<QUrl> url(const Greeting& greeting) const;
    std::optional<Greeting> greeting(const std::optional<QUuid>& id) const;
    // The greeting as telephone audio, from the memory cache or converted now (slow the
    // first time; greetings that settings refer to are converted in the background ahead of
    // use). Nothing when the file is missing, cannot be converted or holds no samples.
    std::optional<Samples> telephoneSamples(const Greeting& greeting);
    // Converts the file (throws SIPError with a German message, creating nothing), copies or
    // moves it into "Ansagen" and appends the record. Slow: views use importGreeting.
    Greeting addGreeting(const QString& path, const QString& name, Greeting::Source kind, const std::optional<QString>& text,
                         bool move);
    // addGreeting with the check of the file (GreetingImportCheck), the conversion and a copy
    // on a worker thread; the record follows on the main thread and it ends in greetingAdded
    // or greetingFailed with the returned request number. The copy lies hidden beside its
    // place until the record is stored, so a cancelled or interrupted import leaves neither a
    // file nor a row.
    int addGreetingInBackground(const QString& path, const QString& name, Greeting::Source kind,
                                const std::optional<QString>& text, bool move);
    int greetingImportsRunning() const { return int(imports_.size()); }
    // Greetings that settings refer to are still being converted ahead of use.
    bool preparingGreetings() const { return greetingsPreparing_ || !greetingsConverting_.isEmpty(); }
    void renameGreeting(const Greeting& greeting, const QString& name);
    // The list without the greeting is stored first, then its file goes; the announcement
    // rules that played it are switched off, hold music falls back to the melody.
    void deleteGreeting(const Greeting& greeting);

    // --- Hold music and announcement plans (GreetingLibraryHoldMusic.cpp), snapshots of the
    // settings of the moment.
    std::optional<AnnouncementPlan> plan(const AnnouncementRule& rule);
    // The held caller's loop: the hold greeting followed by its pause, or the built-in
    // melody; nothing when hold music is off.
    std::optional<Samples> holdMusicSamples();
    // The built-in melody as a WAV file in the program's private temporary folder, written
    // once; nothing when it cannot be written.
    std::optional<QUrl> builtInHoldMelodyURL() const;

    // --- For QML.
    // A local file URL or path; kind is "recorded", "imported" or "speech"; an empty text
    // means none. Returns the request number of greetingAdded or greetingFailed.
    Q_INVOKABLE int importGreeting(const QString& file, const QString& name, const QString& kind, const QString& text,
                                   bool move);
    // Gives up an import: it reports nothing and leaves nothing behind.
    Q_INVOKABLE void cancelImport(int request);
    Q_INVOKABLE void renameGreeting(const QString& greetingId, const QString& name);
    Q_INVOKABLE void deleteGreeting(const QString& greetingId);
    // Empty when the record is unknown or its file name is refused.
    Q_INVOKABLE QUrl greetingUrl(const QString& greetingId) const;
    Q_INVOKABLE QUrl holdMelodyUrl() const { return builtInHoldMelodyURL().value_or(QUrl()); }

    RecordListModel* greetingsModel() const { return greetings_; }
    QString folder() const;
    // Converts the greetings that settings refer to ahead of use, soon.
    void prepareGreetingsSoon();

signals:
    void greetingsChanged();
    void greetingImportsRunningChanged();
    // The end of addGreetingInBackground, on the main thread.
    void greetingAdded(int request, const QString& greetingId);
    void greetingFailed(int request, const QString& message);

private:
    void stored(bool changed);
    // `placed` is the hidden copy the worker made, else empty: the file is copied or moved here.
    Greeting storeGreeting(const QString& path, const QString& name, Greeting::Source kind,
                           const std::optional<QString>& text, bool move, Samples samples, const QString& placed = {});
    // Whether the import was still wanted; it no longer runs either way.
    bool importEnded(int request);
    void removeInterruptedCopies() const;
    void prepareGreetings();

    StoreContext& context_;
    StoreSettings* settings_ = nullptr;
    RecordList<Greeting>* greetings_;
    // Converted greetings by id; filled on use and ahead of use, never written.
    QHash<QUuid, Samples> greetingCache_;
    QSet<QUuid> greetingsConverting_;
    bool greetingsPreparing_ = false;
    int nextGreetingRequest_ = 1;
    // The running imports by request, each with the flag that gives it up.
    QHash<int, std::shared_ptr<std::atomic_bool>> imports_;
};

} // namespace rz
