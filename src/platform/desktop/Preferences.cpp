/*
 * Holds the settings as one JSON object in memory and stores them in two steps: each change is
 * appended to the journal at once, and a thread that lives for one burst later writes the whole
 * object to the file and drops the journal lines it covers. At construction the file is read
 * first, then the journal's remaining lines are applied on top. changes_ numbers the changes and
 * written_ says up to which number a write has been tried; flush() waits on that pair.
 */
#include "platform/desktop/Preferences.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cmath>
#include <system_error>

namespace rz {

QString Preferences::standardDomain()
{
    return QStringLiteral("de.local.ReziziRiza");
}

QString Preferences::showcaseDomain()
{
    return QStringLiteral("de.local.ReziziRiza.vorfuehrung");
}

QString Preferences::domainPath(const QString& domain)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/ReziziRiza/")
        + domain + QStringLiteral(".json");
}

Preferences::Preferences(QString filePath, std::function<qint64()> unixSecondsNow, std::chrono::milliseconds delay)
    : file_(std::move(filePath), std::move(unixSecondsNow),
            {QStringLiteral(", die Datei bleibt unverändert"),
             QStringLiteral("Die unlesbare alte Datei konnte nicht gesichert werden und wird nicht überschrieben."), false},
            maxFileBytes),
      journal_(file_.path() + QStringLiteral(".journal"), QFileInfo(file_.path()).absolutePath(), false),
      delay_(delay)
{
    load();
}

// The thread is taken out under the lock but joined without it, because the writer needs the mutex
// to finish.
Preferences::~Preferences()
{
    flush();
    std::unique_lock lock(mutex_);
    std::thread writer = std::move(writer_);
    lock.unlock();
    if (writer.joinable())
        writer.join();
}

// Waits for the changes made up to this call; later ones by other threads do not prolong it.
// hurry_ ends the writer's pause early.
void Preferences::flush()
{
    std::unique_lock lock(mutex_);
    const quint64 target = changes_;
    if (written_ >= target)
        return;
    hurry_ = true;
    wake_.notify_all();
    done_.wait(lock, [&] { return written_ >= target; });
}

void Preferences::load()
{
    std::optional<QByteArray> bytes = file_.read();
    if (bytes || file_.refused()) {
        QJsonParseError error{};
        QJsonDocument document = QJsonDocument::fromJson(bytes.value_or(QByteArray()), &error);
        // Valid JSON that is not an object, such as [1], counts as damage too.
        if (bytes && error.error == QJsonParseError::NoError && document.isObject())
            values_ = document.object();
        else
            noteDamage(file_.setAside());
    }
    replayJournal();
}

void Preferences::noteDamage(const QString& notice)
{
    damagedNotice_ = damagedNotice_ ? *damagedNotice_ + u'\n' + notice : notice;
}

// Changes whose write had not happened when the process ended, applied in order. A line that
// does not read ends the replay: the journal is set aside and kept up to it.
void Preferences::replayJournal()
{
    Journal::Contents contents = journal_.read(maxFileBytes);
    if (contents.unreadable) {
        noteDamage(GuardedFile(journal_.path(), {}, {}, maxFileBytes).setAside());
        return;
    }
    // Bytes of the lines applied so far, line ends included: lines of 20 and 30 bytes give 21 + 31
    // = 52.
    qint64 whole = 0;
    for (const QByteArray& line : contents.lines) {
        QJsonParseError error{};
        QJsonObject change = QJsonDocument::fromJson(line, &error).object();
        QJsonValue key = change.value(QLatin1StringView("k"));
        if (error.error != QJsonParseError::NoError || !key.isString()) {
            noteDamage(GuardedFile(journal_.path(), {}, {}, maxFileBytes).setAside());
            journal_.keepFirst(whole);
            break;
        }
        QJsonValue value = change.value(QLatin1StringView("v"));
        // A line without "v" is a removal: {"k":"a"} removes a, while {"k":"a","v":null} stores a
        // null.
        if (value.isUndefined())
            values_.remove(key.toString());
        else
            values_.insert(key.toString(), value);
        whole += line.size() + 1;
    }
    // Only when every whole line was applied; after a damaged line the journal has been shortened
    // already.
    if (contents.cutTail && whole == contents.wholeLength)
        journal_.keepFirst(whole);
    // Folded into the file at once, which empties the journal.
    if (whole > 0) {
        ++changes_;
        startWriterLocked();
    }
}

