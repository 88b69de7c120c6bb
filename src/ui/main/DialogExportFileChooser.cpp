/*
 * Asks for a save path with a modal dialog that opens on the suggested name in the documents
 * folder.
 */
#include "ui/main/DialogExportFileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QWindow>

namespace rz {

std::optional<QString> DialogExportFileChooser::chooseSaveLocation(const QString& suggestedName,
                                                                   const QString& typeFilter)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The platform may name no documents folder, or one that was never created; then the home
    // folder serves.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Anrufliste exportieren"),
                                                      QDir(folder).filePath(suggestedName), typeFilter);
    // QFileDialog reports a cancelled dialog as an empty path.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace rz
