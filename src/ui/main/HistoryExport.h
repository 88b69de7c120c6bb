#pragma once

#include "store/history/CallRecord.h"
#include "ui/main/BoxHistoryRows.h"
#include "ui/main/HistoryRows.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

#include <memory>
#include <optional>

namespace rz {

class ExportFileChooser;
class PhoneStore;

// "Exportieren" of the history page: the calls the page shows (its own rows, or under the
// router filter the router's rows as history rows) as a CSV file for spreadsheets. The user
// picks the place in the save dialog (suggested "Anrufliste yyyy-MM-dd.csv"); a cancelled
// dialog does nothing. The file is UTF-8 with a byte-order mark and the store's CSV text,
// written atomically (QSaveFile): a failed write leaves no partial file and an existing file
// at the target unchanged, and puts a German sentence with the file name and the reason
// into `error` (the page's alert "Export fehlgeschlagen").
//
// The path comes from the dialog and is used as chosen; only the type is enforced: a name
// without the ending ".csv" gets it. A folder, or a file the user may not write, is refused.
class HistoryExport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(rz::HistoryRows* ownRows READ ownRows WRITE setOwnRows NOTIFY sourcesChanged)
    Q_PROPERTY(rz::BoxHistoryRows* routerRows READ routerRows WRITE setRouterRows NOTIFY sourcesChanged)
    // The page's filter: "box" exports the router's rows.
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY sourcesChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)

public:
    // On the shared store, with the program's save dialog (or the one a test installed).
    explicit HistoryExport(QObject* parent = nullptr);
    void setStore(PhoneStore* store) { store_ = store; }

    // The save dialog of every export in this process; null restores the desktop's.
    static void setChooser(std::shared_ptr<ExportFileChooser> chooser);

    static QString suggestedName(const QDate& today);
    // The path with ".csv" appended unless it already ends so (any letter case).
    static QString withCsvSuffix(const QString& path);
    // The file's bytes: the byte-order mark, then the store's CSV text in UTF-8.
    static QByteArray fileBytes(const PhoneStore& store, const QList<CallRecord>& records);
    // Writes the bytes atomically; nothing on success, else the German sentence.
    static std::optional<QString> write(const QString& path, const QByteArray& bytes);
    // The reason of a failed file operation in German, from its errno; empty when unknown.
    static QString reason(int error);

    HistoryRows* ownRows() const { return ownRows_; }
    void setOwnRows(HistoryRows* rows);
    BoxHistoryRows* routerRows() const { return routerRows_; }
    void setRouterRows(BoxHistoryRows* rows);
    const QString& filter() const { return filter_; }
    void setFilter(const QString& filter);
    const QString& error() const { return error_; }
    bool hasError() const { return !error_.isEmpty(); }

    // The records shown now.
    QList<CallRecord> records() const;
    // Asks for the place and writes the file; false when it failed (then `error` says why).
    Q_INVOKABLE bool run();
    Q_INVOKABLE void dismissError();

signals:
    void sourcesChanged();
    void errorChanged();

private:
    void setError(const QString& text);

    PhoneStore* store_;
    QPointer<HistoryRows> ownRows_;
    QPointer<BoxHistoryRows> routerRows_;
    QString filter_ = QStringLiteral("all");
    QString error_;
};

} // namespace rz
