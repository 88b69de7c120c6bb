#pragma once

#include "app/SetupRule.h"

#include <functional>

namespace rz {

class PhoneStore;
class Preferences;

// What a main window does when it is first shown, in the order the shared objects expect it:
// the phone controller takes the store, the router sync is attached to both, the controller
// learns how to reopen the main window, starts its line (wake-ups, network, auto-connect) and
// its device watching, requests made before the window existed are applied, the presentation
// adjusts the window, and last the setup rule decides whether the wizard covers the window.
//
// It runs once per main window. The owners ignore a repeated store, attach, auto-connect and
// device watch, so a second main window changes nothing there; the setup rule is asked anew.
// A template over the controller and the router sync, so that tests hand it recording fakes
// with the same members.
class MainWindowStartup {
public:
    struct Window {
        std::function<void()> reopen;         // the controller's way back to a main window
        std::function<void()> applyRequests;  // sections and dial numbers asked for so far
        std::function<void()> prepareWindow;  // the presentation's window adjustment
    };

    // True when the setup wizard is to cover the window.
    template <typename Phone, typename RouterSync>
    static bool run(Phone& phone, RouterSync& routerSync, PhoneStore& store, Preferences& preferences,
                    const Window& window)
    {
        phone.setStore(&store);
        routerSync.attach(&store, &phone);
        phone.setOpenMainWindow(window.reopen);
        phone.autoConnectIfNeeded();
        phone.startWatchingAudioDevices();
        if (window.applyRequests)
            window.applyRequests();
        if (window.prepareWindow)
            window.prepareWindow();
        return SetupRule::wizardOpens(preferences, [&phone] { return phone.accountIsComplete(); });
    }
};

} // namespace rz
