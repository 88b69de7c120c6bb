#pragma once

// The messages page on the test instances of the shared objects: voice messages with real
// files in the store's folder, audio files played by FakeAudioFiles, a mail program and file
// manager that record what they are handed, and the router sync talking to a router of our
// own on 127.0.0.1 (its messages, recordings and failures scripted by the test). While
// screenshots are taken, the router sync shows the presentation's messages instead.
#include "media/sound/TelephoneAudio.h"
#include "platform/desktop/FileReveal.h"
#include "platform/desktop/MailComposer.h"
#include "platform/desktop/Preferences.h"
#include "platform/engine/VirtualTime.h"
#include "router/RouterSyncFixture.h"
#include "router/TR064TestServer.h"
#include "sounds/FakeAudioFilePlayback.h"
#include "store/PhoneStore.h"
#include "store/files/JsonFields.h"
#include "store/messages/VoiceMailbox.h"
#include "store/showcase/Showcase.h"
#include "support/qt/ProcessEventsUntil.h"
#include "support/ui/SharedObjectsSetup.h"
#include "ui/main/history/FritzBoxSyncTestPeer.h"
#include "ui/messages/MessagesPage.h"

#include <QDir>
#include <QFile>

namespace rz::test {

class MessagesSetup : public SharedObjectsSetup {
    Q_OBJECT
public:
    MessagesSetup()
    {
        SimpleAudioPlayer::setDefaultBackend(files_.backend());
        MessagesPage::setDesktop([this]() -> MailComposer& { return mail_; }, [this]() -> FileReveal& { return reveal_; });
    }
    ~MessagesSetup() override
    {
        SimpleAudioPlayer::setDefaultBackend({});
        MessagesPage::setDesktop({}, {});
    }

    // A voice message recorded here (a real file of one second), first in the list; its id.
    Q_INVOKABLE QString addVoiceMessage(const QString& number, const QString& name, const QString& transcript,
                                        bool isNew = true)
    {
        TelephoneAudio::Samples second = TelephoneAudio::tone(440, 1, 0.3);
        std::optional<VoiceMessage> added =
            store().addVoiceMessage(number, name.isEmpty() ? std::nullopt : std::optional<QString>(name), second, false);
        if (!added)
            return {};
        if (!transcript.isEmpty())
            store().mailbox()->setTranscript(added->id, transcript);
        if (!isNew)
            store().mailbox()->markHeard(*added);
        if (std::optional<QUrl> url = store().mailbox()->url(*added))
            files_.add(url->toLocalFile(), 8);
        return JsonFields::uuidText(added->id);
    }
    // Every listed message's file plays on the fake audio files, 8 s long; the ids in order.
    Q_INVOKABLE QStringList playableMessages()
    {
        QStringList ids;
        for (const VoiceMessage& m : store().voiceMessages()) {
            if (std::optional<QUrl> url = store().mailbox()->url(m))
                files_.add(url->toLocalFile(), 8);
            ids.append(JsonFields::uuidText(m.id));
        }
        return ids;
    }
    Q_INVOKABLE void clearVoiceMessages() { store().setVoiceMessages({}); }
    Q_INVOKABLE void setTranscribing(const QString& messageId, bool on)
    {
        store().mailbox()->setTranscribing(*JsonFields::parseUuid(messageId), on);
    }
    Q_INVOKABLE bool isNew(const QString& messageId) const
    {
        for (const VoiceMessage& m : const_cast<MessagesSetup*>(this)->store().voiceMessages())
            if (JsonFields::uuidText(m.id) == messageId)
                return m.isNew;
        return false;
    }
    Q_INVOKABLE int voiceMessageCount() { return int(store().voiceMessages().size()); }
    Q_INVOKABLE void setForwardEmail(const QString& address) { store().mailbox()->setForwardEmail(address); }

    // What the fake audio files play; their position; the end of the playing file.
    Q_INVOKABLE QString playingFile() const { return files_.playing(); }
    Q_INVOKABLE int playerStarts() const { return int(files_.started().size()); }
    Q_INVOKABLE void setPlayingPosition(double seconds) { files_.setPosition(seconds); }
    Q_INVOKABLE void finishPlaying() { files_.finish(); }

    // What the mail program and the file manager were handed.
    Q_INVOKABLE QVariantList mails() const { return mail_.drafts; }
    Q_INVOKABLE QStringList revealed() const { return reveal_.shown; }
    Q_INVOKABLE void setMailResult(const QString& result)
    {
        mail_.result = result == QStringLiteral("withoutAttachment") ? MailComposer::Result::openedWithoutAttachment
                     : result == QStringLiteral("unavailable")       ? MailComposer::Result::unavailable
                                                                      : MailComposer::Result::opened;
    }

