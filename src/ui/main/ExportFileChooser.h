#pragma once

#include <QString>

#include <optional>

namespace rz {

// Where the user wants a file saved: the desktop's save dialog in the program, a test's
// answer in tests. The dialog is modal; the caller waits for it.
class ExportFileChooser {
public:
    virtual ~ExportFileChooser() = default;
    // The chosen path for a file suggested under `suggestedName` and of the given type (a
    // filter such as "CSV-Tabelle (*.csv)"), or nothing when the user cancelled.
    virtual std::optional<QString> chooseSaveLocation(const QString& suggestedName, const QString& typeFilter) = 0;
};

} // namespace rz
