/*
 * Builds the permission rows from the microphone, the store and the phone controller, and runs the
 * action behind each row's button. Every change ends in rebuild(), which composes all rows afresh
 * and reports only those that differ. data() serves the same maps that the rows property exposes,
 * looked up by role name. The status texts also serve as state: button titles, marks and actions
 * are chosen by comparing them with the words for "not asked" and "allowed".
 */
#include "PermissionsModel.h"

#include "SharedObjects.h"
#include "platform/desktop/DistributionName.h"
#include "platform/desktop/LinuxMicrophoneAccess.h"
#include "platform/desktop/MicrophoneAccess.h"
#include "platform/desktop/SettingsPanes.h"
#include "store/contacts/ContactBook.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

namespace rz {

namespace {

// These words are compared as well as shown. The store's contacts status is checked against them
// too, so a change of wording here must match what the store returns.
const QString notAsked = QStringLiteral("noch nicht gefragt");
const QString allowed = QStringLiteral("erlaubt");

// The map keys must equal the names in roleNames(), because data() finds a value by its role name.
QVariantMap row(const char* key, const char* symbol, const QString& title, const QString& status, bool ok,
                const QString& buttonTitle)
{
    return {{QStringLiteral("key"), QString::fromLatin1(key)},
            {QStringLiteral("symbol"), QString::fromLatin1(symbol)},
            {QStringLiteral("title"), title},
            {QStringLiteral("status"), status},
            {QStringLiteral("ok"), ok},
            {QStringLiteral("buttonTitle"), buttonTitle}};
}

// Network access is not queried itself but inferred from the registration at the router.
QString networkStatus(RegistrationStatus::State state)
{
    switch (state) {
    case RegistrationStatus::State::off: return QStringLiteral("wird beim Verbinden geprüft");
    case RegistrationStatus::State::registering: return QStringLiteral("wird geprüft …");
    case RegistrationStatus::State::registered: return QStringLiteral("funktioniert (FRITZ!Box erreichbar)");
    case RegistrationStatus::State::failed: return QStringLiteral("FRITZ!Box nicht erreichbar – Zugriff prüfen");
    }
    return {};
}

} // namespace

namespace {

// The desktop's own layers, where the start-up gave the views none.
MicrophoneAccess* microphoneOrLinux(MicrophoneAccess* given)
{
    // Built once, on the first call, and kept until the program ends, so models may hold its
    // address.
    static LinuxMicrophoneAccess linux;
    return given ? given : &linux;
}

} // namespace

// The shared microphone is looked up only here; a model made before it is set keeps using the
// fallback.
PermissionsModel::PermissionsModel(QObject* parent)
    : PermissionsModel(microphoneOrLinux(SharedObjects::get().microphone), &SharedObjects::settingsPanes(), parent)
{
}

// Both pointers may be null and are not owned, so the objects behind them must outlive the model.
PermissionsModel::PermissionsModel(MicrophoneAccess* microphone, SettingsPanes* panes, QObject* parent)
    : QAbstractListModel(parent)
    , microphone_(microphone)
    , panes_(panes)
{
    // Fills the rows at construction, before a view can attach.
    refreshMicrophone();
}

// Takes an int because the header only forward-declares MicrophoneAccess and cannot name its
// nested enum. A value outside the enum gives "unbekannt".
QString PermissionsModel::statusWord(int status)
{
    switch (MicrophoneAccess::Status(status)) {
    case MicrophoneAccess::Status::notDetermined: return notAsked;
    case MicrophoneAccess::Status::restricted: return QStringLiteral("gesperrt");
    case MicrophoneAccess::Status::denied: return QStringLiteral("VERWEIGERT");
    case MicrophoneAccess::Status::authorized: return allowed;
    }
    return QStringLiteral("unbekannt");
}

void PermissionsModel::setStore(PhoneStore* store)
{
    if (store == store_)
        return;
    // The handles are kept so that exactly the old store's connections are cut; otherwise its
    // contact book would go on triggering rebuilds.
    for (const QMetaObject::Connection& connection : std::as_const(storeConnections_))
        disconnect(connection);
    storeConnections_.clear();
    store_ = store;
    if (store) {
        ContactBook* contacts = store->contactBook();
        // A braced list in a range-for has one element type, so these signals must share a
        // signature; one with other parameters needs its own connect().
        for (auto changed : {&ContactBook::showAppleContactsChanged, &ContactBook::saveToAppleContactsChanged,
                             &ContactBook::appleContactsStatusChanged})
            storeConnections_.append(connect(contacts, changed, this, &PermissionsModel::rebuild));
    }
    emit storeChanged();
    rebuild();
}

// Works like setStore(): cut the old connections, take the new controller, announce it, rebuild. A
// null controller leaves the network row as "off" and the keychain row as not stored.
void PermissionsModel::setPhone(PhoneController* phone)
{
    if (phone == phone_)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(phoneConnections_))
        disconnect(connection);
    phoneConnections_.clear();
    phone_ = phone;
    if (phone) {
        for (auto changed : {&PhoneController::registrationChanged, &PhoneController::passwordStoredChanged})
            phoneConnections_.append(connect(phone, changed, this, &PermissionsModel::rebuild));
    }
    emit phoneChanged();
    rebuild();
}

