import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// A step's heading, and under it, when given, one explanatory paragraph.
ColumnLayout {
    id: heading

    property string title
    property string subtitle

    spacing: 6
    Layout.fillWidth: true
    Layout.bottomMargin: 4

    Label {
        objectName: "stepTitle"
        text: heading.title
        textFormat: Text.PlainText
        font.pixelSize: TextStyles.title
        font.bold: true
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        objectName: "stepSubtitle"
        visible: heading.subtitle !== ""
        text: heading.subtitle
        textFormat: Text.PlainText
        font.pixelSize: TextStyles.title3
        color: heading.palette.placeholderText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
