// Greetings: the records together with their audio files, and the greetings as telephone
// audio in a memory cache.
#include "store/greetings/GreetingLibrary.h"

#include "media/base/SIPError.h"
#include "platform/desktop/AtomicFile.h"
#include "store/StoreContext.h"
#include "store/settings/StoreSettings.h"
#include "store/files/BareFileName.h"
#include "store/files/DataFiles.h"
#include "store/files/InBackground.h"
#include "store/files/JsonFields.h"
#include "store/files/LocalPath.h"
#include "store/greetings/GreetingImportCheck.h"
#include "store/records/FormatDuration.h"
#include "store/records/RawEnum.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace rz {

namespace {

// The same name is used to load, to save and to tie the removal of an audio file to the write of
// this list.
const QString greetingsFile = QStringLiteral("greetings.json");
// A copy the worker made that is not yet a greeting: hidden, beside the greetings.
const QString importPrefix = QStringLiteral(".import-");
// Prefix and suffix together form the pattern by which removeInterruptedCopies finds leftovers, so
// a copy named in any other way would stay behind.
const QString copySuffix = QStringLiteral(".part");

QString extensionOf(const QString& path)
{
    // The part after the last dot counts: "Take.Final.WAV" gives "wav". A name without one gets
    // "audio", so the stored name does not end in a bare dot.
    QString extension = QFileInfo(path).suffix().toLower();
    return extension.isEmpty() ? QStringLiteral("audio") : extension;
}

QString notPlaced(const QString& path, bool move)
{
    // Both values are filled in by one call of arg, so a "%2" inside the file name is not taken
    // for a placeholder.
    return QStringLiteral("„%1“ konnte nicht in den Ordner „Ansagen“ %2 werden.")
        .arg(QFileInfo(path).fileName(), move ? QStringLiteral("verschoben") : QStringLiteral("kopiert"));
}

// Converts the file on a worker thread and hands the samples, or the reason there are none,
// to `done` on the main thread, unless the library is gone by then.
void convertInBackground(GreetingLibrary* library, const QString& path,
                         std::function<void(GreetingLibrary&, std::optional<GreetingLibrary::Samples>, const QString& error)> done)
{
    // What the worker brings back: samples on success, else the text of the error.
    struct Converted {
        std::optional<GreetingLibrary::Samples> samples;
        QString error;
    };
    // The exception is turned into text inside the worker function, so the outcome travels as a
    // plain value and `done` sees success and failure in the same way.
    inBackground<Converted>(
        library,
        [file = localPath(path)] {
            Converted converted;
            try {
                converted.samples = TelephoneAudio::telephoneSamples(file);
            } catch (const SIPError& e) {
                converted.error = QString::fromStdString(e.message());
            }
            return converted;
        },
        [done = std::move(done)](GreetingLibrary* alive, Converted converted) {
            done(*alive, std::move(converted.samples), converted.error);
        });
}

QString text(const std::optional<QString>& value)
{
    // A missing text and an empty one look alike here; the role hasText tells them apart.
    return value.value_or(QString());
}

QList<std::pair<QByteArray, RecordList<Greeting>::Role>> greetingRoles(const GreetingLibrary& library)
{
    return {
        {"id", [](const Greeting& g) { return JsonFields::uuidText(g.id); }},
        // Empty when the stored file name is refused.
        {"fileUrl", [&library](const Greeting& g) { return library.url(g).value_or(QUrl()); }},
        {"name", [](const Greeting& g) { return g.name; }},
        {"fileName", [](const Greeting& g) { return g.fileName; }},
        {"source", [](const Greeting& g) { return rawValue(g.source); }},
        {"created", [](const Greeting& g) { return g.created.toDateTime(); }},
        {"text", [](const Greeting& g) { return text(g.text); }},
        {"hasText", [](const Greeting& g) { return g.text.has_value(); }},
        {"duration", [](const Greeting& g) { return g.duration; }},
        {"durationText", [](const Greeting& g) { return formatDuration(g.duration); }},
    };
}

} // namespace

