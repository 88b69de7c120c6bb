import QtQuick
import QtQuick.Layouts
import ReziziRiza.Setup

// A numbered list of instructions with ticks: the step at place i is ticked under the key
// "<prefix>-<i>" in the wizard's tick set; a click toggles it there.
ColumnLayout {
    id: guide

    required property SetupWizard wizard
    property string prefix
    property var steps: []

    spacing: 10
    Layout.fillWidth: true

    Repeater {
        model: guide.steps
        delegate: TickRow {
            required property int index
            required property string modelData
            number: index + 1
            stepText: modelData
        }
        onItemAdded: (index, item) => {
            const row = item as TickRow
            const key = guide.prefix + "-" + index
            row.objectName = key
            row.ticked = Qt.binding(() => guide.wizard.checked.indexOf(key) >= 0)
            row.clicked.connect(() => guide.wizard.toggleTick(key))
        }
    }
}
