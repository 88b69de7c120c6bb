import QtQuick
import ReziziRiza.Shared

// A round avatar: the contact photo when `imageData` holds a picture, otherwise the
// initials in white on a circle of the accent colour with a soft light from above.
Item {
    id: avatar

    property string initials: "#"
    property real size: 40
    // A contact photo as bytes or a data URL (the contact models' "photo" role); anything that
    // is no picture shows the initials.
    property var imageData

    readonly property bool showsImage: picture.valid

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        visible: !avatar.showsImage
        color: Theme.accentColor

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.22) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
        // Text, not Label: lists make many avatars at a time, and a plain text item is far
        // cheaper to make.
        Text {
            anchors.centerIn: parent
            text: avatar.initials
            color: "white"
            font.pixelSize: Math.max(1, Math.round(avatar.size * 0.38))
            font.weight: Font.DemiBold
        }
    }

    AvatarImage {
        id: picture
        anchors.fill: parent
        imageData: avatar.imageData
        visible: valid
    }
}
