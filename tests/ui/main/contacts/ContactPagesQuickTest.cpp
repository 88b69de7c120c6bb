// The favourites, contacts and dial pad pages in the real ContentView on the test instances,
// with the system contacts as a real vCard folder in the temporary data home. What the pages
// dial and which files they hand to the desktop are recorded.
#include "../MainWindowSetup.h"
#include "../SystemCardFile.h"

#include "platform/desktop/VCardFolder.h"
#include "ui/main/Dialler.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QtQuickTest>

namespace rz::test {

class ContactPagesSetup : public MainWindowSetup {
    Q_OBJECT
public:
    ContactPagesSetup()
    {
        useRealDialling(false);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "fileOpened");
    }
    ~ContactPagesSetup() override
    {
        Dialler::setRecorder({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    // Numbers go to the real controller (on) or are recorded (off, the default).
    Q_INVOKABLE void useRealDialling(bool on)
    {
        if (on)
            Dialler::setRecorder({});
        else
            Dialler::setRecorder([this](const QString& number) { dialled_.append(number); });
    }
    // What the pages dialled since the last call, oldest first.
    Q_INVOKABLE QStringList takeDialled() { return std::exchange(dialled_, {}); }
    // The files handed to the desktop's default program since the last call.
    Q_INVOKABLE QStringList takeOpenedFiles() { return std::exchange(opened_, {}); }

    // The folder of the system contacts.
    Q_INVOKABLE QString cardFolder() const { return VCardFolder::defaultPath(); }
    // A card file in it: a UID, names and numbers (labelled "Arbeit").
    Q_INVOKABLE void writeCard(const QString& fileName, const QString& uid, const QString& first, const QString& last,
                               const QStringList& phones)
    {
        SystemCardFile::write(fileName, uid, first, last, phones);
    }
    // Removes every card file.
    Q_INVOKABLE void clearCards() { QDir(cardFolder()).removeRecursively(); }
    // The router's phone book: maps of firstName, lastName, phone.
    Q_INVOKABLE void setRouterContacts(const QVariantList& list)
    {
        QList<Contact> rows;
        for (const QVariant& entry : list) {
            const QVariantMap fields = entry.toMap();
            Contact c;
            c.firstName = fields.value(QStringLiteral("firstName")).toString();
            c.lastName = fields.value(QStringLiteral("lastName")).toString();
            c.phone = fields.value(QStringLiteral("phone")).toString();
            c.boxIdentifier = QStringLiteral("fb-%1").arg(rows.size() + 1);
            rows.append(c);
        }
        store().contactBook()->setBox(rows);
    }

protected:
    // The vCard folder in the temporary data home.
    std::function<std::shared_ptr<AppleContacts>(const QString&)> systemContacts() override { return {}; }

private slots:
    void fileOpened(const QUrl& url) { opened_.append(url.toLocalFile()); }

private:
    QStringList dialled_;
    QStringList opened_;
};

} // namespace rz::test

QUICK_TEST_MAIN_WITH_SETUP(ui_contacts, rz::test::ContactPagesSetup)

#include "ContactPagesQuickTest.moc"