// The roles get a reference to a library that is still being built. That works because
// greetingRoles only stores it in lambdas; calling the library there would reach members not yet
// set up.
GreetingLibrary::GreetingLibrary(StoreContext& context, QObject* parent)
    : QObject(parent)
    , context_(context)
    , greetings_(new RecordList<Greeting>(greetingRoles(*this), this))
{
}

GreetingLibrary::~GreetingLibrary()
{
    // A worker shares ownership of its flag, so it can read the flag after the library is gone and
    // then skip the copy or remove the one it just made.
    for (const std::shared_ptr<std::atomic_bool>& cancelled : std::as_const(imports_))
        *cancelled = true;
}

void GreetingLibrary::load()
{
    // Load before the first import starts: the clean-up matches by name alone and would also
    // delete the copy of an import that is still running.
    removeInterruptedCopies();
    context_.dataFiles().load(greetingsFile, *greetings_);
}

QString GreetingLibrary::folder() const
{
    return context_.dataFolder() + QStringLiteral("/Ansagen");
}

// The common end of each change to the list. The file is saved even when nothing changed; the
// signal is sent only for a real difference.
void GreetingLibrary::stored(bool changed)
{
    context_.dataFiles().save(greetingsFile, *greetings_);
    if (changed)
        emit greetingsChanged();
}

void GreetingLibrary::setGreetings(const QList<Greeting>& list)
{
    // Compared before the assignment, because greetings() refers to the live rows and would
    // afterwards equal the new list.
    bool changed = greetings() != list;
    greetings_->assign(list);
    stored(changed);
}

std::optional<QUrl> GreetingLibrary::url(const Greeting& greeting) const
{
    // The name comes from the stored record. One that is more than a bare name could lead out of
    // the greetings folder, so it gets no URL at all.
    if (!isBareFileName(greeting.fileName))
        return std::nullopt;
    return QUrl::fromLocalFile(folder() + u'/' + greeting.fileName);
}

std::optional<Greeting> GreetingLibrary::greeting(const std::optional<QUuid>& id) const
{
    // An unset id is accepted so that callers can pass optional settings and parsed ids straight
    // in. The result is a copy of the row and stays valid when the list changes.
    if (!id)
        return std::nullopt;
    qsizetype at = greetings_->indexOf(*id);
    if (at < 0)
        return std::nullopt;
    return greetings().at(at);
}

std::optional<GreetingLibrary::Samples> GreetingLibrary::telephoneSamples(const Greeting& greeting)
{
    // The cache goes by id and is looked at before the file, so a greeting already converted still
    // plays when its file has since disappeared.
    auto cached = greetingCache_.constFind(greeting.id);
    if (cached != greetingCache_.constEnd())
        return *cached;
    std::optional<QUrl> file = url(greeting);
    if (!file)
        return std::nullopt;
    Samples samples;
    try {
        samples = TelephoneAudio::telephoneSamples(localPath(file->toLocalFile()));
    } catch (const SIPError&) {
        // Failures are not cached: the next call tries the file again.
        return std::nullopt;
    }
    // Audio without a single sample counts as a failure, so a result that is present has something
    // to play.
    if (samples.empty())
        return std::nullopt;
    greetingCache_.insert(greeting.id, samples);
    return samples;
}

Greeting GreetingLibrary::addGreeting(const QString& path, const QString& name, Greeting::Source kind,
                                 const std::optional<QString>& text, bool move)
{
    // Converting comes before any change on disk, so an exception here leaves folder and list as
    // they were. The samples are passed on to fill the cache, which saves a second conversion.
    Samples samples = TelephoneAudio::telephoneSamples(localPath(path));
    return storeGreeting(path, name, kind, text, move, std::move(samples));
}

