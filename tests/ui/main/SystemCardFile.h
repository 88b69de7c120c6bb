#pragma once

#include "platform/desktop/VCardFolder.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace rz::test {

// A card file in the system contacts' folder, as the contacts pages' tests write them.
struct SystemCardFile {
    // A UID, a name and numbers (labelled "Arbeit"); false when the file cannot be written.
    static bool write(const QString& fileName, const QString& uid, const QString& first, const QString& last,
                      const QStringList& phones)
    {
        const QString folder = VCardFolder::defaultPath();
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QString text = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%1\r\nN:%2;%3;;;\r\nFN:%3 %2\r\n").arg(uid, last, first);
        for (const QString& phone : phones)
            text += QStringLiteral("TEL;TYPE=WORK:%1\r\n").arg(phone);
        text += QStringLiteral("END:VCARD\r\n");
        QFile file(folder + u'/' + fileName);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(text.toUtf8());
        return true;
    }
};

} // namespace rz::test
