import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared

// What a call button draws behind its content, by design: a filled rounded tile (tiles,
// large), a capsule, an outline, a circle (minimal, prominent only), nothing (circles, whose
// circle belongs to the content), and for classic a bordered button, filled with the colour
// when prominent.
Item {
    id: style

    property int design: ButtonDesign.Value.classic
    property color color: Theme.accentColor
    property bool prominent: false
    property bool active: false
    property bool pressed: false
    property bool focused: false

    implicitWidth: design === ButtonDesign.Value.minimal ? 44 : 0
    implicitHeight: design === ButtonDesign.Value.minimal ? 44 : 0

    Rectangle {
        // The minimal design's circle keeps its 44 points when the button is stretched.
        anchors.centerIn: parent
        width: style.design === ButtonDesign.Value.minimal ? 44 : parent.width
        height: style.design === ButtonDesign.Value.minimal ? 44 : parent.height
        visible: style.design !== ButtonDesign.Value.circles
        radius: {
            switch (style.design) {
            case ButtonDesign.Value.tiles: return 10
            case ButtonDesign.Value.large: return 14
            case ButtonDesign.Value.outline: return 8
            case ButtonDesign.Value.capsules:
            case ButtonDesign.Value.minimal: return height / 2
            }
            return 5
        }
        color: {
            const c = style.color
            switch (style.design) {
            case ButtonDesign.Value.tiles:
            case ButtonDesign.Value.large:
                return style.prominent ? c : Qt.alpha(c, style.active ? 0.22 : 0.12)
            case ButtonDesign.Value.capsules:
                return style.prominent ? c : Qt.alpha(c, style.active ? 0.25 : 0.14)
            case ButtonDesign.Value.minimal:
                return style.prominent ? c : "transparent"
            case ButtonDesign.Value.outline:
                return "transparent"
            }
            // classic: the platform's bordered button, prominent filled with the colour
            if (style.prominent)
                return style.pressed ? Qt.darker(c, 1.2) : c
            return style.pressed ? Qt.darker(frame.palette.button, 1.1) : frame.palette.button
        }
        border.width: {
            if (style.design === ButtonDesign.Value.outline)
                return style.prominent ? 2 : 1.2
            if (style.design === ButtonDesign.Value.classic)
                return style.prominent ? 0 : 1
            return 0
        }
        border.color: {
            if (style.design === ButtonDesign.Value.outline)
                return Qt.alpha(style.color, style.prominent || style.active ? 1 : 0.6)
            if (style.active)
                return style.color
            return frame.palette.mid
        }

        // The classic bordered button takes its fill and border from the palette.
        Control {
            id: frame
            visible: false
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        visible: style.focused
        color: "transparent"
        radius: 6
        border.width: 2
        border.color: Qt.alpha(Theme.accentColor, 0.6)
    }
}
