// The settings' views on the test instances of the shared objects, with a router of our own
// on 127.0.0.1 (the TR-064 test server, login by digest) behind the router sync, vaults that
// count their writes, audio files played by FakeAudioFiles and a file manager that records
// what it is asked to show, and, with RZ_SETTINGS_KEYCHAIN=1 (inside dbus-run-session and
// with-keyring.sh), the real keychain behind the store.
#include "app/ReziziRizaApp.h"
#include "platform/desktop/FileReveal.h"
#include "platform/desktop/Preferences.h"
#include "router/RouterSyncFixture.h"
#include "router/TR064TestServer.h"
#include "sounds/FakeAudioFilePlayback.h"
#include "sounds/GreetingTemplate.h"
#include "store/PhoneStore.h"
#include "store/account/Keychain.h"
#include "store/contacts/Contact.h"
#include "store/files/JsonFields.h"
#include "store/greetings/Greeting.h"
#include "store/records/RawEnum.h"
#include "store/settings/AnnouncementAction.h"
#include "store/settings/AnnouncementSettings.h"
#include "store/showcase/Showcase.h"
#include "support/PeerProcess.h"
#include "support/PulseAudioServer.h"
#include "support/calls/TestPhone.h"
#include "support/ui/SharedObjectsSetup.h"
#include "platform/desktop/XdgPhoneHandoff.h"
#include "media/sound/TelephoneAudio.h"
#include "store/history/CallRecord.h"
#include "store/messages/VoiceMailbox.h"
#include "ui/main/SystemCardFile.h"
#include "ui/settings/announcements/AnnouncementPage.h"
#include "ui/shared/AppPalette.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/audio/PulseAudioBackend.h"
#include "platform/engine/PrivateTempFolder.h"
#include "platform/engine/VirtualTime.h"
#include "platform/speech/EspeakSynthesizer.h"
#include "sounds/GreetingRecorder.h"
#include "sounds/SimpleAudioPlayer.h"
#include "store/greetings/GreetingLibrary.h"
#include "ui/settings/announcements/GreetingRecording.h"
#include "ui/settings/announcements/SpeechGreeting.h"

#include <cmath>
#include <fstream>
#include <numbers>

#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <QtQuickTest>

namespace rz::test {

namespace {

using Reply = TR064TestServer::Reply;

const QString onTel = QStringLiteral("urn:dslforum-org:service:X_AVM-DE_OnTel:1");
const QString tamService = QStringLiteral("urn:dslforum-org:service:X_AVM-DE_TAM:1");
const QString contactPath = QStringLiteral("/upnp/control/x_contact");
const QString tamPath = QStringLiteral("/upnp/control/x_tam");

// The recording sheet may record from a private PulseAudio (recordFromPulse); no client of
// this process ever reaches the machine's own sound server.
const bool settingsSoundIsolated = PulseAudioServer::isolateThisProcess();

bool realKeychain()
{
    return qEnvironmentVariable("RZ_SETTINGS_KEYCHAIN") == QLatin1String("1");
}

// espeak-ng as it is, except that while held a speech waits before it starts, so that a test
// can act while a render runs; counts the speeches that ended.
class HeldSynthesizer : public SpeechSynthesizer {
public:
    int sampleRate() const override { return real_->sampleRate(); }
    std::vector<SpeechVoice> germanVoices() override
    {
        if (voicesMissing_)
            return {};
        return real_->germanVoices();
    }
    int defaultRate() override { return real_->defaultRate(); }
    void speak(std::string text, std::string voice, int wordsPerMinute, AudioHandler onAudio, EndHandler onEnd) override
    {
        // A speech that fails ends at once without a sound, as espeak-ng does without data.
        if (failing_) {
            onEnd(false);
            ++*ended_;
            return;
        }
        auto ended = ended_;
        auto refused = refused_;
        Speech speech{std::move(text), std::move(voice), wordsPerMinute,
                      [onAudio, refused](std::span<const std::int16_t> samples) {
                          const bool goOn = onAudio(samples);
                          if (!goOn)
                              ++*refused;
                          return goOn;
                      },
                      [onEnd, ended](bool completed) {
                          onEnd(completed);
                          ++*ended;
                      }};
        if (held_)
            waiting_.push_back(std::move(speech));
        else
            start(std::move(speech));
    }

