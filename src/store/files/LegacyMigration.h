#pragma once

#include <QString>

namespace rz {

class Preferences;

// Takes the user's settings and data over from the product's former name, once, before any
// model object exists: preference keys the current domain does not have yet, and the whole
// data folder when there is no current one. Nothing is overwritten and nothing of the
// former name is changed or removed. The passwords follow separately (Keychain::load).
class LegacyMigration {
public:
    // Where to look and where to put things; the production places come from places().
    struct Places {
        Preferences* preferences = nullptr;  // the current standard domain (holds the marker)
        QString formerPreferencesFile;
        QString formerFolder;
        QString currentFolder;
    };

    // The application entry's call: nothing in presentation mode, else the run with the
    // standard preferences (Showcase::defaults()) at the production places.
    static void run();
    static void run(const Places& places);
    // The former name's domain file beside ours
    // ($XDG_CONFIG_HOME/Ravelquinte/de.local.Ravelquinte.json) and the two data folders under
    // $XDG_DATA_HOME, with the given preferences.
    static Places places(Preferences& preferences);

    static QString markerKey();  // "migratedFromPreviousName"
};

} // namespace rz
