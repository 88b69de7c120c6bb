/*
 * Carries out what the messages page offers: the view passes a message id, the message is looked
 * up afresh in the store or the router sync, and the player, mailbox, router, mail program or file
 * manager does the rest. Both lists share one player, so boxPlayingId_ records which router
 * message it was last given. Router playback takes several steps: playBox() asks for the file, the
 * answer notes the message in heardWhenPlaying_ and starts the player, and markHeardOncePlaying()
 * reports it heard when the player's URL becomes that file. Store and sync may be set in either
 * order, as each setter rebuilds the router list.
 */
#include "ui/messages/MessagesPage.h"

#include "calls/PhoneController.h"
#include "platform/desktop/DBusFileReveal.h"
#include "platform/desktop/XdgMailComposer.h"
#include "router/FritzBoxSync.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/messages/VoiceMailbox.h"
#include "store/records/FormatDuration.h"
#include "ui/messages/VoiceMessageMail.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace rz {

namespace {

// Empty until setDesktop() fills it; the constructor then falls back to the desktop's own
// implementation.
MessagesPage::MailComposerFactory& mailFactory()
{
    static MessagesPage::MailComposerFactory factory;
    return factory;
}

MessagesPage::FileRevealFactory& filesFactory()
{
    static MessagesPage::FileRevealFactory factory;
    return factory;
}

FileReveal& desktopFiles()
{
    static DBusFileReveal files;
    return files;
}

MailComposer& desktopMail()
{
    // desktopFiles() builds its object before this one is complete, so the file reveal is
    // destroyed after the composer that was given it.
    static XdgMailComposer mail(desktopFiles());
    return mail;
}

// Whether `path` is a file directly inside `folder` (no link or ".." leads elsewhere).
bool directlyInside(const QString& path, const QString& folder)
{
    QFileInfo file(path);
    // Empty when the folder does not exist, in which case no path is accepted. Both sides are
    // resolved before comparing: for a folder /a/cache, /a/cache/x.wav passes, while
    // /a/cache/sub/x.wav has the parent /a/cache/sub and fails.
    QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return !canonicalFolder.isEmpty() && file.isFile() && !file.isSymLink()
        && QFileInfo(file.canonicalFilePath()).absolutePath() == canonicalFolder;
}

} // namespace

MessagesPage::MessagesPage(QObject* parent)
    : QObject(parent)
    , player_(new SimpleAudioPlayer(this))
    , mail_(mailFactory() ? mailFactory()() : desktopMail())
    , files_(filesFactory() ? filesFactory()() : desktopFiles())
{
    connect(player_, &SimpleAudioPlayer::playingUrlChanged, this, &MessagesPage::playingUrlChanged);
    connect(player_, &SimpleAudioPlayer::playingUrlChanged, this, &MessagesPage::markHeardOncePlaying);
    connect(player_, &SimpleAudioPlayer::progressChanged, this, &MessagesPage::progressChanged);
}

MessagesPage::~MessagesPage()
{
    // The player is a child object and goes only in QObject's destructor, after this class's
    // members. Stopped here, signals it sends still find those members alive.
    player_->stop();
    // The page's list may still show the router's rows while the view goes: it loses them
    // only after the view is gone, so the view never sees its rows vanish mid-teardown.
    if (boxMessages_)
        boxMessages_.release()->deleteLater();
}

void MessagesPage::setDesktop(MailComposerFactory mail, FileRevealFactory files)
{
    mailFactory() = std::move(mail);
    filesFactory() = std::move(files);
}

void MessagesPage::setStore(PhoneStore* store)
{
    if (store_ == store)
        return;
    store_ = store;
    // The voice filter belongs to the store's mailbox, so a newly set store has to be given the
    // current search.
    if (store_)
        store_->mailbox()->filtered()->setSearch(search_);
    // The router list was built with the previous store for its contact names, so it is made anew.
    rebuildBoxModel();
    emit sharedObjectsChanged();
}

void MessagesPage::setFritz(FritzBoxSync* fritz)
{
    if (fritz_ == fritz)
        return;
    fritz_ = fritz;
    rebuildBoxModel();
    emit sharedObjectsChanged();
}

void MessagesPage::setPhone(PhoneController* phone)
{
    if (phone_ == phone)
        return;
    phone_ = phone;
    emit sharedObjectsChanged();
}

void MessagesPage::rebuildBoxModel()
{
    // The old model is deleted at once, so callers emit sharedObjectsChanged afterwards to make
    // the view fetch the new pointer. Without a sync it stays null.
    boxMessages_.reset();
    if (fritz_) {
        boxMessages_ = std::make_unique<BoxMessageFilterModel>(fritz_, store_);
        boxMessages_->setSearch(search_);
    }
}

