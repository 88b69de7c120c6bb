import QtQuick
import QtQuick.Controls

// A row of joined buttons of which exactly one is chosen, as a page's filter bar: `model` is
// the list of titles, `currentIndex` the chosen one; a click chooses and says `activated`.
// Where the row is wider than `maximumWidth` allows, the same choice is a drop-down list.
Item {
    id: control

    property var model: []
    property int currentIndex: 0
    // The room the host gives; the row of buttons folds into the list beyond it.
    property real maximumWidth: 100000
    // The width of the row of buttons, whether it shows or not.
    readonly property real segmentsWidth: {
        let sum = 0
        for (let i = 0; i < buttons.count; ++i) {
            const button = buttons.itemAt(i)
            if (button)
                sum += button.implicitWidth + segments.spacing
        }
        return Math.max(0, sum - segments.spacing)
    }
    // A host not laid out yet gives no room (0 or less): the row waits for its width instead
    // of folding for that moment. A fold changes the control's size while the host's layout
    // runs, and Qt 6.4's nested layouts then keep the heights of that first pass: the section
    // around the audio panel stayed as short as before its rows were placed.
    readonly property bool folded: maximumWidth > 0 && segmentsWidth > maximumWidth

    signal activated(int index)

    function choose(index) {
        currentIndex = index
        activated(index)
    }

    implicitWidth: folded ? Math.min(picker.implicitWidth, maximumWidth) : segmentsWidth
    implicitHeight: folded ? picker.implicitHeight : segments.implicitHeight

    Row {
        id: segments
        visible: !control.folded
        spacing: -1

        Repeater {
            id: buttons
            model: control.model.map((title, index) => ({ title: title, chosen: index === control.currentIndex }))
            onItemAdded: (index, item) => (item as Button).clicked.connect(() => control.choose(index))

            Button {
                required property var modelData
                required property int index

                objectName: "segment" + index
                text: modelData.title
                checkable: true
                checked: modelData.chosen
                highlighted: modelData.chosen
                focusPolicy: Qt.TabFocus
            }
        }
    }

    ComboBox {
        id: picker
        objectName: "segmentPicker"
        visible: control.folded
        width: control.width
        model: control.model
        currentIndex: control.currentIndex
        focusPolicy: Qt.TabFocus
        Accessible.name: control.Accessible.name
        onActivated: (index) => control.choose(index)
    }
}
