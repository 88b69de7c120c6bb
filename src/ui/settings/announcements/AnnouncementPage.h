#pragma once

#include "sounds/SimpleAudioPlayer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>

namespace rz {

class FileReveal;
class PhoneStore;
struct Greeting;
struct GreetingTemplate;

// What the announcement page does, for AnnouncementSettingsPage: its one player for every
// preview, the rows' detail lines, the greeting pickers, the ready-made greetings, the
// import of a file on a worker with its progress, and the notice alert's text. The page
// makes one with the shared store; when it goes, playback stops and a running import is
// given up without a trace.
class AnnouncementPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* store READ storeObject WRITE setStoreObject NOTIFY storeChanged)
    Q_PROPERTY(rz::SimpleAudioPlayer* player READ player CONSTANT)
    Q_PROPERTY(QUrl playingUrl READ playingUrl NOTIFY playingUrlChanged)
    // Counts changes of the greetings and the announcement settings: texts read through the
    // functions below name it so that they follow.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // The greetings' names in list order, for the pickers after their first entry.
    Q_PROPERTY(QStringList greetingNames READ greetingNames NOTIFY revisionChanged)
    // The eight templates: id, title, kind ("welcome", "wait"), purpose, url (empty when the
    // file is not installed).
    Q_PROPERTY(QVariantList templates READ templates CONSTANT)
    // The notice alert's message; empty when it is closed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // An import of a file runs: its name, for the progress line.
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
    Q_PROPERTY(QString importName READ importName NOTIFY importingChanged)
    // The template whose file is being taken over; empty when none.
    Q_PROPERTY(QString templateImporting READ templateImporting NOTIFY importingChanged)
public:
    explicit AnnouncementPage(QObject* parent = nullptr);
    ~AnnouncementPage() override;

    // What pages made from now on use to show a file (tests set a recording one); an empty
    // function restores the desktop's own.
    static void setFileReveal(std::function<FileReveal&()> files);

    QObject* storeObject() const;
    void setStoreObject(QObject* store);
    void setStore(PhoneStore* store);
    SimpleAudioPlayer* player() const { return player_; }
    const QUrl& playingUrl() const { return player_->playingUrl(); }
    int revision() const { return revision_; }
    QStringList greetingNames() const;
    QVariantList templates() const;
    const QString& errorText() const { return errorText_; }
    bool importing() const { return importRequest_ != 0 && templateImporting_.isEmpty(); }
    const QString& importName() const { return importName_; }
    const QString& templateImporting() const { return templateImporting_; }

    // --- Rows and pickers, by greeting id ("" for none).
    Q_INVOKABLE QString detailLine(const QString& greetingId) const;
    Q_INVOKABLE QString usage(const QString& greetingId) const;
    // A greeting picker's entries: `first` (the entry for none), then the greetings' names.
    Q_INVOKABLE QStringList choices(const QString& first) const;
    // The picker's entry: 0 for none, 1 + the greeting's place, -1 for an id of no greeting.
    Q_INVOKABLE int choiceIndex(const QString& greetingId) const;
    // The id an entry carries: "" for the first.
    Q_INVOKABLE QString choiceId(int index) const;
    Q_INVOKABLE bool missingGreeting(const QString& greetingId) const;
    // The action a rule must take, as a raw value; "" when it may keep its own.
    Q_INVOKABLE QString correctedAction(const QString& action, const QStringList& allowed) const;
    Q_INVOKABLE QString actionLabel(const QString& action) const;
    // The hold music's file: the chosen greeting's, else the built-in melody's.
    Q_INVOKABLE QUrl holdMusicUrl() const;

    // --- The library.
    // Stops the file when it plays, else plays it in place of what played; every preview of
    // the page goes through here.
    Q_INVOKABLE void toggle(const QUrl& file) { player_->toggle(file); }
    Q_INVOKABLE void showInFileManager(const QString& greetingId);
    // Stops it when it plays, then deletes it.
    Q_INVOKABLE void deleteGreeting(const QString& greetingId);
    // The file chosen in the file dialog: checked, converted and copied on a worker; the row
    // appears when done, a refusal goes to errorText. One import at a time.
    Q_INVOKABLE void importFile(const QUrl& file);
    Q_INVOKABLE void cancelImport();
    Q_INVOKABLE void clearError();
    Q_INVOKABLE void setError(const QString& text);

    // --- The templates, by template id.
    // The greeting named like the template; "" when there is none.
    Q_INVOKABLE QString templateGreetingId(const QString& templateId) const;
    Q_INVOKABLE void addTemplate(const QString& templateId);
    // Makes it the greeting every call hears at once, ringing through after it.
    Q_INVOKABLE void useWelcome(const QString& templateId);
    // Makes it the hold music.
    Q_INVOKABLE void useWait(const QString& templateId);

    // The page is no longer shown.
    Q_INVOKABLE void leave();

signals:
    void storeChanged();
    void playingUrlChanged();
    void revisionChanged();
    void errorTextChanged();
    void importingChanged();

private:
    enum class Then { nothing, welcome, wait };

    void takeTemplate(const QString& templateId, Then then);
    void apply(const Greeting& greeting, Then then);
    void startImport(const QString& path, const QString& name);
    void importEnded();
    void added(int request, const QString& greetingId);
    void failed(int request, const QString& message);
    std::optional<Greeting> greeting(const QString& greetingId) const;
    void bump();

    QPointer<PhoneStore> store_;
    SimpleAudioPlayer* player_;
    FileReveal& files_;
    QList<QMetaObject::Connection> storeConnections_;
    int revision_ = 0;
    QString errorText_;
    int importRequest_ = 0;
    QString importName_;
    QString templateImporting_;
    Then templateThen_ = Then::nothing;
};

} // namespace rz
