#pragma once

namespace rz {

class FritzBoxSync;
class MicrophoneAccess;
class PhoneController;
class PhoneStore;
class SettingsPanes;
class ThemeSettings;

// The four shared objects as QML reaches them: the singletons Store, Phone, FritzBox and
// Theme of ReziziRiza.Shared. One instance each per process, handed over once before the first
// QML engine loads a file: by the application's start-up, or by a test's set-up with test
// instances (tests/support/quick). QML never owns them.
class SharedObjects {
public:
    struct Instances {
        PhoneStore* store = nullptr;
        ThemeSettings* theme = nullptr;
        FritzBoxSync* fritzBox = nullptr;
        PhoneController* phone = nullptr;
        // The desktop layers the shared panels reach themselves: the microphone permission
        // and the settings programs (the permissions section, the audio panel).
        MicrophoneAccess* microphone = nullptr;
        SettingsPanes* settingsPanes = nullptr;
    };

    static void set(const Instances& instances);
    static const Instances& get();
    // The settings panes handed over, else the desktop's own.
    static SettingsPanes& settingsPanes();
};

} // namespace rz
