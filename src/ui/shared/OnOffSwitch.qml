import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Fusion as FusionStyle
import QtQuick.Controls.Fusion.impl as FusionParts

// A switch as the style draws it, whose track keeps an edge one can see in a dark window: the
// style draws that edge darker than the window, which a dark window swallows, so a switch
// that is off was hard to find. There the edge, around the track and its handle, takes the
// secondary text colour (above 3:1 against the window); a light window keeps the style's own.
Switch {
    id: control

    readonly property bool darkWindow: palette.window.hslLightness < 0.5

    indicator: FusionParts.SwitchIndicator {
        objectName: "track"
        x: control.text ? (control.mirrored ? control.width - width - control.rightPadding : control.leftPadding)
                        : control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        control: control
        border.color: control.darkWindow ? control.palette.placeholderText : FusionStyle.Fusion.outline(control.palette)

        // Around the handle too, which the style edges in the same dark line.
        Rectangle {
            objectName: "edge"
            visible: control.darkWindow
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.color: parent.border.color
        }
    }
}
