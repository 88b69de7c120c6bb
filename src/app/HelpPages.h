#pragma once

#include <QString>
#include <QUrl>

namespace rz {

// The Help menu's two addresses. The help page is German HTML installed with the program
// (share/reziziriza/hilfe/index.html, beside the program or in one of the system's data
// folders). The contact page and its label are settings of the build (RZ_CONTACT_URL,
// RZ_CONTACT_LABEL); an empty or invalid address opens nothing.
class HelpPages {
public:
    static QUrl helpPage();
    static QUrl contactPage();
    static QUrl contactPage(const QString& address);
    static QString contactLabel();
    // Hands a page to the desktop's browser; false, opening nothing, for an empty address.
    static bool open(const QUrl& page);
};

} // namespace rz
