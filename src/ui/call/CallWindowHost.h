#pragma once

namespace rz {

// Where the call view shows: while a call exists (any state but idle) in the call window
// "Anruf" when the store's `separateCallWindow` is on, else in a sheet over the main window.
// The window is one per call: made when a call begins, raised when a main window asks again
// (a second main window, the first showing of one), closed when the call ends or the setting
// goes off. Changes between calling, ringing and connected are not asked about.
class CallWindowHost {
public:
    enum class Step { none, open, raise, close };

    static Step decide(bool active, bool separateWindow, bool windowExists);
    static bool sheetShown(bool active, bool separateWindow) { return active && !separateWindow; }
};

} // namespace rz
