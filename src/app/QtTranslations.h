#pragma once

#include <QString>

class QCoreApplication;

namespace rz {

// Qt's own texts (the file dialogs, standard buttons, the context menus of text fields) in
// German like the rest of the program: Qt's catalogue "qt_de" (Debian's
// qt6-translations-l10n) from Qt's translations folder, or from `folder` when one is given.
// Answers whether the catalogue was found; without it those texts stay English.
bool installQtTranslations(QCoreApplication& app, const QString& folder = QString());

} // namespace rz
