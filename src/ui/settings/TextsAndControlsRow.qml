import QtQuick
import QtQuick.Layouts

// A row of a list in a settings section: a leading item (a symbol, a play button), the texts
// that fill the middle, and the controls (the children) side by side at the end. In a narrow
// window the controls stand below the texts, which then keep the row's width instead of
// ending after a few letters.
GridLayout {
    id: row

    property Item leading
    property Item texts
    default property alias controls: controlRow.data
    property alias controlSpacing: controlRow.spacing
    // The window's width, not the row's own: the row's follows from its columns.
    readonly property bool stacked: Window.width > 0 && Window.width < 440

    columns: 3
    columnSpacing: 10
    rowSpacing: 4

    onLeadingChanged: {
        if (!leading)
            return
        leading.parent = row
        leading.Layout.row = 0
        leading.Layout.column = 0
    }
    onTextsChanged: {
        if (!texts)
            return
        texts.parent = row
        texts.Layout.row = 0
        texts.Layout.column = 1
        texts.Layout.fillWidth = true
    }

    RowLayout {
        id: controlRow
        objectName: "controls"
        spacing: 10
        Layout.row: row.stacked ? 1 : 0
        Layout.column: row.stacked ? 1 : 2
    }
}