Greeting GreetingLibrary::storeGreeting(const QString& path, const QString& name, Greeting::Source kind,
                                   const std::optional<QString>& text, bool move, Samples samples, const QString& placed)
{
    // A fresh UUID lets the same source be imported twice without a clash. The extension is taken
    // from `path`, not from `placed`, because the hidden copy ends in ".part".
    const QString fileName = QStringLiteral("ansage-") + JsonFields::uuidText(QUuid::createUuid()) + u'.' + extensionOf(path);
    // The outer folder comes first, since the greetings folder lies inside it. Either failure ends
    // the call before an audio file is touched.
    std::optional<QString> failure = AtomicFile::makeFolder(context_.dataFolder(), true);
    if (!failure)
        failure = AtomicFile::makeFolder(folder(), true);
    if (failure)
        throw SIPError(failure->toStdString());
    const QString target = folder() + u'/' + fileName;
    // A hidden copy wins over `move`: it already lies in the target folder and needs just its
    // final name. Without one, `path` itself is moved or copied. Neither rename nor copy of QFile
    // overwrites an existing target.
    bool done = !placed.isEmpty() ? QFile::rename(placed, target) : move ? QFile::rename(path, target) : QFile::copy(path, target);
    if (!done) {
        // The hidden copy would be of no use to anyone after the failure; the file at `path` is
        // left alone.
        if (!placed.isEmpty())
            QFile::remove(placed);
        throw SIPError(notPlaced(path, move).toStdString());
    }

    Greeting greeting;
    greeting.name = name.trimmed();
    // With three greetings in the list a blank name becomes "Ansage 4". After deletions a number
    // can come up again, which does no harm because records are told apart by id.
    if (greeting.name.isEmpty())
        greeting.name = QStringLiteral("Ansage %1").arg(greetings().size() + 1);
    greeting.fileName = fileName;
    greeting.source = kind;
    greeting.created = context_.now();
    greeting.text = text;
    // Measured on the converted audio: twice sampleRate samples make 2.0 seconds. This has to come
    // before the next statement, which moves the samples away.
    greeting.duration = double(samples.size()) / TelephoneAudio::sampleRate;
    greetingCache_.insert(greeting.id, std::move(samples));

    // The cache is filled before the row appears, so whoever reacts to the new row finds its audio
    // ready.
    greetings_->append(greeting);
    stored(true);
    return greeting;
}

int GreetingLibrary::addGreetingInBackground(const QString& path, const QString& name, Greeting::Source kind,
                                        const std::optional<QString>& text, bool move)
{
    // Carries the outcome to the main thread. Missing samples mean failure, with the reason in
    // `error`; samples with an empty `copy` belong to a file to be moved or to a cancelled import.
    struct Imported {
        std::optional<Samples> samples;
        QString error;
        QString copy;  // the hidden copy, when one was made
    };
    // Numbers count up from 1, so a late result cannot be mistaken for that of another import.
    const int request = nextGreetingRequest_++;
    // Shared between imports_ and the worker, and atomic because the main thread sets it while the
    // worker reads it.
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    imports_.insert(request, cancelled);
    emit greetingImportsRunningChanged();
    // A moved file (a take of the program's own) is renamed on the main thread; a user's file
    // is copied here, hidden, so that a slow disk never holds up the window.
    const QString copy = move ? QString()
                              : folder() + u'/' + importPrefix + JsonFields::uuidText(QUuid::createUuid()) + copySuffix;
    // Both folders are fetched now and captured by value: the worker may outlive the library and
    // must not reach into it.
    const QString dataFolder = context_.dataFolder();
    const QString greetingsFolder = folder();
    inBackground<Imported>(
        this,
        [path, copy, cancelled, dataFolder, greetingsFolder] {
            Imported result;
            // Checked before the conversion, which would otherwise open whatever the path leads
            // to.
            if (std::optional<QString> refused = GreetingImportCheck::refusal(path)) {
                result.error = *refused;
                return result;
            }
            try {
                result.samples = TelephoneAudio::telephoneSamples(localPath(path));
            } catch (const SIPError& e) {
                result.error = QString::fromStdString(e.message());
                return result;
            }
            // A file to be moved is done here, since storeGreeting renames it later. A cancelled
            // import saves itself the copy; its samples are dropped by the main-thread part.
            if (copy.isEmpty() || *cancelled)
                return result;
            std::optional<QString> failure = AtomicFile::makeFolder(dataFolder, true);
            if (!failure)
                failure = AtomicFile::makeFolder(greetingsFolder, true);
            if (failure) {
                // The main-thread part judges success by the samples, so they must go whenever the
                // copy fails; otherwise the error would not be reported.
                result.samples.reset();
                result.error = *failure;
            } else if (!QFile::copy(path, copy)) {
                result.samples.reset();
                result.error = notPlaced(path, false);
            } else if (*cancelled) {
                // The library may be gone: nobody else would remove it.
                QFile::remove(copy);
            } else {
                // From here on the main-thread part is responsible for the copy: it gives it its
                // final name or removes it.
                result.copy = copy;
            }
            return result;
        },
        [request, path, name, kind, text, move](GreetingLibrary* library, Imported result) {
            // False after cancelImport, which has already taken the entry out. The copy may have
            // been finished before the cancel arrived, so it is removed here, and no signal is
            // sent.
            if (!library->importEnded(request)) {
                if (!result.copy.isEmpty())
                    QFile::remove(result.copy);
                return;
            }
            if (!result.samples) {
                emit library->greetingFailed(request, result.error);
                return;
            }
            // Without this test storeGreeting would read the empty `placed` as an order to copy
            // `path` itself, on the main thread.
            if (!move && result.copy.isEmpty()) {
                emit library->greetingFailed(request, notPlaced(path, false));
                return;
            }
            try {
                Greeting added = library->storeGreeting(path, name, kind, text, move, std::move(*result.samples), result.copy);
                emit library->greetingAdded(request, JsonFields::uuidText(added.id));
            } catch (const SIPError& e) {
                emit library->greetingFailed(request, QString::fromStdString(e.message()));
            }
        });
    return request;
}

