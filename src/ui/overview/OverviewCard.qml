import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// One card of the overview: a title with its symbol in the card's tint, a count badge when
// there is something to count, an open button, and the card's content below.
Rectangle {
    id: card

    property string title
    property string systemImage
    property int count: 0
    property color tint: palette.windowText
    default property alias content: body.data

    signal open()

    implicitHeight: Math.max(130, column.implicitHeight + 28)
    radius: 14
    color: Qt.rgba(palette.base.r, palette.base.g, palette.base.b, 0.75)
    border.color: Qt.rgba(0.5, 0.5, 0.5, 0.18)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            SymbolIcon {
                symbol: card.systemImage
                size: TextStyles.title3
                color: card.tint
            }
            Label {
                text: card.title
                color: card.tint
                font.pixelSize: TextStyles.body
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Rectangle {
                objectName: "countBadge"
                visible: card.count > 0
                implicitWidth: countLabel.implicitWidth + 14
                implicitHeight: countLabel.implicitHeight + 4
                radius: height / 2
                color: card.tint
                Label {
                    id: countLabel
                    anchors.centerIn: parent
                    text: String(card.count)
                    color: "white"
                    font.pixelSize: TextStyles.caption
                    font.bold: true
                }
            }
            ToolButton {
                objectName: "openButton"
                flat: true
                contentItem: SymbolIcon {
                    symbol: "chevron.right"
                    size: TextStyles.body
                    color: palette.placeholderText
                }
                ToolTip.visible: hovered
                ToolTip.text: "Öffnen"
                onClicked: card.open()
            }
        }
        ColumnLayout {
            id: body
            spacing: 10
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignTop
        }
    }
}