void MessagesPage::setSearch(const QString& search)
{
    if (search == search_)
        return;
    search_ = search;
    if (store_)
        store_->mailbox()->filtered()->setSearch(search_);
    if (boxMessages_)
        boxMessages_->setSearch(search_);
    emit searchChanged();
}

MessageFilterModel* MessagesPage::voiceMessages() const
{
    return store_ ? store_->mailbox()->filtered() : nullptr;
}

std::optional<VoiceMessage> MessagesPage::voiceMessage(const QString& messageId) const
{
    std::optional<QUuid> id = JsonFields::parseUuid(messageId);
    if (!store_ || !id)
        return std::nullopt;
    // The match is returned as a copy, which stays valid when an action such as deleting changes
    // the store's list.
    for (const VoiceMessage& m : store_->voiceMessages()) {
        if (m.id == *id)
            return m;
    }
    return std::nullopt;
}

std::optional<BoxMessage> MessagesPage::boxMessage(const QString& messageId) const
{
    if (!fritz_)
        return std::nullopt;
    for (const BoxMessage& m : fritz_->messages()) {
        if (m.id() == messageId)
            return m;
    }
    return std::nullopt;
}

void MessagesPage::setBoxPlayingId(const QString& id)
{
    if (boxPlayingId_ == id)
        return;
    boxPlayingId_ = id;
    emit boxPlayingIdChanged();
}

void MessagesPage::setBoxError(const QString& text)
{
    if (boxError_ == text)
        return;
    boxError_ = text;
    emit boxErrorChanged();
}

// --- Voice messages

void MessagesPage::play(const QString& messageId)
{
    std::optional<VoiceMessage> message = voiceMessage(messageId);
    if (!message)
        return;
    // The player is about to leave any router recording, so no router row may stay marked as
    // playing.
    setBoxPlayingId(QString());
    // Only a bare file name inside the store's folder has a URL: nothing else is played.
    if (std::optional<QUrl> url = store_->mailbox()->url(*message))
        player_->toggle(*url);
    else
        player_->stop();
    // Reached with or without a playable file, unlike a router message, which has to start playing
    // first.
    store_->mailbox()->markHeard(*message);
}

bool MessagesPage::isPlaying(const QString& messageId) const
{
    std::optional<VoiceMessage> message = voiceMessage(messageId);
    if (!message || player_->playingUrl().isEmpty())
        return false;
    // A found message implies that store_ is set, since voiceMessage() finds nothing without it;
    // the other voice actions rely on this too.
    std::optional<QUrl> url = store_->mailbox()->url(*message);
    return url && *url == player_->playingUrl();
}

void MessagesPage::email(const QString& messageId)
{
    std::optional<VoiceMessage> message = voiceMessage(messageId);
    if (!message)
        return;
    std::optional<QUrl> url = store_->mailbox()->url(*message);
    VoiceMessageMail mail =
        VoiceMessageMail::of(*message, store_->mailbox()->forwardEmail(), url ? url->toLocalFile() : QString());
    MailComposer::Result result = mail_.compose(mail.draft);
    if (result == MailComposer::Result::unavailable)
        return;
    QStringList notes;
    if (!mail.refusedRecipient.isEmpty())
        notes << VoiceMessageMail::refusal(mail.refusedRecipient);
    // Only a recording that exists can be attached by hand, so a message without a URL gets no
    // such hint.
    if (result == MailComposer::Result::openedWithoutAttachment && url)
        notes << VoiceMessageMail::attachByHand();
    // The alert for router errors shows these notes as well. With nothing to say, its present text
    // is left alone.
    if (!notes.isEmpty())
        setBoxError(notes.join(u' '));
}

void MessagesPage::showInFileManager(const QString& messageId)
{
    std::optional<VoiceMessage> message = voiceMessage(messageId);
    if (!message)
        return;
    if (std::optional<QUrl> url = store_->mailbox()->url(*message))
        files_.show(url->toLocalFile());
}

void MessagesPage::copyTranscript(const QString& messageId)
{
    std::optional<VoiceMessage> message = voiceMessage(messageId);
    if (!message || !message->transcript)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(*message->transcript);
}

void MessagesPage::deleteVoiceMessage(const QString& messageId)
{
    std::optional<VoiceMessage> message = voiceMessage(messageId);
    if (!message)
        return;
    // Stopped before the deletion: isPlaying() has to find the message in the store, and the
    // player should not hold a file that is being removed.
    if (isPlaying(messageId))
        player_->stop();
    store_->mailbox()->deleteVoiceMessage(*message);
}

