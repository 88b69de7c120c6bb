import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Main

// The favourites page: a tile for each own favourite contact in stored order, in as many
// columns as fit at 170 pixels or more, each with avatar, name, its number (selectable, with
// "Nummer kopieren" on a right click) and "Anrufen" in the answer colour.
Page {
    id: page

    readonly property int gap: 16
    readonly property int minimumColumn: 170

    title: "Favoriten"
    background: null

    GridView {
        id: grid
        objectName: "favoritesGrid"

        // The columns share the width; the gap after the last one is the right inset.
        readonly property int columns: Math.max(1, Math.floor((page.width - page.gap) / (page.minimumColumn + page.gap)))

        anchors.fill: parent
        leftMargin: page.gap
        topMargin: page.gap
        bottomMargin: page.gap
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: Store.contacts.favorites
        cellWidth: Math.floor((page.width - page.gap) / columns)
        cellHeight: measure.implicitHeight + page.gap
        ScrollBar.vertical: ScrollBar {}

        delegate: FavoriteTile {
            required property string displayName
            required property string initials
            required property string phone
            required property string photo

            objectName: "favoriteTile"
            width: (GridView.view as GridView).cellWidth - 16
            height: (GridView.view as GridView).cellHeight - 16
            name: displayName
            avatarInitials: initials
            number: phone
            avatarPhoto: photo
        }
    }

    // Every tile is as high as this one, never shown.
    FavoriteTile {
        id: measure
        visible: false
        width: page.minimumColumn
        name: "Name"
        number: "0"
    }

    EmptyStateView {
        objectName: "emptyState"
        anchors.centerIn: parent
        visible: grid.count === 0
        symbol: "star"
        title: "Keine Favoriten"
        description: "Markiere Kontakte per Rechtsklick als Favorit."
    }

    // One favourite: the tile has no action of its own, only its call button and the number's
    // copy menu.
    component FavoriteTile: Rectangle {
        id: tile

        property string name
        property string avatarInitials
        property string number
        property string avatarPhoto

        readonly property bool darkWindow: palette.window.hslLightness < 0.5

        implicitHeight: content.implicitHeight + 32
        radius: 16
        color: darkWindow ? Qt.lighter(palette.window, 1.35) : Qt.lighter(palette.window, 1.08)
        border.width: 1
        border.color: Qt.rgba(0.5, 0.5, 0.52, darkWindow ? 0.25 : 0.18)

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 16
            spacing: 10

            AvatarView {
                initials: tile.avatarInitials
                size: 64
                imageData: tile.avatarPhoto
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                objectName: "tileName"
                text: tile.name !== "" ? tile.name : "Ohne Namen"
                color: tile.name !== "" ? palette.windowText : palette.placeholderText
                font.pixelSize: TextStyles.title3
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            // Selectable, and "Nummer kopieren" on a right click (none for a number that is
            // no real one).
            TextEdit {
                id: numberText
                objectName: "tileNumber"
                text: tile.number
                readOnly: true
                selectByMouse: true
                color: palette.placeholderText
                selectionColor: palette.highlight
                selectedTextColor: palette.highlightedText
                font.pixelSize: TextStyles.body
                horizontalAlignment: Text.AlignHCenter
                wrapMode: TextEdit.NoWrap
                clip: true
                Layout.fillWidth: true

                CopyNumberMenu {
                    anchors.fill: parent
                    number: tile.number
                }
            }
            Item { Layout.fillHeight: true }
            Button {
                id: callButton
                objectName: "tileCallButton"
                text: "Anrufen"
                focusPolicy: Qt.TabFocus
                implicitHeight: 32
                Layout.fillWidth: true
                onClicked: Dialler.dial(tile.number)

                readonly property color tint: Theme.answerColor
                background: Rectangle {
                    radius: 6
                    color: callButton.down ? Qt.darker(callButton.tint, 1.15) : callButton.tint
                    border.width: callButton.visualFocus ? 2 : 0
                    border.color: callButton.palette.highlight
                }
                contentItem: RowLayout {
                    spacing: 6
                    Item { Layout.fillWidth: true }
                    SymbolIcon {
                        symbol: "phone.fill"
                        size: 16
                        color: "white"
                    }
                    Label {
                        text: callButton.text
                        color: "white"
                        font.bold: true
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }
}
