/*
 * Serves the announcement page: it lists greetings and templates, translates between picker rows
 * and greeting ids, and runs at most one import at a time. importRequest_ is non-zero while the
 * library makes a copy, and the library's answers are matched against it in added() and failed().
 * A template's import also carries the step that follows, which added() hands to apply() once the
 * greeting exists. Ids travel as text, where empty means no greeting. Changes of the greetings or
 * the announcement settings end in bump(), which raises the revision.
 */
#include "ui/settings/announcements/AnnouncementPage.h"

#include "platform/desktop/DBusFileReveal.h"
#include "sounds/GreetingTemplate.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/greetings/GreetingLibrary.h"
#include "store/records/RawEnum.h"
#include "ui/settings/announcements/GreetingUsage.h"
#include "ui/settings/announcements/RuleEditorRules.h"
#include "ui/settings/announcements/TemplateRules.h"

#include <QFileInfo>
#include <QVariantMap>

namespace rz {

namespace {

// Empty until setFileReveal() fills it. The constructor alone reads it, so a factory set later
// affects only pages made after that.
std::function<FileReveal&()>& filesFactory()
{
    static std::function<FileReveal&()> factory;
    return factory;
}

// Made at first use and kept until the program ends, so the reference outlives the pages that use
// it.
FileReveal& desktopFiles()
{
    static DBusFileReveal files;
    return files;
}

// Null for an unknown id. The pointer leads into the list that all() hands out and is valid only
// as long as that list.
const GreetingTemplate* templateOf(const QString& id)
{
    for (const GreetingTemplate& entry : GreetingTemplate::all()) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

// Empty text gives no id. A caller that must tell this from unreadable text has to look at the
// text itself, as choiceIndex() does.
std::optional<QUuid> idOf(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return JsonFields::parseUuid(text);
}

} // namespace

AnnouncementPage::AnnouncementPage(QObject* parent)
    : QObject(parent)
    , player_(new SimpleAudioPlayer(this))
    , files_(filesFactory() ? filesFactory()() : desktopFiles())
{
    connect(player_, &SimpleAudioPlayer::playingUrlChanged, this, &AnnouncementPage::playingUrlChanged);
}

AnnouncementPage::~AnnouncementPage()
{
    // Ends a running import with the page, so that the library does not go on copying for it.
    // After an earlier leave() there is no request left to cancel.
    leave();
}

void AnnouncementPage::setFileReveal(std::function<FileReveal&()> files)
{
    filesFactory() = std::move(files);
}

QObject* AnnouncementPage::storeObject() const
{
    return store_.data();
}

void AnnouncementPage::setStoreObject(QObject* store)
{
    // An object of another type turns into null here, which leaves the page without a store.
    setStore(qobject_cast<PhoneStore*>(store));
}

void AnnouncementPage::setStore(PhoneStore* store)
{
    if (store_ == store)
        return;
    // Has to come before store_ changes: the request number belongs to the old store's library,
    // and the cancellation must go there.
    cancelImport();
    for (const QMetaObject::Connection& c : std::as_const(storeConnections_))
        disconnect(c);
    storeConnections_.clear();
    store_ = store;
    if (store_) {
        GreetingLibrary* library = store_->greetingLibrary();
        storeConnections_ = {
            connect(library, &GreetingLibrary::greetingsChanged, this, &AnnouncementPage::bump),
            connect(store_->settings(), &StoreSettings::announcementSettingsChanged, this, &AnnouncementPage::bump),
            connect(library, &GreetingLibrary::greetingAdded, this, &AnnouncementPage::added),
            connect(library, &GreetingLibrary::greetingFailed, this, &AnnouncementPage::failed),
        };
    }
    emit storeChanged();
    bump();
}

// Functions such as detailLine() have no change signal of their own; the revision gives their
// readers one to depend on.
void AnnouncementPage::bump()
{
    ++revision_;
    emit revisionChanged();
}

// A greeting is found only when there is a store, so callers that got one use store_ without
// testing it again.
std::optional<Greeting> AnnouncementPage::greeting(const QString& greetingId) const
{
    if (!store_)
        return std::nullopt;
    return store_->greeting(idOf(greetingId));
}

QStringList AnnouncementPage::greetingNames() const
{
    QStringList names;
    if (store_) {
        for (const Greeting& g : store_->greetings())
            names.append(g.name);
    }
    return names;
}

QVariantList AnnouncementPage::templates() const
{
    QVariantList list;
    for (const GreetingTemplate& entry : GreetingTemplate::all()) {
        // A template whose file is not found stays in the list, with an empty URL.
        std::optional<std::filesystem::path> file = entry.url();
        list.append(QVariantMap{
            {QStringLiteral("id"), entry.id},
            {QStringLiteral("title"), entry.title},
            {QStringLiteral("kind"), entry.kind == GreetingTemplate::Kind::welcome ? QStringLiteral("welcome") : QStringLiteral("wait")},
            {QStringLiteral("purpose"), TemplateRules::purpose(entry.kind)},
            {QStringLiteral("url"), file ? QUrl::fromLocalFile(QString::fromStdString(file->string())) : QUrl()},
        });
    }
    return list;
}

// --- Rows and pickers

QString AnnouncementPage::detailLine(const QString& greetingId) const
{
    std::optional<Greeting> found = greeting(greetingId);
    return found ? GreetingUsage::detailLine(*found, store_->announcementSettings()) : QString();
}

QString AnnouncementPage::usage(const QString& greetingId) const
{
    std::optional<Greeting> found = greeting(greetingId);
    return found ? GreetingUsage::usage(found->id, store_->announcementSettings()) : QString();
}

// Row 0 is the entry handed in and the greetings follow from row 1, in the store's order.
// choiceIndex() and choiceId() count in the same way, so the three must change together.
QStringList AnnouncementPage::choices(const QString& first) const
{
    return QStringList{first} + greetingNames();
}

int AnnouncementPage::choiceIndex(const QString& greetingId) const
{
    // Without a store there are no greeting rows: only the empty id has a place, row 0.
    if (!store_)
        return greetingId.isEmpty() ? 0 : -1;
    // Text that reads as no id at all names no greeting either.
    std::optional<QUuid> id = idOf(greetingId);
    if (!greetingId.isEmpty() && (!id || id->isNull()))
        return -1;
    return RuleEditorRules::choiceIndex(id, store_->greetings());
}

QString AnnouncementPage::choiceId(int index) const
{
    // Rows are one ahead of the list: with 3 greetings, row 3 is at(2), and row 4 is out of range.
    // Row 0 has no id, so it gives empty text like an invalid row.
    if (!store_ || index <= 0 || index > store_->greetings().size())
        return {};
    return JsonFields::uuidText(store_->greetings().at(index - 1).id);
}

bool AnnouncementPage::missingGreeting(const QString& greetingId) const
{
    // Covers both row 0, nothing chosen, and -1, an id that no longer leads to a greeting.
    return choiceIndex(greetingId) <= 0;
}

QString AnnouncementPage::correctedAction(const QString& action, const QStringList& allowed) const
{
    // Names that match no action are dropped, so only known ones can be offered.
    QList<AnnouncementAction> offered;
    for (const QString& raw : allowed) {
        if (std::optional<AnnouncementAction> a = fromRawValue<AnnouncementAction>(raw))
            offered.append(*a);
    }
    std::optional<AnnouncementAction> current = fromRawValue<AnnouncementAction>(action);
    // An unreadable action is replaced by the first one offered, or by empty text when none is.
    if (!current)
        return offered.isEmpty() ? QString() : rawValue(offered.first());
    std::optional<AnnouncementAction> corrected = RuleEditorRules::correctedAction(*current, offered);
    return corrected ? rawValue(*corrected) : QString();
}

QString AnnouncementPage::actionLabel(const QString& action) const
{
    std::optional<AnnouncementAction> a = fromRawValue<AnnouncementAction>(action);
    return a ? RuleEditorRules::actionLabel(*a) : QString();
}

QUrl AnnouncementPage::holdMusicUrl() const
{
    if (!store_)
        return {};
    // The chosen greeting wins if it still exists and has a file; otherwise the built-in melody is
    // used, and an empty URL if that is missing too.
    if (std::optional<Greeting> hold = store_->greeting(store_->announcementSettings().holdGreetingID)) {
        if (std::optional<QUrl> file = store_->url(*hold))
            return *file;
    }
    return store_->builtInHoldMelodyURL().value_or(QUrl());
}

// --- The library

void AnnouncementPage::showInFileManager(const QString& greetingId)
{
    std::optional<Greeting> found = greeting(greetingId);
    if (!found)
        return;
    if (std::optional<QUrl> file = store_->url(*found))
        files_.show(file->toLocalFile());
}

void AnnouncementPage::deleteGreeting(const QString& greetingId)
{
    std::optional<Greeting> found = greeting(greetingId);
    if (!found)
        return;
    // Playback stops before the greeting is deleted, and only if it is this one's file; another
    // preview plays on.
    if (store_->url(*found) == std::optional<QUrl>(player_->playingUrl()))
        player_->stop();
    store_->deleteGreeting(*found);
}

void AnnouncementPage::importFile(const QUrl& file)
{
    // A further file is ignored while an import runs, since there is room for only one request
    // number.
    if (!store_ || importRequest_ != 0 || file.isEmpty())
        return;
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    // Only the last suffix is cut off for the name: "ansage.v2.wav" becomes "ansage.v2".
    startImport(path, QFileInfo(path).completeBaseName());
    emit importingChanged();
}

// Expects a store and no running import, which both callers check. They also emit importingChanged
// afterwards, when the request number is in place.
void AnnouncementPage::startImport(const QString& path, const QString& name)
{
    importName_ = name;
    importRequest_ = store_->greetingLibrary()->addGreetingInBackground(path, name, Greeting::Source::imported,
                                                                        std::nullopt, false);
}

void AnnouncementPage::cancelImport()
{
    if (importRequest_ == 0)
        return;
    // The store may already be gone; the page's own import state is reset all the same.
    if (store_)
        store_->greetingLibrary()->cancelImport(importRequest_);
    importEnded();
}

// Clears everything that belongs to one import together, so that the next one cannot inherit a
// template or its following step.
void AnnouncementPage::importEnded()
{
    importRequest_ = 0;
    importName_.clear();
    templateImporting_.clear();
    templateThen_ = Then::nothing;
    emit importingChanged();
}

void AnnouncementPage::added(int request, const QString& greetingId)
{
    // The library may report other requests as well. Zero is refused separately, because
    // importRequest_ is 0 while nothing runs and would match it.
    if (request != importRequest_ || request == 0)
        return;
    // Kept aside first, because importEnded() resets it.
    const Then then = templateThen_;
    importEnded();
    if (std::optional<Greeting> found = greeting(greetingId))
        apply(*found, then);
}

void AnnouncementPage::failed(int request, const QString& message)
{
    if (request != importRequest_ || request == 0)
        return;
    // Read before importEnded() clears the template id, since it decides how the message begins.
    const bool fromTemplate = !templateImporting_.isEmpty();
    importEnded();
    setError((fromTemplate ? QStringLiteral("Die Ansage konnte nicht übernommen werden: ")
                           : QStringLiteral("Die Datei konnte nicht als Ansage verwendet werden: "))
             + message);
}

void AnnouncementPage::clearError()
{
    setError(QString());
}

void AnnouncementPage::setError(const QString& text)
{
    if (errorText_ == text)
        return;
    errorText_ = text;
    emit errorTextChanged();
}

// --- The templates

QString AnnouncementPage::templateGreetingId(const QString& templateId) const
{
    const GreetingTemplate* entry = templateOf(templateId);
    if (!entry || !store_)
        return {};
    std::optional<Greeting> found = TemplateRules::existing(*entry, store_->greetings());
    return found ? JsonFields::uuidText(found->id) : QString();
}

void AnnouncementPage::addTemplate(const QString& templateId)
{
    takeTemplate(templateId, Then::nothing);
}

void AnnouncementPage::useWelcome(const QString& templateId)
{
    takeTemplate(templateId, Then::welcome);
}

void AnnouncementPage::useWait(const QString& templateId)
{
    takeTemplate(templateId, Then::wait);
}

void AnnouncementPage::takeTemplate(const QString& templateId, Then then)
{
    const GreetingTemplate* entry = templateOf(templateId);
    if (!entry || !store_)
        return;
    // A template already in the library is not copied again; the step that follows is applied at
    // once.
    if (std::optional<Greeting> found = TemplateRules::existing(*entry, store_->greetings())) {
        apply(*found, then);
        return;
    }
    // One copy at a time: a second press while it is made changes only what follows it.
    if (templateImporting_ == templateId) {
        // Pressing add and then welcome makes the new greeting the welcome when the copy is done.
        // A later plain add does not take that back, while a later wait replaces it.
        if (then != Then::nothing)
            templateThen_ = then;
        return;
    }
    // Another import is running: the press is dropped without a message.
    if (importRequest_ != 0)
        return;
    std::optional<std::filesystem::path> file = entry->url();
    if (!file) {
        setError(TemplateRules::missingText(*entry));
        return;
    }
    // Both are set before the import starts, so that its end finds them: added() reads the
    // following step, and failed() chooses its wording by the template id.
    templateImporting_ = templateId;
    templateThen_ = then;
    startImport(QString::fromStdString(file->string()), entry->title);
    emit importingChanged();
}

// Needs a store. The current settings are read, changed for this greeting and written back whole;
// Then::nothing leaves them alone.
void AnnouncementPage::apply(const Greeting& greeting, Then then)
{
    if (then == Then::welcome)
        store_->setAnnouncementSettings(TemplateRules::asWelcome(store_->announcementSettings(), greeting.id));
    else if (then == Then::wait)
        store_->setAnnouncementSettings(TemplateRules::asHoldMusic(store_->announcementSettings(), greeting.id));
}

// Silences the preview and gives up an unfinished import, together with the step that was to
// follow it.
void AnnouncementPage::leave()
{
    player_->stop();
    cancelImport();
}

} // namespace rz
