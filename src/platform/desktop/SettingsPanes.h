#pragma once

namespace rz {

// Opens the desktop's settings where the user can fix what the telephone needs.
class SettingsPanes {
public:
    enum class Pane {
        sound,      // speakers and volume
        soundInput, // microphones
        network,
        privacy,    // the microphone's privacy switch, where the desktop has one
        firewall,
        notifications,       // which programs may show notifications, and how
        defaultApplications, // which program opens which kind of link
    };

    virtual ~SettingsPanes() = default;
    // True when a settings program was started; without one nothing happens.
    virtual bool open(Pane pane) = 0;
};

} // namespace rz
