/*
 * Saves the call list as a CSV file. run() asks the chooser for a path, takes the records of the
 * list the filter selects, turns them into bytes and has write() replace the target in one step. A
 * failure comes back from write() as a finished German sentence, which run() puts into the error
 * property for the page. The installed chooser is shared by all instances, while rows, filter and
 * error belong to each one.
 */
#include "ui/main/HistoryExport.h"

#include "store/PhoneStore.h"
#include "store/history/CallHistory.h"
#include "ui/main/BoxHistoryRows.h"
#include "ui/main/DialogExportFileChooser.h"
#include "ui/main/HistoryCalendar.h"
#include "ui/main/HistoryRows.h"
#include "ui/shared/SharedObjects.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace rz {

namespace {

std::shared_ptr<ExportFileChooser>& installedChooser()
{
    static std::shared_ptr<ExportFileChooser> chooser;
    return chooser;
}

ExportFileChooser& chooser()
{
    static DialogExportFileChooser desktop;
    // Looked up on each call, so installing a chooser, or resetting it to null, takes effect with
    // the next export.
    return installedChooser() ? *installedChooser() : desktop;
}

QString failure(const QString& path, const QString& why)
{
    return QStringLiteral("„%1“ konnte nicht gespeichert werden: %2.").arg(QFileInfo(path).fileName(), why);
}

// The reason of a write that failed with `error`; when the write gave none we know, the
// folder is asked (a read-only medium, missing rights), else the system's own text.
QString reasonOf(int error, const QString& path, const QString& systemText)
{
    QString why = HistoryExport::reason(error);
    if (!why.isEmpty())
        return why;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // AT_EACCESS checks with the effective user id, the one that writing uses, instead of the real
    // one.
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) != 0) {
        why = HistoryExport::reason(errno);
        if (!why.isEmpty())
            return why;
    }
    // failure() ends the sentence with its own full stop, so "Disk error." is cut to "Disk error"
    // here.
    QString text = systemText.trimmed();
    while (text.endsWith(u'.'))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("Unbekannter Fehler") : text;
}

} // namespace

HistoryExport::HistoryExport(QObject* parent)
    : QObject(parent)
    , store_(SharedObjects::get().store)
{
}

void HistoryExport::setChooser(std::shared_ptr<ExportFileChooser> chooser)
{
    installedChooser() = std::move(chooser);
}

QString HistoryExport::suggestedName(const QDate& today)
{
    return QStringLiteral("Anrufliste ") + today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".csv");
}

QString HistoryExport::withCsvSuffix(const QString& path)
{
    // "Liste.CSV" stays as it is, while "Liste.txt" becomes "Liste.txt.csv".
    return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".csv");
}

QByteArray HistoryExport::fileBytes(const PhoneStore& store, const QList<CallRecord>& records)
{
    // The three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding and show umlauts correctly.
    return QByteArrayLiteral("\xEF\xBB\xBF") + store.history()->csv(records).toUtf8();
}

QString HistoryExport::reason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Kein Speicherplatz mehr");
    case EROFS:
        return QStringLiteral("Schreibgeschützt");
    default:
        // Empty means the code has no text of its own here, and reasonOf() looks further.
        return {};
    }
}

std::optional<QString> HistoryExport::write(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    if (target.isDir())
        return failure(path, QStringLiteral("Dort liegt ein Ordner"));
    if (!target.absoluteDir().exists())
        return failure(path, QStringLiteral("Der Ordner existiert nicht"));
    // A file the user may not change stays as it is, although its folder would let the
    // new file take its place.
    if (target.exists()
        && ::faccessat(AT_FDCWD, QFile::encodeName(target.absoluteFilePath()).constData(), W_OK, AT_EACCESS) != 0) {
        const int error = errno;
        // EACCES on the existing file itself is reported as write-protected; reasonOf() would
        // speak of missing permission.
        return failure(path, error == EACCES ? QStringLiteral("Schreibgeschützt") : reasonOf(error, path, {}));
    }
    // QSaveFile writes to a temporary file and puts it in the target's place on commit(), so a
    // failure before that leaves an existing file untouched.
    QSaveFile file(target.absoluteFilePath());
    // Zeroed before each step, so that a failure which sets no errno is not explained by a
    // leftover code.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int error = errno;
        return failure(path, reasonOf(error, path, file.errorString()));
    }
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        // Kept at once, because cancelWriting() and the calls that build the text may change
        // errno.
        const int error = errno;
        file.cancelWriting();
        return failure(path, reasonOf(error, path, file.errorString()));
    }
    errno = 0;
    // Buffered data may reach the disk only now, so a full disk can still show up at this point.
    if (!file.commit()) {
        const int error = errno;
        return failure(path, reasonOf(error, path, file.errorString()));
    }
    return std::nullopt;
}

void HistoryExport::setOwnRows(HistoryRows* rows)
{
    if (rows == ownRows_)
        return;
    ownRows_ = rows;
    emit sourcesChanged();
}

void HistoryExport::setRouterRows(BoxHistoryRows* rows)
{
    if (rows == routerRows_)
        return;
    routerRows_ = rows;
    emit sourcesChanged();
}

void HistoryExport::setFilter(const QString& filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    emit sourcesChanged();
}

QList<CallRecord> HistoryExport::records() const
{
    // Any filter other than "box" exports the own rows; a list that is not set gives no records.
    if (filter_ == u"box")
        return routerRows_ ? routerRows_->records() : QList<CallRecord>();
    return ownRows_ ? ownRows_->records() : QList<CallRecord>();
}

bool HistoryExport::run()
{
    if (!store_)
        return false;
    // The calendar serves only the date in the suggested name, taken from the store's clock.
    const HistoryCalendar calendar([this] { return store_->now(); });
    const std::optional<QString> chosen
        = chooser().chooseSaveLocation(suggestedName(calendar.today()), QStringLiteral("CSV-Tabelle (*.csv)"));
    // Cancelling is no failure: the result is true, and the error text stays as it was.
    if (!chosen || chosen->trimmed().isEmpty())
        return true;
    // The records as they are once the dialog has closed.
    const std::optional<QString> failed = write(withCsvSuffix(*chosen), fileBytes(*store_, records()));
    if (failed)
        setError(*failed);
    return !failed;
}

void HistoryExport::dismissError()
{
    setError(QString());
}

void HistoryExport::setError(const QString& text)
{
    if (text == error_)
        return;
    error_ = text;
    emit errorChanged();
}

} // namespace rz
