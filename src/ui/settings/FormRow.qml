import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A row of a settings section: the label on the left, the control (given as the child)
// filling the rest, or up to its own Layout.maximumWidth. The control stands in the row's
// layout itself, so that a control that grows (a field showing a refusal) grows the row.
RowLayout {
    id: row

    property string label
    property int labelWidth: 170
    default property Item control

    spacing: 12
    Layout.fillWidth: true

    onControlChanged: {
        if (!control)
            return
        control.parent = row
        control.Layout.fillWidth = true
        control.Layout.alignment = Qt.AlignTop | Qt.AlignLeft
    }

    Label {
        text: row.label
        wrapMode: Text.Wrap
        Layout.preferredWidth: row.labelWidth
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 5
    }
}
