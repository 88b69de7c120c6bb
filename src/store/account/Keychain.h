#pragma once

#include <QString>

namespace rz {

// The system's two secrets, the SIP password and the router password, as items of the
// user's keyring; never in the preferences. Passwords kept under the former product name
// are taken over by the first load that finds no current one. The presentation mode never
// touches the keyring.
//
// Synchronous, like its callers expect; see SecretStore for how long a call may wait. No
// operation reports an error to its caller: a keyring that cannot be read gives the empty
// string, like a missing item. Failures are named on standard output, never with the
// password.
class Keychain {
public:
    enum class Item { sipPassword, routerPassword };

    // What a save did: whether the keyring holds the password now, and, when the keyring
    // refused it, why, as a German sentence for the user (empty otherwise; never with the
    // password).
    struct SaveResult {
        bool stored = false;
        QString problem;
    };

    // True when the keyring holds the password now (false in the presentation mode and on
    // any failure), so that the permissions panel can tell whether it is really stored.
    static bool savePassword(const QString& password);
    static QString loadPassword();
    static bool saveFritzPassword(const QString& password);
    static QString loadFritzPassword();

    // The routines behind the four above, with the presentation flag given.
    // Storing the empty string removes the item; any other password replaces the stored
    // one in place.
    static bool store(Item item, const QString& password, bool showcase);
    static SaveResult save(Item item, const QString& password, bool showcase);
    // The same in the current mode (Showcase::isOn()).
    static SaveResult save(Item item, const QString& password);
    static QString load(Item item, bool showcase);

    static QString service(Item item);
    static QString formerService(Item item);  // read only
    static QString account(Item item);
};

} // namespace rz
