import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A number stepped within its bounds: the title, the value as text (`valueText`), and two
// buttons that move it by `step`, each disabled at its end. A stored value outside the
// bounds stands as it is until the user steps; the step then lands inside them. `stepped`
// tells the new value; the owner writes it.
RowLayout {
    id: row

    property string title
    property int value
    property int from
    property int to
    property int step: 1
    property string valueText: String(value)
    signal stepped(int value)

    function moved(by) {
        return Math.max(from, Math.min(to, value + by))
    }

    spacing: 12
    Layout.fillWidth: true

    Label {
        text: row.title
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Label {
        objectName: "value"
        text: row.valueText
        color: palette.placeholderText
    }
    Row {
        spacing: 0
        Layout.alignment: Qt.AlignVCenter

        Button {
            objectName: "decrement"
            text: "−"
            implicitWidth: 32
            enabled: row.value > row.from
            Accessible.name: row.title + " verringern"
            onClicked: row.stepped(row.moved(-row.step))
        }
        Button {
            objectName: "increment"
            text: "+"
            implicitWidth: 32
            enabled: row.value < row.to
            Accessible.name: row.title + " erhöhen"
            onClicked: row.stepped(row.moved(row.step))
        }
    }
}