bool GreetingLibrary::importEnded(int request)
{
    // Taking an unknown key yields a null pointer, which here means that the import was cancelled.
    // The entry is gone before the signal, so listeners already read the lower count.
    std::shared_ptr<std::atomic_bool> cancelled = imports_.take(request);
    if (!cancelled)
        return false;
    emit greetingImportsRunningChanged();
    return !*cancelled;
}

void GreetingLibrary::cancelImport(int request)
{
    // Two things stop the import: the flag tells the worker, and the missing entry makes
    // importEnded return false. A second cancel, or one for a finished import, finds no entry and
    // does nothing.
    std::shared_ptr<std::atomic_bool> cancelled = imports_.take(request);
    if (!cancelled)
        return;
    *cancelled = true;
    emit greetingImportsRunningChanged();
}

// Copies of imports that the end of the program cut short.
void GreetingLibrary::removeInterruptedCopies() const
{
    QDir dir(folder());
    // The Hidden filter is needed because the names begin with a dot. Finished greetings, named
    // "ansage-…", do not match the pattern.
    const QStringList copies = dir.entryList({importPrefix + u'*' + copySuffix}, QDir::Files | QDir::Hidden);
    for (const QString& copy : copies)
        dir.remove(copy);
}

void GreetingLibrary::renameGreeting(const Greeting& greeting, const QString& name)
{
    // A blank name is ignored and the old one stays.
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    qsizetype at = greetings_->indexOf(greeting.id);
    if (at < 0)
        return;
    // The stored row is edited rather than the record passed in, which may be out of date; this
    // way the name is the only field that changes.
    Greeting renamed = greetings().at(at);
    renamed.name = trimmed;
    stored(greetings_->replace(at, renamed));
}

void GreetingLibrary::deleteGreeting(const Greeting& greeting)
{
    // The greeting may be a row of the list itself, which the removal moves or destroys.
    const QUuid id = greeting.id;
    qsizetype at = greetings_->indexOf(id);
    // Worked out while the row still exists, and from the row in preference to the argument, whose
    // file name may be older.
    std::optional<QUrl> file = url(at >= 0 ? greetings().at(at) : greeting);
    greetingCache_.remove(id);
    stored(greetings_->removeAll(id) > 0);
    if (file)
        context_.dataFiles().removeAfterWrite(greetingsFile, file->toLocalFile());

    // The settings are edited as a copy and handed back once, so the cleared ids take effect
    // together.
    AnnouncementSettings settings = settings_->announcementSettings();
    for (AnnouncementRule* rule : {&settings.immediate, &settings.noAnswer, &settings.busy}) {
        if (rule->greetingID == id) {
            rule->greetingID.reset();
            rule->enabled = false;
        }
    }
    if (settings.holdGreetingID == id)
        settings.holdGreetingID.reset();
    settings_->setAnnouncementSettings(settings);
}