    void hold(bool held)
    {
        held_ = held;
        if (held)
            return;
        for (Speech& speech : std::exchange(waiting_, {}))
            start(std::move(speech));
    }
    int waiting() const { return int(waiting_.size()); }
    int ended() const { return ended_->load(); }
    // No German voice is installed: the sheets made from now on offer none.
    void setVoicesMissing(bool missing) { voicesMissing_ = missing; }
    void setFailing(bool failing) { failing_ = failing; }

private:
    struct Speech {
        std::string text, voice;
        int rate;
        AudioHandler onAudio;
        EndHandler onEnd;
    };
    void start(Speech speech)
    {
        real_->speak(std::move(speech.text), std::move(speech.voice), speech.rate, std::move(speech.onAudio),
                     std::move(speech.onEnd));
    }

    std::shared_ptr<EspeakSynthesizer> real_ = EspeakSynthesizer::shared();
    bool held_ = false;
    bool voicesMissing_ = false;
    bool failing_ = false;
    std::vector<Speech> waiting_;
    std::shared_ptr<std::atomic<int>> ended_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> refused_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace

class SettingsSetup : public SharedObjectsSetup {
    Q_OBJECT
public:
    SettingsSetup()
    {
        // Only the test's own applications and associations count for "tel" links.
        const QString folder = QString::fromStdString(desktop_.path().string());
        ::setenv("XDG_DATA_DIRS", (folder + "/share").toUtf8().constData(), 1);
        ::setenv("XDG_CONFIG_DIRS", (folder + "/etc").toUtf8().constData(), 1);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "fileOpened");
        SimpleAudioPlayer::setDefaultBackend(audioFiles_.backend());
        AnnouncementPage::setFileReveal([this]() -> FileReveal& { return reveal_; });
        // The greeting sheets: takes from a microphone in memory on a clock of their own,
        // speech through espeak-ng that a test may hold.
        GreetingRecording::setRecorderOptions([this] {
            GreetingRecorder::Options options;
            options.backend = sound_;
            options.mainQueue = recorderTime_->makeQueue("recorder");
            options.folder = takes_.path();
            return options;
        });
        SpeechGreeting::setMakerOptions([this] {
            SpeechGreetingMaker::Options options;
            options.synthesizer = speech_;
            return options;
        });
    }
    ~SettingsSetup() override
    {
        AnnouncementPage::setFileReveal({});
        GreetingRecording::setRecorderOptions({});
        SpeechGreeting::setMakerOptions({});
        SimpleAudioPlayer::setDefaultBackend({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        app_.reset();
    }

    // --- The desktop.
    // Who takes "tel" links: "ours" (this program's entry is the default), "other" (another
    // program's is) or "none" (no program takes them).
    Q_INVOKABLE void setTelHandler(const QString& who)
    {
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        const QString list = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list");
        QDir(applications).removeRecursively();
        QFile::remove(list);
        if (who == QLatin1String("none"))
            return;
        QDir().mkpath(applications);
        for (const QString& id : {XdgPhoneHandoff::ownDesktopId(), QStringLiteral("kdeconnect-handler.desktop")}) {
            QFile entry(applications + u'/' + id);
            entry.open(QIODevice::WriteOnly);
            entry.write(QByteArrayLiteral("[Desktop Entry]\nType=Application\nName=Telefon\nExec=/bin/true %u\n"
                                          "MimeType=x-scheme-handler/tel;\n"));
        }
        QFile associations(list);
        associations.open(QIODevice::WriteOnly);
        const QString chosen = who == QLatin1String("ours") ? XdgPhoneHandoff::ownDesktopId() : QStringLiteral("kdeconnect-handler.desktop");
        associations.write(("[Default Applications]\nx-scheme-handler/tel=" + chosen + ";\n").toUtf8());
    }
    // The application becomes the active one again, as after switching back to it.
    Q_INVOKABLE void reportApplicationActive() { emit qGuiApp->applicationStateChanged(Qt::ApplicationActive); }
    // The local files handed to the desktop to open since the last call.
    Q_INVOKABLE QStringList takeOpenedFiles() { return std::exchange(openedFiles_, {}); }

    // --- The history, the voice messages and the system contacts.
    Q_INVOKABLE void addCalls(int count)
    {
        for (int i = 0; i < count; ++i) {
            CallRecord row;
            row.number = QStringLiteral("030 %1").arg(5550100 + i);
            row.direction = CallDirection::incoming;
            row.startedAt = store().now();
            store().insertCall(row);
        }
    }
    // Voice messages recorded here, each with its audio file in "Nachrichten".
    Q_INVOKABLE void addVoiceMessages(int count)
    {
        for (int i = 0; i < count; ++i)
            store().addVoiceMessage(QStringLiteral("030 %1").arg(4440100 + i), std::nullopt, TelephoneAudio::tone(440, 0.5, 0.3),
                                    false);
    }
    // The files in the folder of the voice messages, and one more there that no message lists.
    Q_INVOKABLE QStringList messageFiles() const
    {
        return QDir(dataFolder() + QStringLiteral("/Nachrichten")).entryList(QDir::Files, QDir::Name);
    }
    Q_INVOKABLE void writeForeignMessageFile(const QString& name)
    {
        QFile file(dataFolder() + QStringLiteral("/Nachrichten/") + name);
        QDir().mkpath(dataFolder() + QStringLiteral("/Nachrichten"));
        file.open(QIODevice::WriteOnly);
        file.write("nicht von uns");
    }
    Q_INVOKABLE void writeCard(const QString& fileName, const QString& first, const QStringList& phones)
    {
        SystemCardFile::write(fileName, fileName, first, QStringLiteral("Test"), phones);
    }
    Q_INVOKABLE void clearCards() { QDir(VCardFolder::defaultPath()).removeRecursively(); }

    // A preference of the whole program (Showcase::defaults()).
    Q_INVOKABLE void setPreference(const QString& key, const QVariant& value)
    {
        Showcase::defaults().setValue(key, QJsonValue::fromVariant(value));
    }

    // --- The greeting sheets.
    // `seconds` of a 440 Hz tone at half scale into the microphone, 20 ms at a time, the
    // recorder's clock moving along.
    Q_INVOKABLE void speakIntoMicrophone(double seconds)
    {
        const int block = 882;  // 20 ms at 44.1 kHz
        for (int sent = 0; sent < int(std::lround(seconds * 44100)); sent += block) {
            std::vector<float> samples(block);
            for (int i = 0; i < block; ++i)
                samples[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440 * (sent + i) / 44100.0));
            sound_->feedMicrophone(samples, 44100);
            recorderTime_->advance(std::chrono::milliseconds(20));
        }
    }
    // From now on the recording sheet records from a private PulseAudio, on the Qt main
    // thread as the program does: its default microphone is a source fed from the line
    // "micline", into which a tone of `hz` at half scale plays for 30 s.
    Q_INVOKABLE bool recordFromPulse(double hz)
    {
        if (!settingsSoundIsolated)
            return false;
        pulse_ = std::make_unique<PulseAudioServer>(std::vector<std::string>{
            "module-null-sink sink_name=micline sink_properties=device.description=Mikrofonleitung",
            "module-remap-source source_name=mic master=micline.monitor source_properties=device.description=Testmikrofon"});
        if (!pulse_->running())
            return false;
        pulse_->setDefaultSource("mic");
        const std::filesystem::path file = toneFolder_.path() / "ton.f32";
        std::ofstream out(file, std::ios::binary);
        for (int n = 0; n < 48000 * 30; ++n) {
            const float sample = 0.5f * float(std::sin(2 * std::numbers::pi * hz * n / 48000.0));
            out.write(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
        out.close();
        tonePlayer_ = PeerProcess::start(pulse_->playCommand("micline", file, 48000), toneFolder_.path() / "pacat.log");
        if (!tonePlayer_)
            return false;
        auto backend = std::make_shared<PulseAudioBackend>(PulseAudioBackend::Options{.server = pulse_->address()});
        GreetingRecording::setRecorderOptions([this, backend] {
            GreetingRecorder::Options options;
            options.backend = backend;
            options.folder = takes_.path();
            return options;
        });
        return true;
    }
    // The tone of recordFromPulse() reaches the server.
    Q_INVOKABLE bool tonePlaying() const
    {
        return pulse_ && !pulse_->pactl({"list", "short", "sink-inputs"}).output.empty();
    }
    // The sound server with its microphone is there (or no sound server runs at all).
    Q_INVOKABLE void setMicrophonePresent(bool present) { sound_->setServerReachable(present); }
    // The takes lying in the recorder's folder.
    Q_INVOKABLE QStringList takeFiles() const
    {
        return QDir(QString::fromStdString(takes_.path().string())).entryList(QDir::Files, QDir::Name);
    }
    // The greeting's audio as the telephone plays it: its length in seconds, its RMS level, the
    // share of it above silence and the frequency of that.
    Q_INVOKABLE QVariantMap greetingAudio(const QString& greetingId)
    {
        const QUrl url = store().greetingLibrary()->greetingUrl(greetingId);
        if (url.isEmpty())
            return {};
        const TelephoneAudio::Samples samples = TelephoneAudio::telephoneSamples(url.toLocalFile().toStdString());
        double energy = 0;
        for (std::int16_t s : samples)
            energy += double(s) * s;
        // Its 50 ms stretches: the share louder than silence (RMS above 1000), and the
        // frequency of those by counting zero crossings.
        const std::size_t window = 400;
        int loud = 0;
        int windows = 0;
        int crossings = 0;
        for (std::size_t start = 0; start + window <= samples.size(); start += window, ++windows) {
            double sum = 0;
            int changes = 0;
            for (std::size_t i = start; i < start + window; ++i) {
                sum += double(samples[i]) * samples[i];
                changes += i > start && (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
            }
            if (std::sqrt(sum / double(window)) > 1000) {
                ++loud;
                crossings += changes;
            }
        }
        return {{QStringLiteral("seconds"), double(samples.size()) / 8000.0},
                {QStringLiteral("rms"), samples.empty() ? 0.0 : std::sqrt(energy / double(samples.size()))},
                {QStringLiteral("loudShare"), windows ? double(loud) / windows : 0.0},
                {QStringLiteral("hz"), loud ? crossings / 2.0 / (double(loud) * double(window - 1) / 8000.0) : 0.0}};
    }
    // Runs what was posted to the main thread so far.
    Q_INVOKABLE void flushEvents()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Speech waits before it starts while held; released, the waiting speech starts.
    Q_INVOKABLE void holdSpeech(bool held) { speech_->hold(held); }
    Q_INVOKABLE int speechesWaiting() const { return speech_->waiting(); }
    // espeak-ng without a German voice (for sheets made from now on), and speech that fails.
    Q_INVOKABLE void setSpeechVoicesMissing(bool missing) { speech_->setVoicesMissing(missing); }
    Q_INVOKABLE void setSpeechFailing(bool failing) { speech_->setFailing(failing); }
    Q_INVOKABLE int speechesEnded() const { return speech_->ended(); }
    // The sheets' temporary files: renders and previews in the program's private folder.
    Q_INVOKABLE QStringList speechFiles() const
    {
        std::optional<std::filesystem::path> folder = PrivateTempFolder::shared();
        if (!folder)
            return {};
        return QDir(QString::fromStdString(folder->string()))
            .entryList({QStringLiteral("vorlesen-*"), QStringLiteral("vorschau-*")}, QDir::Files, QDir::Name);
    }

    // --- The router of our own.
    // Its address, for the page's address field.
    Q_INVOKABLE QString routerAddress() const { return router_ ? router_->host() : QString(); }
    // Its user "telefon-app" with the password "geheim" by digest; `books` phone books in its
    // list; a sync brings three phone book entries, four calls and two messages, one new.
    // With `failing` every list fails with a UPnP error instead.
    Q_INVOKABLE void serveRouter(int books, bool failing = false)
    {
        TR064TestServer& r = *router_;
        QStringList ids;
        for (int i = 0; i < books; ++i)
            ids.append(QString::number(i));
        if (failing) {
            for (const QString& action : {QStringLiteral("GetPhonebookList"), QStringLiteral("GetCallList")})
                r.onAction(contactPath, action, Reply::upnpError(QStringLiteral("820"), QStringLiteral("Internal Error")));
            r.onAction(tamPath, QStringLiteral("GetList"), Reply::upnpError(QStringLiteral("820"), QStringLiteral("Internal Error")));
            return;
        }
        r.onAction(contactPath, QStringLiteral("GetPhonebookList"),
                   Reply::soap(QStringLiteral("GetPhonebookList"), onTel, {{QStringLiteral("NewPhonebookList"), ids.join(u',')}}));
        r.onAction(contactPath, QStringLiteral("GetPhonebook"), [&r](const TR064TestServer::Request&) {
            return Reply::soap(QStringLiteral("GetPhonebook"), onTel,
                               {{QStringLiteral("NewPhonebookName"), QStringLiteral("Telefonbuch")},
                                {QStringLiteral("NewPhonebookURL"), r.url(QStringLiteral("/phonebook.lua?pbid=0"))}});
        });
        r.onGet(QStringLiteral("/phonebook.lua"),
                Reply::document(RouterDocuments::phonebook(
                    {{QStringLiteral("Bäckerei Sommer"), QStringLiteral("11"), {{QStringLiteral("030 4455667"), QStringLiteral("work")}}},
                     {QStringLiteral("Dr. Yıldız"), QStringLiteral("12"),
                      {{QStringLiteral("030 2233445"), QStringLiteral("work")}, {QStringLiteral("0171 5566778"), QStringLiteral("mobile")}}}})));
        r.onAction(contactPath, QStringLiteral("GetCallList"), [&r](const TR064TestServer::Request&) {
            return Reply::soap(QStringLiteral("GetCallList"), onTel,
                               {{QStringLiteral("NewCallListURL"), r.url(QStringLiteral("/calllist.lua?sid=clsid"))}});
        });
        r.onGet(QStringLiteral("/calllist.lua"),
                Reply::document(RouterDocuments::callList({
                    {QStringLiteral("1"), 1, QStringLiteral("030 4455667"), QStringLiteral("Bäckerei Sommer"), QStringLiteral("14.03.24 09:12")},
                    {QStringLiteral("2"), 2, QStringLiteral("0171 5566778"), QString(), QStringLiteral("14.03.24 08:40")},
                    {QStringLiteral("3"), 3, QStringLiteral("030 2233445"), QStringLiteral("Dr. Yıldız"), QStringLiteral("13.03.24 17:05")},
                    {QStringLiteral("4"), 1, QStringLiteral("089 1234567"), QString(), QStringLiteral("13.03.24 11:30")},
                })));
        r.onAction(tamPath, QStringLiteral("GetList"),
                   Reply::soap(QStringLiteral("GetList"), tamService,
                               {{QStringLiteral("NewTAMList"), RouterDocuments::tamList({{0, QStringLiteral("Anrufbeantworter 1")}})}}));
        r.onAction(tamPath, QStringLiteral("GetMessageList"), [&r](const TR064TestServer::Request&) {
            return Reply::soap(QStringLiteral("GetMessageList"), tamService,
                               {{QStringLiteral("NewURL"), r.url(QStringLiteral("/tamcalllist.lua?sid=tamsid&tamindex=0"))}});
        });
        r.onGet(QStringLiteral("/tamcalllist.lua"),
                Reply::document(RouterDocuments::messageList({
                    {1, QStringLiteral("030 4455667"), QStringLiteral("Bäckerei Sommer"), QStringLiteral("14.03.24 09:13"), true,
                     QStringLiteral("/download.lua?path=/data/tam/rec/rec.0.001")},
                    {0, QStringLiteral("089 1234567"), QString(), QStringLiteral("13.03.24 11:31"), false,
                     QStringLiteral("/download.lua?path=/data/tam/rec/rec.0.000")},
                })));
    }
    // SOAP requests that passed the login, for an action.
    Q_INVOKABLE int routerCalls(const QString& action) const
    {
        int n = 0;
        for (const TR064TestServer::Request& request : router_->requestsFor(action))
            n += request.authorized ? 1 : 0;
        return n;
    }
    // How often the router sync wrote its password to its keyring.
    Q_INVOKABLE int routerPasswordWrites() const { return routerPasswordWrites_; }
    Q_INVOKABLE QString routerKeyring() const { return routerKeyring_; }

    // --- The SIP password.
    // How often the store wrote the SIP password to its vault, and what it holds.
    Q_INVOKABLE int storePasswordWrites() const { return storePasswordWrites_; }
    Q_INVOKABLE QString vaultPassword() const { return realKeychain() ? Keychain::loadPassword() : vault_; }
    // The vault refuses (or works again), with the keychain's German reason.
    Q_INVOKABLE void breakVault(bool broken) { vaultBroken_ = broken; }
    Q_INVOKABLE bool usesRealKeychain() const { return realKeychain(); }
    // The password the account has after a restart of the store and the controller: both made
    // anew on the preference file as it is on disk and the same vault.
    Q_INVOKABLE QString passwordAfterRestart()
    {
        Preferences preferences(Showcase::defaults().filePath());
        PhoneStore::Environment environment;
        environment.directory = store().dataFolder();
        environment.preferences = &preferences;
        environment.temporaryFolder = store().temporaryFolder();
        environment.passwords = storePasswords();
        PhoneStore restarted(std::move(environment));
        TestPhone phone(preferences, [] { return TimePoint::systemNow(); });
        phone.controller().setStore(&restarted);
        phone.settle();
        const QString password = phone.controller().account().password;
        phone.controller().setStore(nullptr);
        return password;
    }

    // --- The greetings and the announcement page.
    // A greeting recorded here: a real WAV file of `seconds` that plays; its id.
    Q_INVOKABLE QString addGreeting(const QString& name, double seconds)
    {
        const QString path = QString::fromStdString((desktop_ / "aufnahme.wav").string());
        TelephoneAudio::writeWAV(TelephoneAudio::tone(440, seconds, 0.3), desktop_ / "aufnahme.wav");
        Greeting added = store().addGreeting(path, name, Greeting::Source::recorded, std::nullopt, true);
        if (std::optional<QUrl> url = store().url(added))
            audioFiles_.add(url->toLocalFile(), seconds);
        return JsonFields::uuidText(added.id);
    }
    // No greetings (their files gone) and the announcement settings as they start.
    Q_INVOKABLE void resetAnnouncements()
    {
        store().setAnnouncementSettings(AnnouncementSettings{});
        for (const Greeting& g : QList<Greeting>(store().greetings()))
            store().deleteGreeting(g);
    }
    // Settings a page cannot make: a rule or the hold music naming a greeting that is gone,
    // a ringing time outside its bounds, as an older settings file may hold them.
    Q_INVOKABLE void setStaleGreeting(const QString& use)
    {
        AnnouncementSettings s = store().announcementSettings();
        const QUuid gone = QUuid::createUuid();
        if (use == QLatin1String("immediate"))
            s.immediate.greetingID = gone;
        else if (use == QLatin1String("busy"))
            s.busy.greetingID = gone;
        else
            s.holdGreetingID = gone;
        store().setAnnouncementSettings(s);
    }
    Q_INVOKABLE void setRawRule(const QString& rule, bool enabled, const QString& action)
    {
        AnnouncementSettings s = store().announcementSettings();
        AnnouncementRule& r = rule == QLatin1String("immediate") ? s.immediate : rule == QLatin1String("busy") ? s.busy : s.noAnswer;
        r.enabled = enabled;
        r.action = fromRawValue<AnnouncementAction>(action).value_or(AnnouncementAction::record);
        store().setAnnouncementSettings(s);
    }
    Q_INVOKABLE void setRawNoAnswerSeconds(int seconds)
    {
        AnnouncementSettings s = store().announcementSettings();
        s.noAnswerSeconds = seconds;
        store().setAnnouncementSettings(s);
    }
    // A file declared to the fake player as playable, `seconds` long.
    Q_INVOKABLE void makePlayable(const QUrl& file, double seconds) { audioFiles_.add(file.toLocalFile(), seconds); }
    // The file the fake player plays; "" when none.
    Q_INVOKABLE QString playingFile() const { return audioFiles_.playing(); }
    Q_INVOKABLE void finishPlaying() { audioFiles_.finish(); }
    // The paths the file manager was asked to show since the last call.
    Q_INVOKABLE QStringList takeShownFiles() { return std::exchange(reveal_.shown, {}); }
    // A file of the user's with the given bytes (outside the data folder); its URL.
    Q_INVOKABLE QUrl writeUserFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(QString::fromStdString(desktop_.path().string()) + u'/' + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }
    // A real MP3 of the user's: a copy of a template recording under the given name.
    Q_INVOKABLE QUrl userMP3(const QString& name)
    {
        std::optional<std::filesystem::path> source = GreetingTemplate::all().front().url();
        const QString target = QString::fromStdString(desktop_.path().string()) + u'/' + name;
        QFile::remove(target);
        if (!source || !QFile::copy(QString::fromStdString(source->string()), target))
            return {};
        return QUrl::fromLocalFile(target);
    }
    // Every file in the greeting folder, hidden ones too.
    Q_INVOKABLE QStringList greetingFiles() const
    {
        return QDir(dataFolder() + QStringLiteral("/Ansagen")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // --- What the summaries read.
    Q_INVOKABLE void setGreetingCount(int count)
    {
        QList<Greeting> greetings;
        for (int i = 0; i < count; ++i) {
            Greeting g;
            g.name = QStringLiteral("Ansage %1").arg(i + 1);
            g.fileName = QStringLiteral("ansage-%1.wav").arg(i + 1);
            greetings.append(g);
        }
        store().setGreetings(greetings);
    }
    Q_INVOKABLE void setBoxContactCount(int count)
    {
        QList<Contact> contacts;
        for (int i = 0; i < count; ++i) {
            Contact c;
            c.firstName = QStringLiteral("Router %1").arg(i + 1);
            c.phone = QStringLiteral("030 1000%1").arg(i);
            c.boxIdentifier = QStringLiteral("pb0-%1").arg(i);
            contacts.append(c);
        }
        store().setBoxContacts(contacts);
    }
    // --- The quick-action page: the whole value as JSON, as the store reads it.
    Q_INVOKABLE void setQuickActions(const QString& json)
    {
        QJsonValue value = QJsonDocument::fromJson(json.toUtf8()).object();
        store().setQuickActions(QuickActionSettings::fromJson(value).value_or(QuickActionSettings()));
    }
    Q_INVOKABLE void setVIPCount(int count)
    {
        QList<Contact> contacts;
        for (int i = 0; i < count; ++i) {
            Contact c;
            c.firstName = QStringLiteral("VIP %1").arg(i + 1);
            c.phone = QStringLiteral("030 2000%1").arg(i);
            c.vip = true;
            contacts.append(c);
        }
        store().setContacts(contacts);
    }

protected:
    PhoneStore::PasswordVault storePasswords() override
    {
        if (realKeychain())
            return {[] { return Keychain::loadPassword(); },
                    [this](const QString& password) {
                        ++storePasswordWrites_;
                        return Keychain::save(Keychain::Item::sipPassword, password, false);
                    }};
        return {[this] { return vault_; },
                [this](const QString& password) {
                    ++storePasswordWrites_;
                    if (vaultBroken_)
                        return Keychain::SaveResult{false, QStringLiteral("Das SIP-Passwort konnte nicht im Schlüsselbund "
                                                                          "gespeichert werden – Kein Schlüsselbund verfügbar.")};
                    vault_ = password;
                    return Keychain::SaveResult{!password.isEmpty(), {}};
                }};
    }
    void prepareRouter(FritzBoxSync::Environment& environment) override
    {
        router_ = std::make_unique<TR064TestServer>();
        router_->requireDigest(QStringLiteral("telefon-app"), QStringLiteral("geheim"));
        serveRouter(1);
        environment.clientOptions.soapPort = router_->port();
        environment.clientOptions.webPort = router_->port();
        environment.clientOptions.idleTimeout = std::chrono::seconds(3);
        environment.clientOptions.transferTimeout = std::chrono::seconds(10);
        environment.loadPassword = [this] { return routerKeyring_; };
        environment.savePassword = [this](const QString& password) {
            routerKeyring_ = password;
            ++routerPasswordWrites_;
        };
    }
    void sharedObjectsMade() override
    {
        // As the main window wires it: the sync publishes the phone books to the store.
        fritzBox().attach(&store(), nullptr);
        // The shell around the settings, for the tests and pictures in the whole window.
        app_ = std::make_unique<ReziziRizaApp>(ReziziRizaApp::Objects{&store(), &phone(), &fritzBox(), &theme()},
                                               QDBusConnection(QStringLiteral("none")),
                                               [](bool dark, const QColor& accent) {
                                                   return dark ? AppPalette::dark(accent) : AppPalette::light(accent);
                                               });
    }

private slots:
    void fileOpened(const QUrl& url) { openedFiles_.append(url.toLocalFile()); }

private:
    struct RecordingReveal : FileReveal {
        bool show(const QString& path) override
        {
            shown.append(path);
            return true;
        }
        QStringList shown;
    };

    FakeAudioFiles audioFiles_;
    RecordingReveal reveal_;
    TempDir desktop_{"rz-settings-desktop"};
    TempDir takes_{"rz-settings-takes"};
    std::shared_ptr<VirtualTime> recorderTime_ = VirtualTime::create();
    std::shared_ptr<FakeAudioBackend> sound_ = FakeAudioBackend::withDevices();
    std::shared_ptr<HeldSynthesizer> speech_ = std::make_shared<HeldSynthesizer>();
    TempDir toneFolder_{"rz-settings-tone"};
    std::unique_ptr<PulseAudioServer> pulse_;
    std::unique_ptr<PeerProcess> tonePlayer_;
    QStringList openedFiles_;
    std::unique_ptr<ReziziRizaApp> app_;
    std::unique_ptr<TR064TestServer> router_;
    QString routerKeyring_;
    int routerPasswordWrites_ = 0;
    QString vault_;
    bool vaultBroken_ = false;
    int storePasswordWrites_ = 0;
};

} // namespace rz::test

QUICK_TEST_MAIN_WITH_SETUP(ui_settings, rz::test::SettingsSetup)

#include "SettingsQuickTest.moc"