    // --- The router. Its answering machine holds these messages from the next sync on:
    // each {index, number, name, isNew}, newest first as the router lists them.
    Q_INVOKABLE void serveBoxMessages(const QVariantList& messages)
    {
        boxMessages_.clear();
        for (const QVariant& entry : messages) {
            const QVariantMap m = entry.toMap();
            const int index = m.value(QStringLiteral("index")).toInt();
            boxMessages_.append({index, m.value(QStringLiteral("number")).toString(), m.value(QStringLiteral("name")).toString(),
                                 QStringLiteral("12.03.24 %1:00").arg(10 + index % 10), m.value(QStringLiteral("isNew"), true).toBool(),
                                 QStringLiteral("/download.lua?path=/data/tam/rec/rec.0.%1").arg(index, 3, 10, QLatin1Char('0'))});
        }
    }
    // `count` messages "Anrufer 1" … with the numbers "030 1" …, the first one newest.
    Q_INVOKABLE void serveManyBoxMessages(int count)
    {
        boxMessages_.clear();
        for (int i = 1; i <= count; ++i)
            boxMessages_.append({count - i, QStringLiteral("030 %1").arg(i), QStringLiteral("Anrufer %1").arg(i),
                                 QStringLiteral("12.03.24 09:00"), true, QStringLiteral("/download.lua?path=/data/tam/rec/rec.0.001")});
    }
    // The answering machine's list fails (the sync reports it) or answers again.
    Q_INVOKABLE void setRouterFails(bool fails) { routerFails_ = fails; }
    // A recording download: "ok", "slow" (a few seconds, so its spinner shows) or "fail".
    Q_INVOKABLE void setDownloads(const QString& mode) { downloadMode_ = mode; }
    // Syncs once and waits for the end (at most 8 s); every listed message's recording then
    // plays on the fake audio files, 8 s long, once it is in the cache.
    Q_INVOKABLE bool syncRouter()
    {
        // A cycle still running may have read the router before the test changed it.
        if (!processEventsUntil([&] { return !fritzBox().isSyncing(); }, std::chrono::seconds(8)))
            return false;
        int before = syncs_;
        fritzBox().refresh();
        if (!processEventsUntil([&] { return syncs_ > before; }, std::chrono::seconds(8)))
            return false;
        for (const BoxMessage& m : fritzBox().messages())
            files_.add(fritzBox().cacheFile(m), 8);
        return true;
    }
    // Downloads, heard marks and deletes the router was asked for (behind the login) since
    // forgetRouterRequests().
    Q_INVOKABLE int downloads() const { return downloads_; }
    Q_INVOKABLE int heardMarks() const { return authorizedCalls(QStringLiteral("MarkMessage")) - heardMarksBefore_; }
    Q_INVOKABLE int deletions() const { return authorizedCalls(QStringLiteral("DeleteMessage")) - deletionsBefore_; }
    // Whether a recording still played when the router got the last delete.
    Q_INVOKABLE bool playedWhenDeleted() const { return playedWhenDeleted_; }
    // Forgets the downloaded recordings.
    Q_INVOKABLE void clearRouterCache()
    {
        QDir(fritzBox().cacheFolder()).removeRecursively();
    }
    // A recording in the cache as a download would have left it (for the presentation's
    // messages, which have none on a router).
    Q_INVOKABLE bool cacheRecording(const QString& messageId)
    {
        for (const BoxMessage& m : fritzBox().messages()) {
            if (m.id() != messageId)
                continue;
            QDir().mkpath(fritzBox().cacheFolder());
            QFile file(fritzBox().cacheFile(m));
            if (!file.open(QIODevice::WriteOnly) || file.write(RouterDocuments::wav()) <= 0)
                return false;
            files_.add(file.fileName(), 18);
            return true;
        }
        return false;
    }
    // The presentation's router messages again (switching the messages off dropped them).
    Q_INVOKABLE void showcaseRouterMessages()
    {
        FritzBoxSyncTestPeer::setMessages(fritzBox(), Showcase::boxMessages(store().now()));
    }
    // Router requests counted from here on.
    Q_INVOKABLE void forgetRouterRequests()
    {
        downloads_ = 0;
        heardMarksBefore_ = authorizedCalls(QStringLiteral("MarkMessage"));
        deletionsBefore_ = authorizedCalls(QStringLiteral("DeleteMessage"));
    }
    // The sync's last error as a failed cycle would have left it.
    Q_INVOKABLE void setRouterError(const QString& text)
    {
        FritzBoxSyncTestPeer::setLastError(fritzBox(), text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    }

protected:
    void prepareRouter(FritzBoxSync::Environment& environment) override
    {
        if (screenshotsOn()) {
            // The presentation's messages, dated by the store's clock as the voice messages are.
            environment.showcase = true;
            environment.now = [this] { return store().now(); };
            return;
        }
        router_ = std::make_unique<TR064TestServer>();
        router_->requireDigest(QStringLiteral("admin"), QStringLiteral("geheim"));
        serveRouter();
        Preferences& preferences = Showcase::defaults();
        preferences.setBool(QStringLiteral("fritzEnabled"), true);
        preferences.setString(QStringLiteral("fritzHost"), QStringLiteral("127.0.0.1"));
        preferences.setString(QStringLiteral("fritzUser"), QStringLiteral("admin"));
        preferences.setBool(QStringLiteral("fritzPhonebook"), false);
        preferences.setBool(QStringLiteral("fritzCallList"), false);
        environment.loadPassword = [] { return QStringLiteral("geheim"); };
        environment.clientOptions.soapPort = router_->port();
        environment.clientOptions.webPort = router_->port();
        environment.clientOptions.idleTimeout = std::chrono::seconds(3);
        environment.clientOptions.transferTimeout = std::chrono::seconds(10);
        // The repeating sync never comes by itself: the tests sync when they choose.
        environment.timerQueue = time_->makeQueue("reziziriza.main");
    }
    void sharedObjectsMade() override
    {
        QObject::connect(&fritzBox(), &FritzBoxSync::synced, [this] { ++syncs_; });
        if (router_)
            fritzBox().attach(&store(), nullptr);
    }

private:
    using Reply = TR064TestServer::Reply;

    void serveRouter()
    {
        const QString tamPath = QStringLiteral("/upnp/control/x_tam");
        const QString tamService = QStringLiteral("urn:dslforum-org:service:X_AVM-DE_TAM:1");
        router_->onAction(tamPath, QStringLiteral("GetList"), [this, tamService](const TR064TestServer::Request&) {
            if (routerFails_)
                return Reply::upnpError(QStringLiteral("501"), QStringLiteral("Action Failed"));
            return Reply::soap(QStringLiteral("GetList"), tamService,
                               {{QStringLiteral("NewTAMList"), RouterDocuments::tamList({{0, QStringLiteral("Büro")}})}});
        });
        router_->onAction(tamPath, QStringLiteral("GetMessageList"), [this, tamService](const TR064TestServer::Request&) {
            return Reply::soap(QStringLiteral("GetMessageList"), tamService,
                               {{QStringLiteral("NewURL"), router_->url(QStringLiteral("/tamcalllist.lua?sid=tamsid&tamindex=0"))}});
        });
        router_->onGet(QStringLiteral("/tamcalllist.lua"),
                       [this](const TR064TestServer::Request&) { return Reply::document(RouterDocuments::messageList(boxMessages_)); });
        router_->onAction(tamPath, QStringLiteral("MarkMessage"), Reply::soap(QStringLiteral("MarkMessage"), tamService, {}));
        router_->onAction(tamPath, QStringLiteral("DeleteMessage"), [this, tamService](const TR064TestServer::Request& request) {
            playedWhenDeleted_ = !files_.playing().isEmpty();
            const int index = request.argument(QStringLiteral("NewMessageIndex")).toInt();
            boxMessages_.removeIf([index](const RouterDocuments::Message& m) { return m.index == index; });
            return Reply::soap(QStringLiteral("DeleteMessage"), tamService, {});
        });
        router_->onGet(QStringLiteral("/download.lua"), [this](const TR064TestServer::Request&) {
            ++downloads_;
            if (downloadMode_ == QStringLiteral("fail"))
                return Reply::withStatus(404);
            // 204 bytes; trickled, they take about two seconds while a test waits.
            Reply reply = Reply::document(RouterDocuments::wav(80));
            if (downloadMode_ == QStringLiteral("slow")) {
                reply.delivery = Reply::Delivery::trickle;
                reply.trickleInterval = std::chrono::milliseconds(5);
            }
            return reply;
        });
    }
    int authorizedCalls(const QString& action) const
    {
        int n = 0;
        if (router_) {
            for (const TR064TestServer::Request& r : router_->requestsFor(action))
                n += r.authorized ? 1 : 0;
        }
        return n;
    }

    struct RecordingMail : MailComposer {
        Result compose(const MailDraft& draft) override
        {
            drafts.append(QVariantMap{{QStringLiteral("recipient"), draft.recipient},
                                      {QStringLiteral("subject"), draft.subject},
                                      {QStringLiteral("body"), draft.body},
                                      {QStringLiteral("attachment"), draft.attachment}});
            return result;
        }
        QVariantList drafts;
        Result result = Result::opened;
    };
    struct RecordingReveal : FileReveal {
        bool show(const QString& path) override
        {
            shown.append(path);
            return true;
        }
        QStringList shown;
    };

    FakeAudioFiles files_;
    RecordingMail mail_;
    RecordingReveal reveal_;
    std::shared_ptr<VirtualTime> time_ = VirtualTime::create();
    std::unique_ptr<TR064TestServer> router_;
    QList<RouterDocuments::Message> boxMessages_;
    bool routerFails_ = false;
    QString downloadMode_ = QStringLiteral("ok");
    int downloads_ = 0;
    int heardMarksBefore_ = 0;
    int deletionsBefore_ = 0;
    int syncs_ = 0;
    bool playedWhenDeleted_ = false;
};

} // namespace rz::test
