#pragma once

#include "platform/desktop/GuardedFile.h"
#include "platform/desktop/Journal.h"
#include "store/files/JsonRecordReader.h"
#include "store/files/JsonWriter.h"
#include "store/files/ListJournal.h"
#include "store/models/RecordList.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <any>
#include <condition_variable>
#include <future>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace rz {

// The store's JSON files in its data folder: each one an array of records, read once at
// start and then rewritten whole on every change.
//
// Writing happens on a thread of its own, in the order it was asked for: the main thread
// only hands over the list (a shared copy, which costs nothing), and the writer turns it
// into JSON and replaces the file atomically. A long list is handed over as the record list
// itself: the writer copies its rows when the write starts and lets go of them at once, so
// that the main thread keeps changing them in place while the file is being written (a
// shared copy held through the write would make each such change copy the whole list).
// A write that is still waiting when the next one of the same file comes takes the newer
// list and keeps its place, so a burst of changes is written once and no later removal
// overtakes it. flush() waits for everything asked
// for; it runs when the store goes away and when the application quits, so nothing is lost
// at the end.
//
// What a change did is safe before the operation returns all the same: save() appends the
// list's changes to the file's journal ("<name>.journal", see ListJournal) with one write,
// the writer empties the journal of what the file then holds, and load() replays what the
// journal still holds. A process killed between the two loses nothing that it had done.
//
// A file that does not read is set aside as "<name>.sicherung-<seconds>" and reported once
// through `damaged` (a German sentence naming the copy); it is not overwritten until a copy
// of it exists.
class DataFiles {
public:
    DataFiles(QString folder, std::function<qint64()> unixSecondsNow, std::function<void(const QString&)> damaged);
    ~DataFiles();

    const QString& folder() const { return folder_; }
    QString path(const QString& name) const { return folder_ + u'/' + name; }

    // Temporary files our own atomic writes leave behind when the program is killed half
    // way: "<data file>.json.XXXXXX" here, ".nachricht-….wav.XXXXXX" in "Nachrichten",
    // "qt_temp.XXXXXX" of a greeting copy in "Ansagen". Call at start, before anything writes.
    void removeStaleTemporaries();

    // Starts reading a long file on a thread of its own, so that the start does other work
    // meanwhile; load() then takes the result. On the main thread, at start.
    template <typename T>
    void preload(const QString& name)
    {
        GuardedFile* guarded = &file(name).file;
        preloads_[name] = std::async(std::launch::async, [guarded] { return std::any(read<T>(*guarded)); });
    }

    // The file's rows (`whenMissing` when there is none or it did not read) with the changes
    // its journal kept replayed onto them, given to `adjust` and then to the list, which from
    // then on keeps its changes for the journal. A journal that held changes is folded into
    // the file at once. On the main thread, before the first write of the file.
    template <typename T>
    void load(const QString& name, RecordList<T>& list, QList<T> whenMissing = {},
              const std::function<void(QList<T>&)>& adjust = {})
    {
        Stored& stored = file(name);
        Read<T> result;
        auto preloaded = preloads_.find(name);
        if (preloaded != preloads_.end()) {
            result = std::any_cast<Read<T>>(preloaded->second.get());
            preloads_.erase(preloaded);
        } else {
            result = read<T>(stored.file);
        }
        if (result.present && !result.rows)
            setAside(stored.file);
        QList<T> rows = result.rows ? std::move(*result.rows) : std::move(whenMissing);
        bool replayed = replay(stored, [&rows](const QByteArray& line) { return ListJournal::apply(rows, line); });
        if (adjust)
            adjust(rows);
        list.assign(rows);
        list.recordChanges();
        if (replayed)
            write(name, [&list] { return JsonWriter::array(list.snapshot()); });
    }

    // Keeps the list's changes in the file's journal at once and writes the whole list soon:
    // its rows as they are when the write starts. The list must outlive the writes (flush()
    // before it goes).
    template <typename T>
    void save(const QString& name, RecordList<T>& list)
    {
        Stored& stored = file(name);
        QList<typename RecordList<T>::Change> changes = list.takeChanges();
        if (!changes.isEmpty())
            stored.journal.append(ListJournal::lines<T>(changes));
        write(name, [&list] { return JsonWriter::array(list.snapshot()); });
    }

    // Removes a file of the data folder once `list` has been written as asked for before,
    // and only when that write succeeded: a record's file goes only when the list without
    // the record is on disk.
    void removeAfterWrite(const QString& list, const QString& path);

    // Waits until every write and removal asked for so far is done.
    void flush();

    // For tests: called on the writer thread just before a file is removed.
    void setBeforeRemoving(std::function<void(const QString& path)> observer);

private:
    template <typename T>
    struct Read {
        bool present = false;
        std::optional<QList<T>> rows;
    };

    // A data file and its journal.
    struct Stored {
        Stored(const QString& path, const std::function<qint64()>& clock, GuardedFile::Wording wording, const QString& folder)
            : file(path, clock, std::move(wording))
            , journal(path + QStringLiteral(".journal"), folder, true)
        {
        }
        GuardedFile file;
        Journal journal;
    };

    template <typename T>
    static Read<T> read(GuardedFile& guarded)
    {
        Read<T> result;
        result.present = guarded.readMapped([&](QByteArrayView bytes) { result.rows = JsonRecordReader::readArray<T>(bytes); });
        if (result.rows)
            makeRoomAtFront(*result.rows);
        return result;
    }

    // New rows go in at the front (the newest call first). A list read to its exact size
    // would move all its rows into a larger block at the first such insert, on the main
    // thread; growing it here, on the reading thread, leaves free room at its front instead.
    template <typename T>
    static void makeRoomAtFront(QList<T>& rows)
    {
        if (rows.isEmpty())
            return;
        rows.prepend(rows.constFirst());
        rows.removeFirst();
    }

    struct Task {
        QString name;                          // the data file written, or the list a removal waits for
        Stored* file = nullptr;                // a write
        std::function<QByteArray()> serialise; // a write
        QString remove;                        // a removal
    };

    Stored& file(const QString& name);
    // Applies the journal's whole lines in order; whether there were any. A damaged line ends
    // the replay, and the journal is set aside and kept up to it.
    bool replay(Stored& stored, const std::function<bool(const QByteArray&)>& apply);
    void write(const QString& name, std::function<QByteArray()> serialise);
    void setAside(GuardedFile& guarded);
    void enqueue(Task task);
    void run();

    QString folder_;
    std::function<qint64()> unixSecondsNow_;
    std::function<void(const QString&)> damaged_;
    // Only the main thread adds files; the writer keeps pointers to them, which stay valid.
    std::map<QString, Stored> files_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Task> tasks_;
    bool busy_ = false;
    bool stopping_ = false;
    // Whether the last write of each file succeeded; on the writer thread.
    std::map<QString, bool> written_;
    std::function<void(const QString&)> beforeRemoving_;
    std::map<QString, std::future<std::any>> preloads_;
    std::thread writer_;
};

} // namespace rz
