import QtQuick
import QtQuick.Controls
import ReziziRiza.Shared
import ReziziRiza.Main

// One row of the contacts page: avatar, the name with its marks (favourite star, VIP badge,
// the symbols of the system contacts and the router's phone book), "label · number" and a
// call button. A double click anywhere asks for the editor, a right click for the context
// menu; the page answers both. Built from few, light items, since a search makes a screenful
// of rows at every keystroke; the marks exist only on rows that carry them.
Rectangle {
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

    function call() {
        Dialler.dial(number)
    }

    // The part under the pointer that has a tip (a mark or the call button), else null. One
    // tooltip per row, from the row's own hover: cheaper than one per part.
    readonly property Item hovered: area.containsMouse ? partAt(area.mouseX, area.mouseY) : null
    readonly property string tip: hovered === vipBadge ? "VIP – kommt immer durch"
                                : hovered === systemContactsMark ? "Aus den Systemkontakten"
                                : hovered === routerMark ? "Aus dem FRITZ!Box-Telefonbuch"
                                : hovered === callButton ? "Anrufen" : ""
    function partAt(x, y) {
        for (const part of [vipBadge, systemContactsMark, routerMark, callButton]) {
            const at = part.mapFromItem(row, x, y)
            if (part.visible && at.x >= 0 && at.y >= 0 && at.x < part.width && at.y < part.height)
                return part
        }
        return null
    }
    ToolTip.visible: tip !== ""
    ToolTip.delay: 600
    ToolTip.text: tip

    signal editRequested()
    // x and y in the row.
    signal menuRequested(real x, real y)

    implicitHeight: 44
    implicitWidth: 320
    color: "transparent"

    // The hover shade, inset from the list's edges.
    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        radius: 6
        color: Qt.rgba(0.5, 0.5, 0.52, 0.12)
        visible: area.containsMouse
    }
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

    AvatarView {
        id: avatar
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        initials: row.avatarInitials
        size: 36
        imageData: row.avatarPhoto
    }

    Text {
        id: nameText
        objectName: "name"
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.bottom: parent.verticalCenter
        width: Math.min(implicitWidth, callButton.x - 12 - x - marks.width - 6)
        // A contact with neither name nor number still shows what it is.
        text: row.name !== "" ? row.name : "Ohne Namen"
        color: row.name !== "" ? row.palette.windowText : row.palette.placeholderText
        font.pixelSize: TextStyles.body
        font.bold: true
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Row {
        id: marks
        anchors.left: nameText.right
        anchors.leftMargin: 6
        anchors.verticalCenter: nameText.verticalCenter
        spacing: 6

        Text {
            objectName: "favoriteMark"
            readonly property string symbol: "star.fill"
            visible: row.isFavorite
            text: visible ? Symbols.glyph(symbol) : ""
            font.family: Symbols.fontFamily
            font.pixelSize: TextStyles.caption + 2
            color: SystemColors.yellow
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            id: vipBadge
            objectName: "vipBadge"
            visible: row.vip
            width: vipText.implicitWidth + 8
            height: vipText.implicitHeight
            radius: 3
            color: Qt.rgba(1, 0.8, 0, 0.25)
            anchors.verticalCenter: parent.verticalCenter
            Text {
                id: vipText
                anchors.centerIn: parent
                text: "VIP"
                font.pixelSize: TextStyles.caption - 1
                font.bold: true
                color: row.palette.windowText
            }
        }
        Text {
            id: systemContactsMark
            objectName: "systemContactsMark"
            readonly property string symbol: "person.crop.square.filled.and.at.rectangle"
            visible: row.fromSystemContacts
            text: visible ? Symbols.glyph(symbol) : ""
            font.family: Symbols.fontFamily
            font.pixelSize: TextStyles.caption + 2
            color: row.palette.placeholderText
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: routerMark
            objectName: "routerMark"
            readonly property string symbol: "network"
            visible: row.fromRouter
            text: visible ? Symbols.glyph(symbol) : ""
            font.family: Symbols.fontFamily
            font.pixelSize: TextStyles.caption + 2
            color: row.palette.placeholderText
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Text {
        objectName: "numberLine"
        anchors.left: nameText.left
        anchors.top: parent.verticalCenter
        anchors.topMargin: 2
        width: callButton.x - 12 - x
        text: NumberLine.text(row.numberLabel, row.number)
        color: row.palette.placeholderText
        font.pixelSize: TextStyles.body
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    // The call button: a glyph on a shade that shows under the pointer.
    Rectangle {
        id: callButton
        objectName: "callButton"
        x: row.width - width - 12
        anchors.verticalCenter: parent.verticalCenter
        width: 30
        height: 30
        radius: 6
        color: callArea.pressed ? Qt.rgba(0.5, 0.5, 0.52, 0.3)
             : row.hovered === callButton ? Qt.rgba(0.5, 0.5, 0.52, 0.18) : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: "Anrufen"
        Accessible.onPressAction: row.call()

        Text {
            readonly property string symbol: "phone.fill"
            anchors.centerIn: parent
            text: Symbols.glyph(symbol)
            font.family: Symbols.fontFamily
            font.pixelSize: 18
            color: Theme.answerColor
        }
        MouseArea {
            id: callArea
            anchors.fill: parent
            onClicked: row.call()
        }
    }
}
