/*
 * Keeps each data file as a list plus a journal and rewrites the files on one writer thread. The
 * main thread queues writes and removals through enqueue(); run() takes them from the front one at
 * a time and works on them outside the lock. The queue, busy_, stopping_ and beforeRemoving_ are
 * shared under mutex_, while written_ belongs to the writer alone. At start, stale temporaries go
 * first, and replay() brings a list up to its journal before the first write of its file.
 */
#include "store/files/DataFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <pthread.h>

namespace rz {

// writer_ is declared last in the class, so run() starts only once the queue, mutex and condition
// variables it uses exist.
DataFiles::DataFiles(QString folder, std::function<qint64()> unixSecondsNow, std::function<void(const QString&)> damaged)
    : folder_(std::move(folder))
    , unixSecondsNow_(std::move(unixSecondsNow))
    , damaged_(std::move(damaged))
    , writer_([this] { run(); })
{
}

DataFiles::~DataFiles()
{
    flush();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writer_.join();
}

void DataFiles::removeStaleTemporaries()
{
    // The six random characters of QSaveFile's and mkstemp's temporary names.
    const QString random = QStringLiteral("\\.[A-Za-z0-9]{6}$");
    // Each pattern must match up to the end of the name: "calls.json.journal.a1B2c3" goes, while
    // "calls.json" and a copy such as "calls.json.sicherung-1700" stay.
    const std::pair<QString, QRegularExpression> leftovers[] = {
        {folder_,
         QRegularExpression(QStringLiteral("^(contacts|calls|greetings|messages|blocked|fritzbox-telefonbuch)\\.json(\\.journal)?")
                            + random)},
        {folder_ + QStringLiteral("/Nachrichten"), QRegularExpression(QStringLiteral("^\\.nachricht-.+\\.wav") + random)},
        {folder_ + QStringLiteral("/Ansagen"), QRegularExpression(QStringLiteral("^qt_temp") + random)},
    };
    for (const auto& [path, pattern] : leftovers) {
        QDir dir(path);
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            if (pattern.match(name).hasMatch())
                dir.remove(name);
        }
    }
}

DataFiles::Stored& DataFiles::file(const QString& name)
{
    auto found = files_.find(name);
    if (found != files_.end())
        return found->second;
    QString filePath = path(name);
    GuardedFile::Wording wording{
        QStringLiteral(": %1 bleibt unverändert, bis eine Sicherung gelingt.").arg(filePath),
        QStringLiteral("Die unlesbare Datei konnte nicht gesichert werden und wird deshalb nicht überschrieben."), true};
    return files_.try_emplace(name, filePath, unixSecondsNow_, std::move(wording), folder_).first->second;
}

bool DataFiles::replay(Stored& stored, const std::function<bool(const QByteArray&)>& apply)
{
    Journal& journal = stored.journal;
    Journal::Contents contents = journal.read(GuardedFile::defaultMaxBytes);
    if (contents.unreadable) {
        GuardedFile aside(journal.path(), unixSecondsNow_, {});
        if (damaged_)
            damaged_(aside.setAside());
        return false;
    }
    // Bytes of the lines applied so far, each with its line break: lines of 10 and 20 bytes give
    // 11 + 21 = 32, the length handed to keepFirst().
    qint64 whole = 0;
    for (const QByteArray& line : contents.lines) {
        if (!apply(line)) {
            GuardedFile aside(journal.path(), unixSecondsNow_, {});
            QString notice = aside.setAside();
            if (damaged_)
                damaged_(notice);
            // The journal is cut to the lines that did apply only after it has been set aside
            // whole; load() then folds these lines into the file when there are any.
            journal.keepFirst(whole);
            return whole > 0;
        }
        whole += line.size() + 1;
    }
    // A write cut short when the process died: its operation never returned.
    if (contents.cutTail)
        journal.keepFirst(whole);
    return whole > 0;
}

void DataFiles::setAside(GuardedFile& guarded)
{
    QString notice = guarded.setAside();
    if (damaged_)
        damaged_(notice);
}

void DataFiles::write(const QString& name, std::function<QByteArray()> serialise)
{
    enqueue({name, &file(name), std::move(serialise), {}});
}

void DataFiles::removeAfterWrite(const QString& list, const QString& path)
{
    enqueue({list, nullptr, {}, path});
}

void DataFiles::enqueue(Task task)
{
    {
        std::lock_guard lock(mutex_);
        if (task.file) {
            for (Task& waiting : tasks_) {
                if (waiting.file == task.file) {
                    // The newer list takes the waiting write's place: it is what that write
                    // would have been followed by anyway.
                    waiting.serialise = std::move(task.serialise);
                    return;
                }
            }
        }
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void DataFiles::flush()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void DataFiles::setBeforeRemoving(std::function<void(const QString& path)> observer)
{
    std::lock_guard lock(mutex_);
    beforeRemoving_ = std::move(observer);
}

void DataFiles::run()
{
    pthread_setname_np(pthread_self(), "reziziriza.file");
    for (;;) {
        Task task;
        std::function<void(const QString&)> beforeRemoving;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
            // Set under the same lock as the pop, so flush() never sees an empty queue and an idle
            // writer while this task is still in hand.
            busy_ = true;
            beforeRemoving = beforeRemoving_;
        }
        if (task.file) {
            // Every line in the journal now belongs to a change the list already holds.
            qint64 held = task.file->journal.length();
            // The journal was measured before serialise() reads the rows. With 300 bytes held and
            // 80 appended during the write, discard() is given 300 and the 80 stay for the next
            // write. A failed write leaves the journal alone, so load() can still replay it.
            bool written = task.file->file.write(task.serialise(), folder_, true);
            written_[task.name] = written;
            if (written)
                task.file->journal.discard(held);
        } else if (written_[task.name]) {
            // Reached only when the list's latest write succeeded; for a list not written yet,
            // operator[] gives false and the file stays.
            if (beforeRemoving)
                beforeRemoving(task.remove);
            QFile::remove(task.remove);
        }
        // The list is let go before the writer says it is done: a change the main thread
        // makes next then finds the list its own and changes it in place, without a copy.
        task = Task();
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

} // namespace rz
