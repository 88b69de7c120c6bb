#pragma once

#include "platform/desktop/GuardedFile.h"
#include "platform/desktop/Journal.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace rz {

// One preference domain kept as a typed JSON file: a JSON object whose keys are the
// preference keys. Values keep their JSON type (Boolean, number, string, object), so a read
// can tell a Boolean from a string and fall back when the stored type is not the expected
// one. Safe to use from any thread.
//
// A change takes effect in memory at once; the file follows shortly after on a writer thread
// (`writeDelay` after the first change of a burst, so the keystrokes of a field or the
// several keys of one setting cost one write). The whole file is rewritten atomically: on
// disk it is always a complete older or newer version. What is pending is written before the
// object goes and by flush() (the program calls it when it quits). A file that cannot be
// written keeps the values in memory and says so on standard output, like the data files of
// the store; the next change tries again.
//
// A change is safe before the call returns all the same: it is appended to the file's
// journal ("<file>.journal", a line `{"k":key,"v":value}`, without "v" for a removal) with
// one write, which the kernel keeps when the process dies; the writer empties the journal of
// what the file then holds, and the constructor replays what it still holds.
//
// Never two objects on one file: each would rewrite it with its own values.
class Preferences {
public:
    // How long after the first change of a burst the file is written.
    static constexpr std::chrono::milliseconds writeDelay{50};
    // The largest preference file (and journal) read: a few hundred keys take kilobytes.
    static constexpr qint64 maxFileBytes = qint64(8) << 20;

    // The application's standard domain and the suite of the presentation mode.
    static QString standardDomain();
    static QString showcaseDomain();
    // $XDG_CONFIG_HOME/ReziziRiza/<domain>.json
    static QString domainPath(const QString& domain);

    // Reads the file once. A file that is not a JSON object is copied aside as
    // "<name>.sicherung-<seconds>" and the domain starts empty; when that copy fails, the
    // file is left as it is and not overwritten until a later copy succeeds.
    explicit Preferences(QString filePath, std::function<qint64()> unixSecondsNow = {},
                         std::chrono::milliseconds delay = writeDelay);
    // Writes what is pending.
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Returns once every change made so far has been written (or its write has failed).
    void flush();

    const QString& filePath() const { return file_.path(); }
    // The German sentence about a file that was set aside when it was read, for the user.
    const std::optional<QString>& damagedNotice() const { return damagedNotice_; }

    // Typed reads: nothing when the key is absent or holds another JSON type.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    // Whole numbers only (an integral JSON number within the 64-bit range).
    std::optional<qint64> integerValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QJsonObject> objectValue(const QString& key) const;
    QJsonValue value(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;

    void setBool(const QString& key, bool value);
    void setDouble(const QString& key, double value);
    void setInteger(const QString& key, qint64 value);
    void setString(const QString& key, const QString& value);
    void setObject(const QString& key, const QJsonObject& value);
    void setValue(const QString& key, const QJsonValue& value);
    void remove(const QString& key);

private:
    void load();
    void replayJournal();
    void noteDamage(const QString& notice);
    void changedLocked(const QJsonObject& line);
    void startWriterLocked();
    void writeBursts();

    // Read in the constructor, then written only by the writer thread.
    GuardedFile file_;
    Journal journal_;
    const std::chrono::milliseconds delay_;
    std::optional<QString> damagedNotice_;

    mutable std::mutex mutex_;
    QJsonObject values_;           // with mutex_, and what follows
    quint64 changes_ = 0;          // counts the changes
    quint64 written_ = 0;          // the changes the last finished write held
    bool writing_ = false;         // a writer thread runs
    bool hurry_ = false;           // someone waits: write without the delay
    std::condition_variable wake_; // for the writer: hurry
    std::condition_variable done_; // for flush(): a write finished
    // Started for each burst, by the thread of its first change (whose file rights it has),
    // and ended when nothing is left to write.
    std::thread writer_;
};

} // namespace rz
