import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A row of a settings section: the label on the left, the control (given as the child)
// filling the rest, or up to its own Layout.maximumWidth; in a narrow window the label stands
// above its control. The control stands in the row's layout itself, so that a control that
// grows (a field showing a refusal) grows the row.
GridLayout {
    id: row

    property string label
    property int labelWidth: 170
    default property Item control
    // In a window too narrow to leave the control beside its label room for a short entry.
    // The window's width, not the row's own: the row's follows from its columns.
    readonly property bool stacked: Window.width > 0 && Window.width < 440

    columns: stacked ? 1 : 2
    columnSpacing: 12
    rowSpacing: 4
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
        Layout.preferredWidth: row.stacked ? -1 : row.labelWidth
        Layout.fillWidth: row.stacked
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: row.stacked ? 0 : 5
    }
}
