import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// A figure of the overview's "Heute" card: the value large and bold above its label.
ColumnLayout {
    id: stat

    property int value
    property string label
    property color valueColor: palette.windowText

    spacing: 0

    Label {
        objectName: "value"
        text: String(stat.value)
        font.pixelSize: TextStyles.title
        font.bold: true
        color: stat.valueColor
    }
    Label {
        text: stat.label
        font.pixelSize: TextStyles.caption
        color: palette.placeholderText
    }
}
