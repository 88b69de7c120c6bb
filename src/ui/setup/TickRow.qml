import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared
import ReziziRiza.Settings

// One step of a guide: a round badge with the step's number (a white tick once done) and
// the step's text with its **bold** passages. The whole row is one button that toggles the
// tick.
AbstractButton {
    id: row

    property int number
    property string stepText
    property bool ticked: false

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight
    text: stepText.replace(/\*\*/g, "")
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: ticked
    focusPolicy: Qt.StrongFocus

    contentItem: Item {}
    background: Item {}

    RowLayout {
        id: content
        width: row.width
        spacing: 12

        Rectangle {
            objectName: "tickBadge"
            width: 28
            height: 28
            radius: 14
            color: row.ticked ? SystemColors.green : Qt.alpha(Theme.accentColor, 0.15)
            border.width: row.visualFocus ? 2 : 0
            border.color: Theme.accentColor
            Layout.alignment: Qt.AlignTop

            SymbolIcon {
                anchors.centerIn: parent
                visible: row.ticked
                symbol: "checkmark"
                size: 15
                color: "white"
            }
            Label {
                anchors.centerIn: parent
                visible: !row.ticked
                text: row.number
                font.pixelSize: 13
                font.bold: true
                color: Theme.accentColor
            }
        }
        Label {
            objectName: "tickText"
            text: GuideText.style(row.stepText)
            textFormat: Text.StyledText
            color: row.ticked ? row.palette.placeholderText : row.palette.text
            wrapMode: Text.Wrap
            topPadding: 4
            Layout.fillWidth: true
        }
    }
}