// --- Converting ahead of use

void GreetingLibrary::prepareGreetingsSoon()
{
    // Several requests before the event loop runs again lead to a single pass over the settings.
    if (greetingsPreparing_)
        return;
    greetingsPreparing_ = true;
    // Queued, so the pass starts after the current change is complete. With `this` as context, Qt
    // drops the call if the library is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass, so a request made during it queues another one instead of
            // being lost.
            greetingsPreparing_ = false;
            prepareGreetings();
        },
        Qt::QueuedConnection);
}

// Greetings that a rule, the hold music or a quick action may play are converted on a worker
// thread, so that a plan asked for on the main thread finds them ready.
void GreetingLibrary::prepareGreetings()
{
    const AnnouncementSettings& announcements = settings_->announcementSettings();
    // The ids are collected whether or not their rule is enabled, so a rule switched on later
    // finds its audio ready. Unset ids and repeats may be in the list; the loop below passes over
    // them.
    QList<std::optional<QUuid>> wanted = {
        announcements.immediate.greetingID,         announcements.noAnswer.greetingID,
        announcements.busy.greetingID,              announcements.holdGreetingID,
        settings_->businessHours().closedRule.greetingID, settings_->vacation().rule.greetingID,
        settings_->callFilter().greetingID,
    };
    for (const QuickActionSection& section : settings_->quickActions().sections) {
        for (const QuickAction& action : section.actions)
            wanted.append(action.greetingID);
    }
    for (const std::optional<QUuid>& id : wanted) {
        std::optional<Greeting> found = greeting(id);
        if (!found || greetingCache_.contains(found->id) || greetingsConverting_.contains(found->id))
            continue;
        std::optional<QUrl> file = url(*found);
        if (!file)
            continue;
        // Marked before the work starts: when two rules share a greeting, the second round finds
        // the mark and does not convert it again.
        greetingsConverting_.insert(found->id);
        convertInBackground(this, file->toLocalFile(),
                            [greeting = *found](GreetingLibrary& library, std::optional<Samples> samples, const QString&) {
                                // The mark goes first, whatever the outcome. If it stayed after a
                                // failure, later passes would skip this greeting.
                                library.greetingsConverting_.remove(greeting.id);
                                // Only for the greeting as it still is, and never over a newer result.
                                std::optional<Greeting> now = library.greeting(greeting.id);
                                if (!samples || samples->empty() || !now || now->fileName != greeting.fileName
                                    || library.greetingCache_.contains(greeting.id))
                                    return;
                                library.greetingCache_.insert(greeting.id, std::move(*samples));
                            });
    }
}

// --- For QML

int GreetingLibrary::importGreeting(const QString& file, const QString& name, const QString& kind, const QString& text, bool move)
{
    QUrl asUrl(file);
    QString path = asUrl.isLocalFile() ? asUrl.toLocalFile() : file;
    // An unknown kind counts as imported instead of failing the request.
    Greeting::Source source = fromRawValue<Greeting::Source>(kind).value_or(Greeting::Source::imported);
    return addGreetingInBackground(path, name, source, text.isEmpty() ? std::nullopt : std::optional<QString>(text), move);
}

void GreetingLibrary::renameGreeting(const QString& greetingId, const QString& name)
{
    // An unreadable id gives no UUID, and greeting() answers that with nothing, so bad and unknown
    // ids are both ignored.
    if (std::optional<Greeting> found = greeting(JsonFields::parseUuid(greetingId)))
        renameGreeting(*found, name);
}

void GreetingLibrary::deleteGreeting(const QString& greetingId)
{
    if (std::optional<Greeting> found = greeting(JsonFields::parseUuid(greetingId)))
        deleteGreeting(*found);
}

QUrl GreetingLibrary::greetingUrl(const QString& greetingId) const
{
    std::optional<Greeting> found = greeting(JsonFields::parseUuid(greetingId));
    return found ? url(*found).value_or(QUrl()) : QUrl();
}

} // namespace rz