QString MessagesPage::voiceDetails(const QString& messageId) const
{
    std::optional<VoiceMessage> message = voiceMessage(messageId);
    if (!message)
        return {};
    QString text = VoiceMessageMail::when(message->date) + QStringLiteral(" · ") + formatDuration(message->duration);
    if (message->whileBusy)
        text += QStringLiteral(" · während eines Gesprächs");
    return text;
}

// --- Router messages

void MessagesPage::playBox(const QString& messageId)
{
    std::optional<BoxMessage> message = boxMessage(messageId);
    if (!message)
        return;
    // A second press stops the message, also while its file is still opening.
    if (boxPlayingId_ == messageId && (!player_->playingUrl().isEmpty() || player_->opening())) {
        player_->stop();
        setBoxPlayingId(QString());
        // Forgotten as well, so that a stopped message is not marked heard by a later change of
        // the player's URL.
        heardWhenPlaying_.reset();
        return;
    }
    // The answer may come after the page or the sync is gone, and the list may have changed by
    // then. The callbacks therefore hold guarded pointers and a copy of the message.
    QPointer<MessagesPage> self(this);
    QPointer<FritzBoxSync> fritz = fritz_;
    BoxMessage m = *message;
    fritz_->audioFile(
        m,
        [self, fritz, m](const QString& path) {
            if (!self || !fritz)
                return;
            // Only the sync's own cache is played, and a message is heard once it plays.
            if (directlyInside(path, fritz->cacheFolder())) {
                // Noted before play(), because the player may report its new URL during that call
                // and markHeardOncePlaying() must already find the entry.
                self->heardWhenPlaying_ = HeardWhenPlaying{m, QUrl::fromLocalFile(path)};
                self->player_->play(QUrl::fromLocalFile(path));
            } else {
                self->heardWhenPlaying_.reset();
                self->player_->stop();
            }
            self->setBoxPlayingId(m.id());
        },
        [self](const QString& failure) {
            // A failure only sets the alert's text; whatever is playing goes on.
            if (self)
                self->setBoxError(failure);
        });
}

void MessagesPage::markHeardOncePlaying()
{
    // A change to some other URL marks nothing, and the entry goes on waiting for its own file.
    if (!heardWhenPlaying_ || player_->playingUrl() != heardWhenPlaying_->file)
        return;
    // Taken out before the router is told, so the message is reported once even if the URL changes
    // again.
    const BoxMessage message = heardWhenPlaying_->message;
    heardWhenPlaying_.reset();
    if (fritz_)
        fritz_->markHeard(message);
}

void MessagesPage::markBoxHeard(const QString& messageId)
{
    if (std::optional<BoxMessage> message = boxMessage(messageId))
        fritz_->markHeard(*message);
}

void MessagesPage::askDeleteBox(const QString& messageId)
{
    // Unknown ids are ignored. Only one question is open at a time, so asking about another
    // message replaces the first.
    if (!boxMessage(messageId) || confirmDeleteId_ == messageId)
        return;
    confirmDeleteId_ = messageId;
    emit confirmDeleteIdChanged();
}

void MessagesPage::confirmDeleteBox()
{
    // Looked up again because the router's list may have changed while the question was open. If
    // the message is gone, nothing is deleted and the question just closes.
    if (std::optional<BoxMessage> message = boxMessage(confirmDeleteId_)) {
        if (boxPlayingId_ == message->id()) {
            player_->stop();
            setBoxPlayingId(QString());
        }
        fritz_->deleteMessage(*message);
    }
    // Also the way to close the question after a deletion: it only clears the id.
    cancelDeleteBox();
}

void MessagesPage::cancelDeleteBox()
{
    if (confirmDeleteId_.isEmpty())
        return;
    confirmDeleteId_.clear();
    emit confirmDeleteIdChanged();
}

void MessagesPage::clearBoxError()
{
    setBoxError(QString());
}

QString MessagesPage::boxTitle(const QString& messageId) const
{
    std::optional<BoxMessage> message = boxMessage(messageId);
    if (!message)
        return {};
    if (store_) {
        if (std::optional<Contact> contact = store_->contact(message->number))
            return contact->displayName();
    }
    return message->title();
}

QString MessagesPage::boxDetails(const QString& messageId) const
{
    std::optional<BoxMessage> message = boxMessage(messageId);
    if (!message)
        return {};
    return VoiceMessageMail::when(message->date) + QStringLiteral(" · ") + message->durationText + QStringLiteral(" · ")
        + message->tamName;
}

void MessagesPage::leave()
{
    // boxPlayingId_ is kept. playBox() also asks the player whether it has a file or is opening
    // one, so an id left over does not by itself make the next press a stop.
    player_->stop();
}

} // namespace rz
