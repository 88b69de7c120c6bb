#pragma once

#include "platform/desktop/GuardedFile.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace rz {

// One preference domain kept as a typed JSON file: a JSON object whose keys are the
// preference keys. Values keep their JSON type (Boolean, number, string, object), so a read
// can tell a Boolean from a string and fall back when the stored type is not the expected
// one. Every change rewrites the whole file atomically; a file that cannot be written keeps
// the values in memory and says so on standard output, like the data files of the store.
// Safe to use from any thread.
class Preferences {
public:
    // The application's standard domain and the suite of the presentation mode.
    static QString standardDomain();
    static QString showcaseDomain();
    // $XDG_CONFIG_HOME/ReziziRiza/<domain>.json
    static QString domainPath(const QString& domain);

    // Reads the file once. A file that is not a JSON object is copied aside as
    // "<name>.sicherung-<seconds>" and the domain starts empty; when that copy fails, the
    // file is left as it is and not overwritten until a later copy succeeds.
    explicit Preferences(QString filePath, std::function<qint64()> unixSecondsNow = {});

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
    void writeLocked();

    GuardedFile file_;
    mutable QMutex mutex_;
    QJsonObject values_;
    std::optional<QString> damagedNotice_;
};

} // namespace rz
