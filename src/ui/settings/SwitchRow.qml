import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import ReziziRiza.Shared

// A setting that is on or off: its sentence on the left (wrapping as it needs), the switch
// at the right. A click on the sentence flips it too. `toggled` tells a click; the owner
// writes the setting.
RowLayout {
    id: row

    property string text
    property bool checked
    property alias switchItem: toggle
    signal toggled(bool on)

    spacing: 12
    Layout.fillWidth: true

    Label {
        text: row.text
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        TapHandler {
            onTapped: if (toggle.enabled) row.toggled(!row.checked)
        }
    }
    OnOffSwitch {
        id: toggle
        objectName: row.objectName !== "" ? row.objectName + "Switch" : ""
        checked: row.checked
        Accessible.name: row.text
        onToggled: {
            const on = checked
            // The owner's value decides what the switch shows.
            checked = Qt.binding(() => row.checked)
            row.toggled(on)
        }
    }
}
