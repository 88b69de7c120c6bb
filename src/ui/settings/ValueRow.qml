import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A label and its value, as a settings form shows read-only facts.
RowLayout {
    id: row

    property string label
    property string value

    spacing: 12
    Layout.fillWidth: true

    Label {
        text: row.label
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        objectName: "value"
        text: row.value
        color: palette.placeholderText
        // A long value (a path, a version) gives way in a narrow window.
        elide: Text.ElideMiddle
        Layout.maximumWidth: implicitWidth
        Layout.fillWidth: true
    }
}
