import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Main

// One row of the contacts page: avatar, the name with its marks (favourite star, VIP badge,
// the symbols of the system contacts and the router's phone book), "label · number" and a
// call button. A double click anywhere asks for the editor, a right click for the context
// menu; the page answers both.
Item {
    id: row

    property string contactId
    property string name
    property string avatarInitials: "#"
    property string number
    property string numberLabel
    property string avatarPhoto
    property bool isFavorite
    property bool vip
    property bool fromSystemContacts
    property bool fromRouter

    signal editRequested()
    // x and y in the row.
    signal menuRequested(real x, real y)

    implicitHeight: content.implicitHeight + 8
    implicitWidth: content.implicitWidth + 24

    MouseArea {
        id: area
        objectName: "rowArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onDoubleClicked: (mouse) => {
            if (mouse.button === Qt.LeftButton)
                row.editRequested()
        }
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton)
                row.menuRequested(mouse.x, mouse.y)
        }
        onPressAndHold: (mouse) => row.menuRequested(mouse.x, mouse.y)
    }
    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        radius: 6
        color: Qt.rgba(0.5, 0.5, 0.52, 0.12)
        visible: area.containsMouse
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: 12

        AvatarView {
            initials: row.avatarInitials
            size: 36
            imageData: row.avatarPhoto
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true

            RowLayout {
                spacing: 6
                Layout.fillWidth: true

                Label {
                    objectName: "name"
                    // A contact with neither name nor number still shows what it is.
                    text: row.name !== "" ? row.name : "Ohne Namen"
                    color: row.name !== "" ? palette.windowText : palette.placeholderText
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: implicitWidth > width
                    Layout.maximumWidth: implicitWidth
                    Layout.minimumWidth: Math.min(implicitWidth, 60)
                }
                SymbolIcon {
                    objectName: "favoriteMark"
                    symbol: "star.fill"
                    size: TextStyles.caption + 2
                    color: SystemColors.yellow
                    visible: row.isFavorite
                }
                Label {
                    objectName: "vipBadge"
                    visible: row.vip
                    text: "VIP"
                    font.pixelSize: TextStyles.caption - 1
                    font.bold: true
                    leftPadding: 4
                    rightPadding: 4
                    background: Rectangle {
                        radius: 3
                        color: Qt.rgba(1, 0.8, 0, 0.25)
                    }
                    HoverHandler { id: vipHover }
                    ToolTip.visible: vipHover.hovered
                    ToolTip.delay: 600
                    ToolTip.text: "VIP – kommt immer durch"
                }
                SymbolIcon {
                    objectName: "systemContactsMark"
                    symbol: "person.crop.square.filled.and.at.rectangle"
                    size: TextStyles.caption + 2
                    color: palette.placeholderText
                    visible: row.fromSystemContacts
                    HoverHandler { id: systemHover }
                    ToolTip.visible: systemHover.hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Aus den Systemkontakten"
                }
                SymbolIcon {
                    objectName: "routerMark"
                    symbol: "network"
                    size: TextStyles.caption + 2
                    color: palette.placeholderText
                    visible: row.fromRouter
                    HoverHandler { id: routerHover }
                    ToolTip.visible: routerHover.hovered
                    ToolTip.delay: 600
                    ToolTip.text: "Aus dem FRITZ!Box-Telefonbuch"
                }
                Item { Layout.fillWidth: true }
            }
            Label {
                objectName: "numberLine"
                // Each part isolated, so that direction marks in a number never turn the other.
                text: row.number === "" ? "Keine Nummer"
                    : row.numberLabel !== "" ? "\u2068" + row.numberLabel + "\u2069 · \u2068" + row.number + "\u2069"
                    : row.number
                color: palette.placeholderText
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }

        ToolButton {
            objectName: "callButton"
            flat: true
            focusPolicy: Qt.NoFocus
            contentItem: SymbolIcon {
                symbol: "phone.fill"
                size: 18
                color: Theme.answerColor
            }
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Anrufen"
            Accessible.name: "Anrufen"
            onClicked: Dialler.dial(row.number)
        }
    }
}
