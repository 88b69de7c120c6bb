pragma Singleton
import QtQuick

// The fixed colours of the views that do not follow the theme: the status dots and marks,
// the active call buttons, the log's arrows and the favourite stars.
QtObject {
    readonly property color grey: "#8E8E93"
    readonly property color orange: "#FF9500"
    readonly property color green: "#34C759"
    readonly property color red: "#FF3B30"
    readonly property color blue: "#007AFF"
    readonly property color yellow: "#FFCC00"

    // The yellow of a text mark (VIP) that stays readable on the background it stands on:
    // bright on a dark one, a dark amber on a light one, where plain yellow all but vanishes.
    function readableYellow(background) {
        return background.hslLightness < 0.5 ? "#FFD60A" : "#7A5A00"
    }
}