// The one place that sets microphoneStatus_. The text is part of the microphone row, so a change
// of it also makes the rows differ and fires rowsChanged, the notify signal of the
// microphoneStatus property.
void PermissionsModel::refreshMicrophone()
{
    microphoneStatus_ = microphone_ ? statusWord(int(microphone_->status())) : QStringLiteral("unbekannt");
    rebuild();
}

void PermissionsModel::rebuild()
{
    const QString settings = QStringLiteral("Einstellungen öffnen");
    const QString allow = QStringLiteral("Erlauben …");
    QVariantList rows;
    // Asking is offered only while the state is undecided; afterwards the button leads to the
    // settings, as microphoneAction() does.
    rows.append(row("microphone", "mic.fill", QStringLiteral("Mikrofon"), microphoneStatus_, microphoneStatus_ == allowed,
                    microphoneStatus_ == notAsked ? allow : settings));

    const QString contactsStatus = store_ ? store_->appleContactsStatus() : QString();
    // The contacts matter only if they are read or written. With both switches off the row is in
    // order whatever the status; if that is still "noch nicht gefragt", the button reads "Erlauben
    // …" and contactsAction() switches reading on.
    const bool used = store_ && (store_->showAppleContacts() || store_->saveToAppleContacts());
    rows.append(row("contacts", "person.crop.circle", QStringLiteral("Kontakte (System)"),
                    used ? contactsStatus : QStringLiteral("nicht verwendet (unter „Kontakte“ einschalten)"),
                    used ? contactsStatus == allowed : true, contactsStatus == notAsked ? allow : settings));

    // No controller counts as off. Only "registered" gets the green mark, so the row is orange
    // while registering.
    const RegistrationStatus::State registration = phone_ ? phone_->registration().state() : RegistrationStatus::State::off;
    rows.append(row("network", "network", QStringLiteral("Lokales Netzwerk"), networkStatus(registration),
                    registration == RegistrationStatus::State::registered, settings));
    // A fixed piece of advice: the firewall's state is not read, so the mark stays green.
    rows.append(row("firewall", "flame", QStringLiteral("Firewall"),
                    QStringLiteral("Eingehende Verbindungen für ReziziRiza erlauben, sonst klingelt der Computer nicht"), true,
                    QStringLiteral("Netzwerk öffnen")));

    // Only what the keychain is known to hold counts: a password typed in but not saved (or a
    // save that failed) is not "stored".
    const bool stored = phone_ && phone_->passwordStored();
    // The empty title means no button, and act() accordingly has no branch for this key.
    rows.append(row("keychain", "key.fill", QStringLiteral("Schlüsselbund"),
                    stored ? QStringLiteral("SIP-Passwort sicher gespeichert") : QStringLiteral("Noch kein Passwort gespeichert"),
                    stored, QString()));
    rows.append(row("sound", "speaker.wave.2.fill", QStringLiteral("Ton (%1)").arg(DistributionName::current()),
                    QStringLiteral("Ein- und Ausgabegeräte, Lautstärke"), true, QStringLiteral("Ton-Einstellungen")));
    if (rows == rows_)
        return;
    // The sizes differ only on the first build, from 0 to 6 rows. Later builds have six rows in
    // the same order, so they are compared by position and the view keeps its items.
    if (rows_.size() != rows.size()) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    } else {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i) != rows_.at(i)) {
                // Stored before the signal, because views answer dataChanged by calling data().
                rows_[i] = rows.at(i);
                emit dataChanged(index(int(i)), index(int(i)));
            }
        }
    }
    emit rowsChanged();
}

int PermissionsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PermissionsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const QVariantMap row = rows_.at(index.row()).toMap();
    // A role that is not in roleNames() gives an empty name and so an invalid value.
    const QByteArray name = roleNames().value(role);
    return name.isEmpty() ? QVariant() : row.value(QString::fromLatin1(name));
}

QHash<int, QByteArray> PermissionsModel::roleNames() const
{
    return {{KeyRole, "key"}, {SymbolRole, "symbol"}, {TitleRole, "title"},
            {StatusRole, "status"}, {OkRole, "ok"}, {ButtonTitleRole, "buttonTitle"}};
}

// Unknown keys do nothing, nor do the network, firewall and sound buttons without settings panes.
void PermissionsModel::act(const QString& key)
{
    if (key == QLatin1String("microphone"))
        microphoneAction();
    else if (key == QLatin1String("contacts"))
        contactsAction();
    else if (panes_ && key == QLatin1String("network"))
        panes_->open(SettingsPanes::Pane::network);
    else if (panes_ && key == QLatin1String("firewall")) {
        // The desktop's firewall settings where a program for them is installed, else the
        // network settings the button names.
        if (!panes_->open(SettingsPanes::Pane::firewall))
            panes_->open(SettingsPanes::Pane::network);
    } else if (panes_ && key == QLatin1String("sound"))
        panes_->open(SettingsPanes::Pane::sound);
}

void PermissionsModel::microphoneAction()
{
    if (!microphone_)
        return;
    // Decides by the status on display, so that the button does what its title says, before asking
    // the system for the current one.
    if (microphoneStatus_ != notAsked) {
        if (panes_)
            panes_->open(SettingsPanes::Pane::privacy);
        return;
    }
    if (microphone_->status() != MicrophoneAccess::Status::notDetermined) {
        // Decided elsewhere since the section was shown: only the text changes.
        refreshMicrophone();
        return;
    }
    // The answer may arrive after the model is gone, so the callback holds a guarded pointer. It
    // ignores the boolean and reads the status anew.
    QPointer<PermissionsModel> guard(this);
    microphone_->request([guard](bool) {
        if (guard)
            guard->refreshMicrophone();
    });
}

void PermissionsModel::contactsAction()
{
    if (!store_)
        return;
    // Once access is decided, only the folder's rights can change it. Before that, the step
    // depends on the switches: reload if contacts are read, request access if they are only
    // written, and turn reading on if neither is set.
    if (store_->appleContactsStatus() != notAsked)
        openContactsFolder();
    else if (store_->showAppleContacts())
        store_->reloadAppleContacts();
    else if (store_->saveToAppleContacts())
        store_->requestContactsAccessIfNeeded();
    else
        store_->setShowAppleContacts(true);
}

// The system contacts are a folder of vCards: where the other platform opens its privacy
// settings, the file manager shows that folder (or the nearest one that exists), where its
// access rights are set. Started with an argument list; without xdg-open nothing happens.
void PermissionsModel::openContactsFolder()
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return;
    QString folder = QDir::cleanPath(store_->contactsFolder());
    // Climbs to the nearest existing folder: for /data/cards/new with only /data present it goes
    // to /data/cards, then /data. The root check ends the loop, as the root's parent is the root
    // itself.
    while (!folder.isEmpty() && !QFileInfo(folder).isDir() && folder != QDir::rootPath())
        folder = QFileInfo(folder).path();
    if (folder.isEmpty())
        return;
    QProcess::startDetached(opener, {folder});
}

} // namespace rz
