#pragma once

#include "ui/main/ExportFileChooser.h"

namespace rz {

// The desktop's save dialog (QFileDialog: the platform's own where the desktop offers one),
// started in the user's documents folder, creating folders allowed, asking before it
// replaces a file.
class DialogExportFileChooser : public ExportFileChooser {
public:
    std::optional<QString> chooseSaveLocation(const QString& suggestedName, const QString& typeFilter) override;
};

} // namespace rz
