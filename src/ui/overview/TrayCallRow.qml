import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// A row of the tray panel's favourites or latest calls: the title (red for a missed call)
// over its subtitle, and a telephone symbol; the whole row dials.
AbstractButton {
    id: row

    property string title
    property string subtitle
    property string number
    property bool missed: false

    hoverEnabled: true
    implicitHeight: contentItem.implicitHeight + 6
    ToolTip.visible: hovered
    ToolTip.text: title + " anrufen"
    ToolTip.delay: 600

    background: Rectangle {
        radius: 5
        color: row.hovered && row.enabled ? Qt.rgba(0.5, 0.5, 0.5, 0.15) : "transparent"
    }
    contentItem: RowLayout {
        spacing: 8
        opacity: row.enabled ? 1 : 0.45
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Label {
                objectName: "title"
                text: row.title
                color: row.missed ? SystemColors.red : palette.windowText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                text: row.subtitle
                font.pixelSize: TextStyles.caption
                color: palette.placeholderText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        SymbolIcon {
            symbol: "phone"
            size: TextStyles.body
            color: palette.placeholderText
        }
    }
}