// The caller holds mutex_, so the journal's lines stand in the order in which the values changed.
// Compact JSON escapes line breaks inside strings, so a change stays one line.
void Preferences::changedLocked(const QJsonObject& line)
{
    journal_.append(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    ++changes_;
    startWriterLocked();
}

void Preferences::startWriterLocked()
{
    // The writer clears writing_ under mutex_ as its last act. Whoever sees false while holding
    // the mutex can therefore join the old thread without a deadlock.
    if (writing_)
        return;
    // The thread of the last burst has written everything and is ending, if not gone.
    if (writer_.joinable())
        writer_.join();
    try {
        writer_ = std::thread([this] { writeBursts(); });
        writing_ = true;
    } catch (const std::system_error&) {
        // No thread to be had: written at once, as the only writer.
        const qint64 held = journal_.length();
        if (file_.write(QJsonDocument(values_).toJson(QJsonDocument::Compact), QFileInfo(file_.path()).absolutePath(), false))
            journal_.discard(held);
        written_ = changes_;
    }
}

// Repeats until no change is outstanding: changes 1 to 3 within the pause share one write; if
// change 4 arrives during it, written_ becomes 3 and another round follows.
void Preferences::writeBursts()
{
    const QString folder = QFileInfo(file_.path()).absolutePath();
    std::unique_lock lock(mutex_);
    while (written_ < changes_) {
        // The rest of the burst joins this write.
        wake_.wait_for(lock, delay_, [&] { return hurry_; });
        const quint64 upTo = changes_;
        // Shares the values' data; the next change copies them for itself.
        const QJsonObject values = values_;
        // Every line in the journal now belongs to a change these values hold.
        const qint64 held = journal_.length();
        // Readers and setters go on during the slow write. Lines they append lie beyond `held`, so
        // discard() leaves them.
        lock.unlock();
        if (file_.write(QJsonDocument(values).toJson(QJsonDocument::Compact), folder, false))
            journal_.discard(held);
        lock.lock();
        // Advanced after a failed write as well, so flush() cannot wait forever; the journal keeps
        // its lines in that case.
        written_ = upTo;
        done_.notify_all();
    }
    // Cleared under the same lock as the loop's last check, so a change made afterwards starts a
    // new thread and none falls in between.
    hurry_ = false;
    writing_ = false;
}

// Like the other typed getters, gives nothing for a missing key or another type and never
// converts: the number 1 is no bool.
std::optional<bool> Preferences::boolValue(const QString& key) const
{
    QJsonValue v = value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<double> Preferences::doubleValue(const QString& key) const
{
    QJsonValue v = value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

std::optional<qint64> Preferences::integerValue(const QString& key) const
{
    QJsonValue v = value(key);
    if (!v.isDouble())
        return std::nullopt;
    double d = v.toDouble();
    // 3.0 passes, 3.5 does not. The bounds lie just inside the range of qint64, so the cast below
    // is defined.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    // Read as an integer again because a double is exact only up to 2^53; the cast value is merely
    // the fallback.
    return v.toInteger(static_cast<qint64>(d));
}

std::optional<QString> Preferences::stringValue(const QString& key) const
{
    QJsonValue v = value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<QJsonObject> Preferences::objectValue(const QString& key) const
{
    QJsonValue v = value(key);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

QJsonValue Preferences::value(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return values_.value(key);
}

bool Preferences::contains(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return values_.contains(key);
}

QStringList Preferences::keys() const
{
    std::lock_guard lock(mutex_);
    return values_.keys();
}

void Preferences::setBool(const QString& key, bool value)
{
    setValue(key, QJsonValue(value));
}

void Preferences::setDouble(const QString& key, double value)
{
    setValue(key, QJsonValue(value));
}

void Preferences::setInteger(const QString& key, qint64 value)
{
    setValue(key, QJsonValue(value));
}

void Preferences::setString(const QString& key, const QString& value)
{
    setValue(key, QJsonValue(value));
}

void Preferences::setObject(const QString& key, const QJsonObject& value)
{
    setValue(key, QJsonValue(value));
}

// All setters end here, so the value in memory and its journal line change under one lock.
void Preferences::setValue(const QString& key, const QJsonValue& value)
{
    // JSON has no form for NaN or infinity; such a value would come back as something else.
    if (value.isUndefined() || (value.isDouble() && !std::isfinite(value.toDouble())))
        return;
    std::lock_guard lock(mutex_);
    values_.insert(key, value);
    changedLocked({{QStringLiteral("k"), key}, {QStringLiteral("v"), value}});
}

void Preferences::remove(const QString& key)
{
    std::lock_guard lock(mutex_);
    values_.remove(key);
    changedLocked({{QStringLiteral("k"), key}});
}

} // namespace rz
