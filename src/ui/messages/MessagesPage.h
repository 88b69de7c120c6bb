#pragma once

#include "calls/PhoneController.h"
#include "platform/desktop/FileReveal.h"
#include "platform/desktop/MailComposer.h"
#include "router/FritzBoxSync.h"
#include "sounds/SimpleAudioPlayer.h"
#include "store/PhoneStore.h"
#include "store/messages/MessageFilterModel.h"
#include "ui/messages/BoxMessageFilterModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

#include <functional>
#include <memory>
#include <optional>

namespace rz {

// What the messages page does, for MessagesView: its one player, the router message that
// plays, the alert's text and the message waiting for the delete confirmation; both lists
// filtered by the search; playing, forwarding, showing, copying and deleting. The view makes
// one with the three shared objects and lays out what it publishes.
class MessagesPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The shared objects Store, FritzBox and Phone.
    Q_PROPERTY(QObject* store READ store WRITE setStoreObject NOTIFY sharedObjectsChanged)
    Q_PROPERTY(QObject* fritz READ fritz WRITE setFritzObject NOTIFY sharedObjectsChanged)
    Q_PROPERTY(QObject* phone READ phone WRITE setPhoneObject NOTIFY sharedObjectsChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(rz::SimpleAudioPlayer* player READ player CONSTANT)
    // The player's file and progress, for the rows.
    Q_PROPERTY(QUrl playingUrl READ playingUrl NOTIFY playingUrlChanged)
    Q_PROPERTY(QString playingFile READ playingFile NOTIFY playingUrlChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QAbstractItemModel* voiceMessages READ voiceMessageModel NOTIFY sharedObjectsChanged)
    Q_PROPERTY(rz::BoxMessageFilterModel* boxMessages READ boxMessages NOTIFY sharedObjectsChanged)
    Q_PROPERTY(QString boxPlayingId READ boxPlayingId NOTIFY boxPlayingIdChanged)
    Q_PROPERTY(QString boxError READ boxError NOTIFY boxErrorChanged)
    Q_PROPERTY(QString confirmDeleteId READ confirmDeleteId NOTIFY confirmDeleteIdChanged)
public:
    explicit MessagesPage(QObject* parent = nullptr);
    ~MessagesPage() override;

    // What pages made from now on use to hand a mail or a file over (tests set recording
    // ones); empty functions restore the desktop's own.
    using MailComposerFactory = std::function<MailComposer&()>;
    using FileRevealFactory = std::function<FileReveal&()>;
    static void setDesktop(MailComposerFactory mail, FileRevealFactory files);

    PhoneStore* store() const { return store_; }
    void setStore(PhoneStore* store);
    FritzBoxSync* fritz() const { return fritz_; }
    void setFritz(FritzBoxSync* fritz);
    PhoneController* phone() const { return phone_; }
    void setPhone(PhoneController* phone);
    const QString& search() const { return search_; }
    void setSearch(const QString& search);
    SimpleAudioPlayer* player() const { return player_; }
    const QUrl& playingUrl() const { return player_->playingUrl(); }
    double progress() const { return player_->progress(); }
    // The playing URL as text; empty when nothing plays.
    QString playingFile() const { return player_->playingUrl().toString(); }
    MessageFilterModel* voiceMessages() const;
    QAbstractItemModel* voiceMessageModel() const { return voiceMessages(); }
    void setStoreObject(QObject* store) { setStore(qobject_cast<PhoneStore*>(store)); }
    void setFritzObject(QObject* fritz) { setFritz(qobject_cast<FritzBoxSync*>(fritz)); }
    void setPhoneObject(QObject* phone) { setPhone(qobject_cast<PhoneController*>(phone)); }
    BoxMessageFilterModel* boxMessages() const { return boxMessages_.get(); }
    const QString& boxPlayingId() const { return boxPlayingId_; }
    const QString& boxError() const { return boxError_; }
    const QString& confirmDeleteId() const { return confirmDeleteId_; }

    // --- Voice messages, by id.
    // Starts or stops its recording and marks it heard; no router row plays any more.
    Q_INVOKABLE void play(const QString& messageId);
    Q_INVOKABLE bool isPlaying(const QString& messageId) const;
    // The mail program gets subject, body, recipient and the recording.
    Q_INVOKABLE void email(const QString& messageId);
    Q_INVOKABLE void showInFileManager(const QString& messageId);
    Q_INVOKABLE void copyTranscript(const QString& messageId);
    // Stops it when it plays, then deletes it; no confirmation.
    Q_INVOKABLE void deleteVoiceMessage(const QString& messageId);
    // The row's details: date and time · length [· während eines Gesprächs].
    Q_INVOKABLE QString voiceDetails(const QString& messageId) const;

    // --- Router messages, by id.
    // Stops it when it plays; else obtains its recording, plays it and marks it heard.
    Q_INVOKABLE void playBox(const QString& messageId);
    Q_INVOKABLE void markBoxHeard(const QString& messageId);
    Q_INVOKABLE void askDeleteBox(const QString& messageId);
    // "Löschen" in the confirmation: stops it when it plays, then deletes it on the router.
    Q_INVOKABLE void confirmDeleteBox();
    Q_INVOKABLE void cancelDeleteBox();
    Q_INVOKABLE void clearBoxError();
    // The row's title (a contact's name for its number, else the router's title) and details.
    Q_INVOKABLE QString boxTitle(const QString& messageId) const;
    Q_INVOKABLE QString boxDetails(const QString& messageId) const;

    // The page is no longer shown.
    Q_INVOKABLE void leave();

signals:
    void sharedObjectsChanged();
    void playingUrlChanged();
    void progressChanged();
    void searchChanged();
    void boxPlayingIdChanged();
    void boxErrorChanged();
    void confirmDeleteIdChanged();

private:
    std::optional<VoiceMessage> voiceMessage(const QString& messageId) const;
    std::optional<BoxMessage> boxMessage(const QString& messageId) const;
    void setBoxPlayingId(const QString& id);
    void setBoxError(const QString& text);
    void rebuildBoxModel();
    void markHeardOncePlaying();

    QPointer<PhoneStore> store_;
    QPointer<FritzBoxSync> fritz_;
    QPointer<PhoneController> phone_;
    QString search_;
    SimpleAudioPlayer* player_;
    std::unique_ptr<BoxMessageFilterModel> boxMessages_;
    QString boxPlayingId_;
    // The router message whose file was handed to the player: marked heard when it plays,
    // never when it cannot be played.
    struct HeardWhenPlaying {
        BoxMessage message;
        QUrl file;
    };
    std::optional<HeardWhenPlaying> heardWhenPlaying_;
    QString boxError_;
    QString confirmDeleteId_;
    MailComposer& mail_;
    FileReveal& files_;
};

} // namespace rz
