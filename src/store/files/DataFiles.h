#pragma once

#include "platform/desktop/GuardedFile.h"
#include "store/files/JsonFields.h"
#include "store/files/JsonWriter.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace rz {

// The store's JSON files in its data folder: each one an array of records, read once at
// start and then rewritten whole on every change. A file that does not read is set aside
// as "<name>.sicherung-<seconds>" and reported once through `damaged` (a German sentence
// naming the copy); it is not overwritten until a copy of it exists.
class DataFiles {
public:
    DataFiles(QString folder, std::function<qint64()> unixSecondsNow, std::function<void(const QString&)> damaged);

    const QString& folder() const { return folder_; }
    QString path(const QString& name) const { return folder_ + u'/' + name; }

    // Nothing when the file is missing, cannot be read or does not decode as a whole.
    template <typename T>
    std::optional<QList<T>> load(const QString& name)
    {
        GuardedFile& guarded = file(name);
        std::optional<QByteArray> bytes = guarded.read();
        if (!bytes)
            return std::nullopt;
        QJsonParseError error{};
        QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
        if (error.error == QJsonParseError::NoError && document.isArray()) {
            if (std::optional<QList<T>> list = JsonFields::readArray<T>(document.array()))
                return list;
        }
        setAside(guarded);
        return std::nullopt;
    }

    // Writes the whole list (creating the data folder, mode 0700).
    template <typename T>
    void save(const QString& name, const QList<T>& rows)
    {
        write(name, JsonWriter::array(rows));
    }

    // Removes a file of the data folder, after every write asked for before it: a record's
    // file goes only once the list without the record is stored.
    void removeAfterWrites(const QString& path);

private:
    GuardedFile& file(const QString& name);
    void write(const QString& name, const QByteArray& bytes);
    void setAside(GuardedFile& guarded);

    QString folder_;
    std::function<qint64()> unixSecondsNow_;
    std::function<void(const QString&)> damaged_;
    std::map<QString, GuardedFile> files_;
};

} // namespace rz
